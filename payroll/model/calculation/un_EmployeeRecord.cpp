/*
 * Provides the shared behaviour of employee records: published-property persistence, an owned wage
 * period with checked access, ordering by employee, name and period, and one-to-one persistence of
 * that period. RecordTree turns values into expression text and adds named entries to expression
 * trees, refusing duplicates. RecordDates gives strict before and after tests on dates.
 * TEmployeePeriodRecord's relational methods call the TEmployeeRecord ones first and the period
 * helpers last, and subclasses that add their own fields call those helpers themselves.
 */
#include "un_EmployeeRecord.h"

#include "ClassBuilder.h"
#include "SysUtils.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelTreeSet.h"
#include "un_Compare.h"
#include "un_WagePeriod.h"

#include <cmath>

RTL_IMPLEMENT_CLASS(TEmployeeRecord, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TEmployeePeriodRecord, TEmployeeRecord)

void TEmployeeRecord::RaiseInvalidTypecast(const std::string& ClassName)
{
    throw rtl::EInvalidCast("Invalid typecast. " + ClassName + " expected.");
}

void TEmployeeRecord::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
}

void TEmployeeRecord::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
}

void TEmployeeRecord::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
}

// ---------------------------------------------------------------- TEmployeePeriodRecord

TEmployeePeriodRecord::TEmployeePeriodRecord() = default;
TEmployeePeriodRecord::~TEmployeePeriodRecord() = default;

void TEmployeePeriodRecord::SetPeriod(TWagePeriod* Value)
{
    FPeriod.Reset(Value);
}

TWagePeriod* TEmployeePeriodRecord::RequirePeriod() const
{
    // Throws EMissingWagePeriod naming the class, id and employee, so callers never receive a null
    // period.
    if (!FPeriod)
        throw EMissingWagePeriod(
            rtl::Format("%s %d of employee %d has no wage period", {ClassName(), GetID(), GetEmployee()}));
    return FPeriod.Get();
}

TkelCompare TEmployeePeriodRecord::ComparePeriod(const TEmployeePeriodRecord* Other) const
{
    if (FPeriod && Other->FPeriod)
        return FPeriod->CompareTo(Other->FPeriod.Get());
    if (!FPeriod && !Other->FPeriod)
        return cmpEqual;
    // A record with a period sorts after one without, and two records without a period are equal.
    return FPeriod ? cmpGreater : cmpSmaller;
}

TkelCompare TEmployeePeriodRecord::CompareEmployeeAndPeriod(const TEmployeePeriodRecord* Other) const
{
    TkelCompare result = TCompare::Integers(GetEmployee(), Other->GetEmployee());
    // Compares the employee first and the period only on a tie.
    return result == cmpEqual ? ComparePeriod(Other) : result;
}

TkelCompare TEmployeePeriodRecord::CompareEmployeeNameAndPeriod(const TEmployeePeriodRecord* Other,
                                                                const std::string& Name,
                                                                const std::string& OtherName) const
{
    TkelCompare result = TCompare::Integers(GetEmployee(), Other->GetEmployee());
    // The name breaks ties between equal employees, and the period breaks any tie that remains.
    if (result == cmpEqual)
        result = TCompare::Strings(Name, OtherName);
    return result == cmpEqual ? ComparePeriod(Other) : result;
}

void TEmployeePeriodRecord::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalDefineObject(Writer);
    DefinePeriod(Writer);
}

void TEmployeePeriodRecord::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TEmployeeRecord::RelationalReadObject(Reader);
    ReadPeriod(Reader);
}

void TEmployeePeriodRecord::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalWriteObject(Writer);
    WritePeriod(Writer);
}

void TEmployeePeriodRecord::DefinePeriod(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefineOneToOneRelation(TEmployeeRecordRelationNames::Period(), &TWagePeriod::StaticClass());
}

void TEmployeePeriodRecord::WritePeriod(TkelRelationalSerializationWriter* Writer)
{
    // Nothing is written for a record without a period.
    if (FPeriod)
        Writer->WriteOneToOneRelation(TEmployeeRecordRelationNames::Period(), FPeriod.Get(), FPeriod->GetID());
}

void TEmployeePeriodRecord::ReadPeriod(TkelRelationalSerializationReader* Reader)
{
    // rtl::As casts the reader's object to TWagePeriod before the handle takes it.
    SetPeriod(rtl::As<TWagePeriod>(
        Reader->ReadOneToOneRelation(TEmployeeRecordRelationNames::Period(), &TWagePeriod::StaticClass())));
}

// ---------------------------------------------------------------- RecordTree

namespace RecordTree {

std::string Number(double Value)
{
    // Default-constructed settings are used, so the text does not follow the machine's locale.
    const rtl::TFormatSettings english;  // "." for decimals
    return rtl::Trim(rtl::FloatToStr(Value, english));
}

std::string Integer(int64_t Value)
{
    return rtl::IntToStr(Value);
}

std::string Boolean(bool Value)
{
    return Value ? "True" : "False";
}

std::string DaySerial(const TkelDate* Date)
{
    double whole = Date ? std::trunc(Date->AsDateTime()) : 0;
    // A null pointer or a serial of 0 or below gives "0", and 45000.75 gives "45000".
    return whole > 0 ? rtl::IntToStr(static_cast<int64_t>(whole)) : "0";
}

TkelExpressionTree* NewTree(const std::string& Root, std::initializer_list<TEntry> Entries)
{
    // The tree stays owned until Release, so a duplicate in Entries frees it before Add's
    // exception leaves.
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(Root));
    for (const TEntry& entry : Entries)
        Add(tree.Get(), entry.Name, entry.Text);
    return tree.Release();
}

void Add(TkelExpressionTree* Tree, const std::string& Name, const std::string& Text)
{
    // A false result from AddExpression is treated as a duplicate name and raised, so each name
    // appears only once per tree.
    if (!Tree->AddExpression(Name, Text))
        throw EDuplicateTreeItem(rtl::Format("Duplicate tree item %s", {Name}));
}

}  // namespace RecordTree

// ---------------------------------------------------------------- RecordDates

namespace RecordDates {

bool After(TkelDate* A, TkelDate* B)
{
    // The test is strict: equal dates are neither after nor before each other.
    return A->CompareTo(B) == cmpGreater;
}

bool Before(TkelDate* A, TkelDate* B)
{
    return A->CompareTo(B) == cmpSmaller;
}

}  // namespace RecordDates
