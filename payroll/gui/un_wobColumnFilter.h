// A grid's value filter: per field, the display texts whose records stay in
// view. It works on the dataset itself (its filter-record event), so that the
// grid, its selection and the grouped view all see the same records.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace db {
class TDataSet;
}

class TwobColumnValueFilter {
public:
    TwobColumnValueFilter() = default;
    ~TwobColumnValueFilter();
    TwobColumnValueFilter(const TwobColumnValueFilter&) = delete;
    TwobColumnValueFilter& operator=(const TwobColumnValueFilter&) = delete;

    // Filters DataSet (nil: none); the filter of a former dataset is taken off.
    void Attach(db::TDataSet* DataSet);
    db::TDataSet* DataSet() const { return FDataSet; }
    // DataSet is going: the filter lets go of it without touching it.
    void Forget(const db::TDataSet* DataSet)
    {
        if (DataSet == FDataSet)
            FDataSet = nullptr;
    }

    // Only records whose FieldName text is one of Accepted stay; an empty list
    // takes the field's filter off.
    void SetValues(const std::string& FieldName, const std::vector<std::string>& Accepted);
    void ClearField(const std::string& FieldName) { SetValues(FieldName, {}); }
    void Clear();
    bool Filtering(const std::string& FieldName) const { return FAccepted.count(FieldName) > 0; }
    std::vector<std::string> Values(const std::string& FieldName) const;

    // The distinct display texts of FieldName, sorted, over the records that the
    // other fields' filters leave; the current record stays.
    std::vector<std::string> DistinctValues(const std::string& FieldName);

    // What the dataset asks of every record.
    bool Accepts(const std::string& SkipField = {}) const;

private:
    void Apply();

    db::TDataSet* FDataSet = nullptr;
    std::map<std::string, std::set<std::string>> FAccepted;
    std::string FSkipField;
};
