// Index definitions of a table: name, fields (";" between names) and options.
// Tables keep them for their callers; the order of records is IndexFieldNames.
#pragma once

#include "Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace db {

enum TIndexOption : uint32_t {
    ixPrimary = 1u << 0,
    ixUnique = 1u << 1,
    ixDescending = 1u << 2,
    ixCaseInsensitive = 1u << 3,
    ixExpression = 1u << 4,
    ixNonMaintained = 1u << 5,
};
using TIndexOptions = uint32_t;

class TIndexDef : public rtl::TPersistent {
    RTL_DECLARE_CLASS(TIndexDef)
public:
    TIndexDef() = default;
    TIndexDef(const std::string& AName, const std::string& AFields, TIndexOptions AOptions)
        : FName(AName), FFields(AFields), FOptions(AOptions)
    {
    }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Fields() const { return FFields; }
    void SetFields(const std::string& Value) { FFields = Value; }
    TIndexOptions Options() const { return FOptions; }
    void SetOptions(TIndexOptions Value) { FOptions = Value; }

private:
    std::string FName;
    std::string FFields;
    TIndexOptions FOptions = 0;
};

class TIndexDefs : public rtl::TPersistent {
    RTL_DECLARE_CLASS(TIndexDefs)
public:
    TIndexDefs() = default;
    ~TIndexDefs() override;

    // Copies the definitions of another TIndexDefs (or clears for nil).
    void Assign(rtl::TPersistent* Source) override;

    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    TIndexDef* Items(int32_t Index) const;  // raises EListError out of range
    TIndexDef* Add(const std::string& Name, const std::string& Fields, TIndexOptions Options);
    // Matched without regard to case; nil when absent.
    TIndexDef* Find(const std::string& Name) const;
    void Clear();

private:
    std::vector<TIndexDef*> FList;
};

}  // namespace db
