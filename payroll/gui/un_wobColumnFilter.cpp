/*
 * Keeps, per field, a set of accepted display texts and enforces them through the attached
 * dataset's filter-record callback. Apply reinstalls that callback and turns Filtered on while any
 * field has a set and off when none does, refiltering otherwise. Accepts checks the current record
 * against every set except the one named by FSkipField. DistinctValues sets FSkipField for the
 * time of its walk, so that a field's own choice does not shrink the list of values offered for
 * it.
 */
#include "un_wobColumnFilter.h"

#include "DataSet.h"
#include "Fields.h"

#include <algorithm>

TwobColumnValueFilter::~TwobColumnValueFilter()
{
    // Detaching takes the callback off the dataset, so the dataset never calls into a destroyed
    // filter through the captured this.
    Attach(nullptr);
}

void TwobColumnValueFilter::Attach(db::TDataSet* DataSet)
{
    // Attaching the same dataset again does nothing; otherwise the former dataset loses the
    // callback and is refiltered without it before the new one gets the current sets.
    if (DataSet == FDataSet)
        return;
    if (FDataSet) {
        FDataSet->OnFilterRecord = nullptr;
        if (FDataSet->Active() && FDataSet->Filtered())
            FDataSet->Refilter();
    }
    FDataSet = DataSet;
    Apply();
}

void TwobColumnValueFilter::SetValues(const std::string& FieldName, const std::vector<std::string>& Accepted)
{
    // Erasing the entry, rather than storing an empty set, makes Filtering answer false and lets
    // Apply switch Filtered off once no entry is left.
    if (Accepted.empty())
        FAccepted.erase(FieldName);
    else
        FAccepted[FieldName] = std::set<std::string>(Accepted.begin(), Accepted.end());
    Apply();
}

void TwobColumnValueFilter::Clear()
{
    FAccepted.clear();
    Apply();
}

std::vector<std::string> TwobColumnValueFilter::Values(const std::string& FieldName) const
{
    auto it = FAccepted.find(FieldName);
    return it == FAccepted.end() ? std::vector<std::string>{}
                                 : std::vector<std::string>(it->second.begin(), it->second.end());
}

bool TwobColumnValueFilter::Accepts(const std::string& SkipField) const
{
    for (const auto& [name, accepted] : FAccepted) {
        if (name == SkipField)
            continue;
        const db::TField* field = FDataSet->FindField(name);
        // A field the dataset lacks rejects nothing; with accepted {"A","B"} a record whose text
        // is "C" is dropped.
        if (field && !accepted.count(field->DisplayText()))
            return false;
    }
    return true;
}

void TwobColumnValueFilter::Apply()
{
    if (!FDataSet)
        return;
    FDataSet->OnFilterRecord = [this](db::TDataSet*, bool& Accept) { Accept = Accepts(FSkipField); };
    // Switching Filtered refilters by itself, so Refilter runs only when the flag stays the same
    // on an open, filtered dataset.
    if (FDataSet->Filtered() != !FAccepted.empty())
        FDataSet->SetFiltered(!FAccepted.empty());
    else if (FDataSet->Active() && FDataSet->Filtered())
        FDataSet->Refilter();
}

std::vector<std::string> TwobColumnValueFilter::DistinctValues(const std::string& FieldName)
{
    std::vector<std::string> values;
    if (!FDataSet || !FDataSet->Active())
        return values;
    const db::TField* field = FDataSet->FindField(FieldName);
    if (!field)
        return values;
    // The field's own filter is left out while its values are read.
    FDataSet->DisableControls();
    const db::TBookmark position = FDataSet->GetBookmark();
    // With filters Dept={"A"} and Grade={"1"}, DistinctValues("Dept") lists the departments of
    // every grade-1 record, not only "A".
    FSkipField = FieldName;
    try {
        if (FDataSet->Filtered())
            FDataSet->Refilter();
        for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
            values.push_back(field->DisplayText());
    } catch (...) {
        // On an error the skip is cleared and the controls are enabled again before the error goes
        // on.
        FSkipField.clear();
        FDataSet->EnableControls();
        throw;
    }
    FSkipField.clear();
    // Refiltering with the skip cleared brings back the full filter; the bookmark then returns to
    // the former record if it is still valid.
    if (FDataSet->Filtered())
        FDataSet->Refilter();
    if (position && FDataSet->BookmarkValid(position))
        FDataSet->GotoBookmark(position);
    FDataSet->EnableControls();
    // Sorting then unique collapses the duplicates from many records into one entry each, in
    // std::string order.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}
