/*
 * Models wage periods, tax periods and tax years: it builds the expression trees an evaluation
 * works on and persists each class through the relational writer and reader. A TWagePeriod turns
 * its dates into integer day serials in a tree. A TTaxPeriod links a wage period and the stored
 * calculation, and adds its own data tree once evaluated. TTaxYearPeriods holds one year's tax
 * periods in a set and keeps the active calculation period, recomputed whenever the set is
 * replaced. TTaxYear owns it and places the active period's tree under its own.
 */
#include "un_WagePeriod.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelIterator.h"
#include "un_Compare.h"
#include "un_Journal.h"
#include "un_TreeBlob.h"

#include <cmath>

// TTaxYearCalculationPeriod exposes Active and Predecessor read-only, registered without a setter.
RTL_IMPLEMENT_CLASS(EMissingWagePeriod, rtl::Exception)
RTL_IMPLEMENT_CLASS(TWagePeriod, TkelNumberedDatePeriod,
    .Property("ID", &TWagePeriod::GetID, &TWagePeriod::SetID)
    .Property("Description", &TWagePeriod::GetDescription, &TWagePeriod::SetDescription)
    .Property("Attributes", &TWagePeriod::GetAttributes, &TWagePeriod::SetAttributes)
    .Property("PayDate", &TWagePeriod::GetPayDate, &TWagePeriod::SetPayDate)
    .Property("DeclarationLowerBound", &TWagePeriod::GetDeclarationLowerBound,
              &TWagePeriod::SetDeclarationLowerBound)
    .Property("DeclarationUpperBound", &TWagePeriod::GetDeclarationUpperBound,
              &TWagePeriod::SetDeclarationUpperBound)
    .Property("FiscalWagePrevYear", &TWagePeriod::GetFiscalWagePrevYear, &TWagePeriod::SetFiscalWagePrevYear))
RTL_IMPLEMENT_CLASS(TTaxPeriod, TkelOrderedItem,
    .Property("ID", &TTaxPeriod::GetID, &TTaxPeriod::SetID)
    .Property("TaxYear", &TTaxPeriod::GetTaxYear, &TTaxPeriod::SetTaxYear)
    .Property("DataTree", &TTaxPeriod::GetDataTree, &TTaxPeriod::SetDataTree)
    .Property("JournalTree", &TTaxPeriod::GetJournalTree, &TTaxPeriod::SetJournalTree)
    .Property("ReportTree", &TTaxPeriod::GetReportTree, &TTaxPeriod::SetReportTree)
    .Property("Period", &TTaxPeriod::GetPeriod, &TTaxPeriod::SetPeriod)
    .Property("IsEvaluated", &TTaxPeriod::GetIsEvaluated, &TTaxPeriod::SetIsEvaluated)
    .Property("WageCalculation", &TTaxPeriod::GetWageCalculation, &TTaxPeriod::SetWageCalculation)
    .Property("Employee", &TTaxPeriod::GetEmployee, &TTaxPeriod::SetEmployee)
    .Property("JournalWritten", &TTaxPeriod::GetJournalWritten, &TTaxPeriod::SetJournalWritten))
RTL_IMPLEMENT_CLASS(TTaxYearCalculationPeriod, TkelNonReferenceCountedInterfacedObject,
    .Property("Active", &TTaxYearCalculationPeriod::GetActive, nullptr)
    .Property("Predecessor", &TTaxYearCalculationPeriod::GetPredecessor, nullptr))
RTL_IMPLEMENT_CLASS(TTaxYearPeriods, rtl::TObject)
RTL_IMPLEMENT_CLASS(TTaxYear, TkelOrderedItem,
    .Property("ID", &TTaxYear::GetID, &TTaxYear::SetID)
    .Property("Employee", &TTaxYear::GetEmployee, &TTaxYear::SetEmployee)
    .Property("TaxYear", &TTaxYear::GetTaxYear, &TTaxYear::SetTaxYear))

