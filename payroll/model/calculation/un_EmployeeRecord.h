// What an employee's period records share: the record's key and the
// employee's relation id, the wage period the record belongs to (held by one
// item reference; the reader's period table owns the period), the relational
// reads and writes of that period, and the texts in which the records publish
// their values in expression trees.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class TkelDate;
class TkelExpressionTree;
class TWagePeriod;

// ID and Employee; a descendant publishes them in its own order. Persisted
// with the published properties.
class TEmployeeRecord : public TkelOrderedItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TEmployeeRecord)
public:
    TEmployeeRecord() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetEmployee() const { return FEmployee; }
    void SetEmployee(int32_t Value) { FEmployee = Value; }

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

protected:
    // Obj as T; EInvalidCast "Invalid typecast. <T> expected." for any other
    // object.
    template <class T>
    static T* Other(rtl::TObject* Obj)
    {
        T* other = dynamic_cast<T*>(Obj);
        if (!other)
            RaiseInvalidTypecast(T::StaticClass().Name());
        return other;
    }

private:
    [[noreturn]] static void RaiseInvalidTypecast(const std::string& ClassName);

    int32_t FID = 0;
    int32_t FEmployee = 0;
};

// A record of one wage period: persisted with the published properties and
// the period under the one-to-one relation "Period" (a descendant adds its
// dates between the two). A record without a period is written without one.
class TEmployeePeriodRecord : public TEmployeeRecord {
    RTL_DECLARE_CLASS(TEmployeePeriodRecord)
public:
    TEmployeePeriodRecord();
    ~TEmployeePeriodRecord() override;

    TWagePeriod* GetPeriod() const { return FPeriod.Get(); }
    void SetPeriod(TWagePeriod* Value);

    // The period, or EMissingWagePeriod when the record has none (its values
    // that are measured against the period cannot be made).
    TWagePeriod* RequirePeriod() const;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

protected:
    // The periods in period order; a record without a period first.
    TkelCompare ComparePeriod(const TEmployeePeriodRecord* Other) const;
    // By Employee (TCompare::Integers), then the periods.
    TkelCompare CompareEmployeeAndPeriod(const TEmployeePeriodRecord* Other) const;
    // By Employee, then the names (TCompare::Strings, descending), then the
    // periods.
    TkelCompare CompareEmployeeNameAndPeriod(const TEmployeePeriodRecord* Other, const std::string& Name,
                                             const std::string& OtherName) const;
    void DefinePeriod(TkelRelationalSerializationWriter* Writer);
    void WritePeriod(TkelRelationalSerializationWriter* Writer);
    void ReadPeriod(TkelRelationalSerializationReader* Reader);

private:
    rtl::ItemRef<TWagePeriod> FPeriod;
};

// The texts of the values in the records' expression trees: numbers with "."
// as decimal separator whatever the process-wide separators are, Booleans as
// "True" and "False", dates as the whole day serial (days since 1899-12-30;
// "0" for the null date and for no date).
namespace RecordTree {

std::string Number(double Value);
std::string Integer(int64_t Value);
std::string Boolean(bool Value);
std::string DaySerial(const TkelDate* Date);

struct TEntry {
    std::string Name;
    std::string Text;
};
// A new tree (the caller's) named Root with one expression per entry, in
// order, directly below the root; EDuplicateTreeItem for a name given twice.
TkelExpressionTree* NewTree(const std::string& Root, std::initializer_list<TEntry> Entries);
// Adds one expression below Tree's root; EDuplicateTreeItem when the name is
// there already.
void Add(TkelExpressionTree* Tree, const std::string& Name, const std::string& Text);

}  // namespace RecordTree

// Whether date A lies after (before) date B; both given.
namespace RecordDates {

bool After(TkelDate* A, TkelDate* B);
bool Before(TkelDate* A, TkelDate* B);

}  // namespace RecordDates

// The name of the one-to-one relation to the wage period.
class TEmployeeRecordRelationNames {
public:
    static std::string Period() { return "Period"; }
};