namespace {

constexpr const char* AttributesName = "Attributes";
constexpr const char* LowerBoundName = "LowerBound";
constexpr const char* UpperBoundName = "UpperBound";
constexpr const char* PayDateName = "PayDate";
constexpr const char* DeclarationLowerBoundName = "DeclarationLowerBound";
constexpr const char* DeclarationUpperBoundName = "DeclarationUpperBound";
constexpr const char* JournalWrittenName = "JournalWritten";

// The day serial of a date (days since 1899-12-30); 0 for the null date and
// for no date.
int64_t DaySerial(const TkelDate* Date)
{
    // floor drops the time of day, so 10.75 gives 10; below zero it rounds down, so -0.5 gives -1.
    return Date ? static_cast<int64_t>(std::floor(Date->AsDateTime())) : 0;
}

// Writes Date, a missing date as the null date.
void WriteDate(TkelRelationalSerializationWriter* Writer, const std::string& Name, TkelDate* Date)
{
    if (Date) {
        Writer->WriteDateProperty(Name, Date);
        return;
    }
    // The null date is made on the spot so every defined date property gets a value; the ItemRef
    // holds it for the call.
    rtl::ItemRef<TkelDate> nullDate(rtl::New<TkelDate>(rtl::BareTag{}));
    Writer->WriteDateProperty(Name, nullDate.Get());
}

template <class T>
T* ReadRelation(TkelRelationalSerializationReader* Reader, const std::string& Name)
{
    // The relation is read as the given class through its StaticClass, then cast to T with
    // rtl::As.
    return rtl::As<T>(Reader->ReadOneToOneRelation(Name, &T::StaticClass()));
}

// Adds Name with Text below the root; raises on a duplicate.
void AddValue(TkelExpressionTree* Tree, const std::string& Name, const std::string& Text)
{
    // AddExpression returns false when Name already exists below the root, which is turned into
    // EDuplicateTreeItem.
    if (!Tree->AddExpression(Name, Text))
        throw EDuplicateTreeItem(rtl::Format("Duplicate tree item %s", {Name}));
}

}  // namespace

// ---------------------------------------------------------------- TWagePeriod

int32_t TWagePeriod::WorkableDays() const
{
    // A missing bound gives 0, as does an upper bound before the lower one.
    if (!GetLowerBound() || !GetUpperBound())
        return 0;
    int64_t first = DaySerial(GetLowerBound());
    int64_t last = DaySerial(GetUpperBound());
    if (last < first)
        return 0;
    // Counts Monday to Friday with both bounds included: whole weeks give five each, then the
    // leftover days are checked one by one. With first 7 and last 10, days is 4 and there is no
    // whole week; serials 7 and 8 give 0 and 1 and are skipped, while 9 and 10 count, giving 2.
    // With first 10 and last 23, the two whole weeks give 10 and no day is left over.
    int64_t days = last - first + 1;
    int64_t count = days / 7 * 5;
    // Day serial 0 (1899-12-30) was a Saturday: serial mod 7 gives 0 for
    // Saturday and 1 for Sunday.
    for (int64_t serial = first + days / 7 * 7; serial <= last; ++serial)
        if (((serial % 7) + 7) % 7 > 1)
            ++count;
    return static_cast<int32_t>(count);
}

TkelExpressionTree* TWagePeriod::CreateExpressionTree()
{
    // Every value is an integer written without separators, so the tree does
    // not depend on the process-wide number format.
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(rtl::Format("WagePeriod%d", {GetNr()})));
    // The tree is named WagePeriod plus the number, such as WagePeriod3 for number 3. A name clash
    // among the values raises EDuplicateTreeItem.
    AddValue(tree.Get(), LowerBoundName, rtl::IntToStr(DaySerial(GetLowerBound())));
    AddValue(tree.Get(), UpperBoundName, rtl::IntToStr(DaySerial(GetUpperBound())));
    AddValue(tree.Get(), PayDateName, rtl::IntToStr(DaySerial(GetPayDate())));
    AddValue(tree.Get(), DeclarationLowerBoundName, rtl::IntToStr(DaySerial(GetDeclarationLowerBound())));
    AddValue(tree.Get(), DeclarationUpperBoundName, rtl::IntToStr(DaySerial(GetDeclarationUpperBound())));
    AddValue(tree.Get(), "FiscalWagePrevYear", rtl::IntToStr(FFiscalWagePrevYear));
    // After a read this is always set, because an empty blob gives an empty Attributes tree.
    if (FAttributes)
        tree->Insert(FAttributes.Get(), true, false);
    return tree.Release();
}

void TWagePeriod::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineBlobProperty(AttributesName);
    // Write and read address each date by name, so their order may differ from the order of
    // definition.
    for (const char* date : {LowerBoundName, UpperBoundName, PayDateName, DeclarationLowerBoundName,
                             DeclarationUpperBoundName})
        Writer->DefineDateProperty(date);
}

void TWagePeriod::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // Missing dates are written as the null date.
    WriteDate(Writer, LowerBoundName, GetLowerBound());
    WriteDate(Writer, UpperBoundName, GetUpperBound());
    WriteDate(Writer, DeclarationLowerBoundName, GetDeclarationLowerBound());
    WriteDate(Writer, DeclarationUpperBoundName, GetDeclarationUpperBound());
    WriteDate(Writer, PayDateName, GetPayDate());
    TTreeBlob::WriteProperty(Writer, AttributesName, FAttributes.Get(), false);
}

void TWagePeriod::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // The bounds are read before the attributes because WorkableDays below is computed from them.
    SetLowerBound(Reader->ReadDateProperty(LowerBoundName));
    SetUpperBound(Reader->ReadDateProperty(UpperBoundName));
    SetDeclarationLowerBound(Reader->ReadDateProperty(DeclarationLowerBoundName));
    SetDeclarationUpperBound(Reader->ReadDateProperty(DeclarationUpperBoundName));
    SetPayDate(Reader->ReadDateProperty(PayDateName));
    rtl::Owned<TkelExpressionTree> attributes(
        TTreeBlob::ReadPropertyOrEmpty(Reader, AttributesName, false, AttributesName));
    SetAttributes(attributes.Get());
    // ReadPropertyOrEmpty never returns nil, so the attributes are a tree here. If that tree holds
    // the expression Attributes.WorkableDays.Period, its text is overwritten with the workable-day
    // count of the bounds just read, so a stored value never survives a read.
    if (auto* workable = dynamic_cast<TkelExpression*>(FAttributes->GetByLocation("Attributes.WorkableDays.Period")))
        workable->SetExpressionText(rtl::IntToStr(WorkableDays()));
}

// ---------------------------------------------------------------- TTaxPeriod

TTaxPeriod::~TTaxPeriod() = default;

TkelCompare TTaxPeriod::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TTaxPeriod*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TTaxPeriod expected.");
    // A tax period without a wage period is ordered apart from one with a wage period, by
    // comparing 0 against 1. When both lack one, the tax year decides.
    if (!FPeriod || !other->FPeriod) {
        TkelCompare byPresence = TCompare::Integers(FPeriod ? 1 : 0, other->FPeriod ? 1 : 0);
        if (byPresence != cmpEqual)
            return byPresence;
    } else {
        // With both present, the wage periods' own CompareTo decides and the tax year only breaks
        // ties.
        TkelCompare byPeriod = FPeriod->CompareTo(other->FPeriod.Get());
        if (byPeriod != cmpEqual)
            return byPeriod;
    }
    return TCompare::Integers(FTaxYear, other->FTaxYear);
}

TWagePeriod* TTaxPeriod::RequirePeriod() const
{
    // The message carries the ID and tax year, for example "Tax period 4 of tax year 7 has no wage
    // period".
    if (!FPeriod)
        throw EMissingWagePeriod(rtl::Format("Tax period %d of tax year %d has no wage period", {FID, FTaxYear}));
    return FPeriod.Get();
}

TkelExpressionTree* TTaxPeriod::CreateExpressionTree()
{
    TWagePeriod* period = RequirePeriod();
    // Named TaxPeriod plus the wage period number; it holds the wage period's tree as a child.
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("TaxPeriod" + rtl::IntToStr(period->GetNr())));
    {
        // Made and inserted in its own scope so this Owned copy is let go right after the insert.
        rtl::Owned<TkelExpressionTree> periodTree(period->CreateExpressionTree());
        tree->Insert(periodTree.Get(), false, false);
    }
    // The data tree goes in only once the period is evaluated, which is also the only case in
    // which RelationalReadObject reads it.
    if (FIsEvaluated && FDataTree)
        tree->Insert(FDataTree.Get(), true, false);
    return tree.Release();
}

void TTaxPeriod::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToOneRelation(TTaxPeriodRelationNames::Period(), &TWagePeriod::StaticClass());
    Writer->DefineOneToOneRelation(TTaxPeriodRelationNames::WageCalculation(), &TStoredWageCalculation::StaticClass());
    Writer->DefineBlobProperty(TTaxPeriodRelationNames::DataTree());
    Writer->DefineBlobProperty(TTaxPeriodRelationNames::JournalTree());
    Writer->DefineBlobProperty(TTaxPeriodRelationNames::ReportTree());
    Writer->DefineDateProperty(JournalWrittenName);
}

void TTaxPeriod::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // Each relation is written only when present, together with the related item's ID.
    if (FPeriod)
        Writer->WriteOneToOneRelation(TTaxPeriodRelationNames::Period(), FPeriod.Get(), FPeriod->GetID());
    if (FWageCalculation)
        Writer->WriteOneToOneRelation(TTaxPeriodRelationNames::WageCalculation(), FWageCalculation.Get(),
                                      FWageCalculation->GetID());
    // The data and journal trees are stored by the evaluation, not here.
    if (FReportTree)
        TTreeBlob::WriteProperty(Writer, TTaxPeriodRelationNames::ReportTree(), FReportTree.Get(), true);
    // The report tree above is written compressed, unlike the wage-calculation blobs. The
    // journal-written date is always written, a missing one as the null date.
    WriteDate(Writer, JournalWrittenName, FJournalWritten.Get());
}

void TTaxPeriod::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    // Published properties come first because IsEvaluated, which decides what else is read, is one
    // of them.
    Reader->ReadPublishedProperties(this);
    SetPeriod(ReadRelation<TWagePeriod>(Reader, TTaxPeriodRelationNames::Period()));
    // An unevaluated period reads neither the stored calculation nor any tree.
    if (FIsEvaluated) {
        SetWageCalculation(ReadRelation<TStoredWageCalculation>(Reader, TTaxPeriodRelationNames::WageCalculation()));
        // Compressed, like the report tree. An empty data blob gives an empty tree named
        // Calculation.
        rtl::Owned<TkelExpressionTree> data(
            TTreeBlob::ReadPropertyOrEmpty(Reader, TTaxPeriodRelationNames::DataTree(), true, "Calculation"));
        SetDataTree(data.Get());
        // The stored journal and report trees are read by the reports that
        // need them.
        rtl::Owned<TkelExpressionTree> journal(rtl::New<TkelExpressionTree>("JournalData"));
        SetJournalTree(journal.Get());
        rtl::Owned<TkelExpressionTree> report(rtl::New<TkelExpressionTree>("ReportData"));
        SetReportTree(report.Get());
    }
    // Outside the IsEvaluated branch, so every tax period gets its journal-written date.
    SetJournalWritten(Reader->ReadDateProperty(JournalWrittenName));
}

// ---------------------------------------------------------------- TTaxYearCalculationPeriod

TkelExpressionTree* TTaxYearCalculationPeriod::CreateExpressionTree()
{
    // Builds Periods with an Active node holding the active tax period's tree. With a predecessor,
    // a Pred node is added, and the journal fills the tree for the active wage period's ID and the
    // predecessor's employee.
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(TTaxYearTreeNames::Periods()));
    tree->Add(TTaxYearTreeNames::Active(), nullptr);
    {
        rtl::Owned<TkelExpressionTree> active(FActive->CreateExpressionTree());
        // Inserted by the location Periods.Active, so the Active node must be added first.
        tree->InsertByLocation(TTaxYearTreeNames::Periods() + "." + TTaxYearTreeNames::Active(), active.Get(), false,
                               false);
    }
    if (!FPredecessor)
        return tree.Release();
    tree->Add(TTaxYearTreeNames::Pred(), nullptr);
    rtl::ItemRef<TJournal> journal(rtl::New<TJournal>());
    // RequirePeriod raises EMissingWagePeriod before the journal is built when the active tax
    // period has no wage period.
    journal->BuildIn(tree.Get(), FActive->RequirePeriod()->GetID(), FPredecessor->GetEmployee());
    return tree.Release();
}

// ---------------------------------------------------------------- TTaxYearPeriods

TTaxYearPeriods::TTaxYearPeriods() : FPeriods(new TkelOrderedSet()) {}

// Delegates to the default constructor so the empty set exists before SetPeriods assigns into it.
TTaxYearPeriods::TTaxYearPeriods(TkelOrderedSet* Periods) : TTaxYearPeriods()
{
    SetPeriods(Periods);
}

TTaxYearPeriods::~TTaxYearPeriods()
{
    // The calculation period points into the set: it goes first.
    FActiveCalculationPeriod.Reset();
}

void TTaxYearPeriods::SetPeriods(TkelOrderedSet* Periods)
{
    // The calculation period points at tax periods in the set, so it is dropped before Assign; a
    // new one is then chosen from the new contents.
    FActiveCalculationPeriod.Reset();
    FPeriods->Assign(Periods);
    SelectActivePeriod();
}

// Returns the first period not yet evaluated. When every period is evaluated it returns the last
// one, and it returns nil only for an empty set. For A evaluated and B and C not, it gives B.
TTaxPeriod* TTaxYearPeriods::FirstUnevaluatedPeriod() const
{
    TTaxPeriod* period = nullptr;
    for (int32_t i = 0; i < FPeriods->GetSize(); ++i) {
        period = rtl::As<TTaxPeriod>(FPeriods->GetElement(i));
        if (!period->GetIsEvaluated())
            return period;
    }
    return period;
}

// Pairs each period that compares between From and To, both included, with the element just before
// it in the set, even when that element lies outside the range; the first element gets nil. For
// the set A, B, C with From and To both B, the result is the single pair B with predecessor A.
std::vector<rtl::Owned<TTaxYearCalculationPeriod>> TTaxYearPeriods::CalculationPeriods(TTaxPeriod* From,
                                                                                        TTaxPeriod* To) const
{
    std::vector<rtl::Owned<TTaxYearCalculationPeriod>> result;
    TTaxPeriod* previous = nullptr;
    for (int32_t i = 0; i < FPeriods->GetSize(); ++i) {
        auto* period = rtl::As<TTaxPeriod>(FPeriods->GetElement(i));
        if (period->CompareTo(From) != cmpSmaller && period->CompareTo(To) != cmpGreater)
            result.emplace_back(new TTaxYearCalculationPeriod(period, previous));
        previous = period;
    }
    return result;
}

void TTaxYearPeriods::SelectActivePeriod()
{
    FActiveCalculationPeriod.Reset();
    TTaxPeriod* first = FirstUnevaluatedPeriod();
    if (!first)
        return;
    // From and To are the same period, so the result holds it and any period comparing equal to
    // it; the front one becomes active.
    auto periods = CalculationPeriods(first, first);
    if (!periods.empty())
        FActiveCalculationPeriod = std::move(periods.front());
}

TWagePeriod* TTaxYearPeriods::ActiveWagePeriod() const
{
    // Nil when no period is active or when the active tax period has no wage period.
    return FActiveCalculationPeriod ? FActiveCalculationPeriod->GetActive()->GetPeriod() : nullptr;
}

TkelIterator* TTaxYearPeriods::GetIterator() const
{
    return FPeriods->Iterator();
}

// ---------------------------------------------------------------- TTaxYear

TTaxYear::TTaxYear() : FPeriods(new TTaxYearPeriods()) {}
TTaxYear::~TTaxYear() = default;

TkelCompare TTaxYear::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TTaxYear*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TTaxYear expected.");
    // Employee decides first, so two tax years of the same employee are ordered by their year.
    TkelCompare byEmployee = TCompare::Integers(FEmployee, other->FEmployee);
    return byEmployee != cmpEqual ? byEmployee : TCompare::Integers(FTaxYear, other->FTaxYear);
}

TkelExpressionTree* TTaxYear::CreateExpressionTree()
{
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(TTaxYearTreeNames::TaxYear()));
    AddValue(tree.Get(), TTaxYearTreeNames::Year(), rtl::IntToStr(FTaxYear));
    // An active period exists whenever the set is not empty, so only a tax year without periods
    // gets a tree holding just Year.
    if (TTaxYearCalculationPeriod* active = FPeriods->ActiveCalculationPeriod()) {
        rtl::Owned<TkelExpressionTree> periods(active->CreateExpressionTree());
        tree->Insert(periods.Get(), true, false);
    }
    return tree.Release();
}

void TTaxYear::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToManyRelation(TTaxYearRelationNames::Periods(), &TTaxPeriod::StaticClass());
}

void TTaxYear::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    Writer->BeginWriteOneToManyRelation(TTaxYearRelationNames::Periods());
    rtl::Owned<TkelIterator> it(FPeriods->GetIterator());
    while (it->HasNext()) {
        auto* period = rtl::As<TTaxPeriod>(it->Next());
        // Each tax period is written with its own ID, in the set's order.
        Writer->WriteOneToManyRelationElement(period, period->GetID());
    }
    Writer->EndWriteOneToManyRelation();
}

void TTaxYear::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    rtl::ItemRef<TkelOrderedSet> periods(new TkelOrderedSet());
    Reader->BeginReadOneToManyRelation(TTaxYearRelationNames::Periods(), &TTaxPeriod::StaticClass());
    // Nil elements are skipped.
    while (!Reader->EndReadOneToManyRelation())
        if (rtl::TObject* period = Reader->ReadOneToManyRelationElement())
            periods->Add(period);
    // The new TTaxYearPeriods assigns the periods and selects the active period in its
    // constructor, replacing the previous holder.
    FPeriods.Reset(new TTaxYearPeriods(periods.Get()));
}
