/*
 * Implements the wage-calculation item classes: their published properties, their order by
 * description, and how their expression trees are kept in uncompressed blobs named after each
 * tree. TCustomWageCalculation writes and reads the shared trees after its published properties.
 * TWageCalculation calls the inherited step first and then handles its initial-period and payment
 * trees. It builds a default payment tree when none is stored and makes a new evaluator after each
 * read.
 */
#include "un_WageCalculation.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "un_Compare.h"
#include "un_TreeBlob.h"

// Registers the published properties with their getters and setters, which the relational writer
// and reader use in WritePublishedProperties and ReadPublishedProperties.
RTL_IMPLEMENT_CLASS(TCustomWageCalculation, TkelOrderedItem,
    .Property("ID", &TCustomWageCalculation::GetID, &TCustomWageCalculation::SetID)
    .Property("Description", &TCustomWageCalculation::GetDescription, &TCustomWageCalculation::SetDescription)
    .Property("Calculation", &TCustomWageCalculation::GetCalculation, &TCustomWageCalculation::SetCalculation)
    .Property("ReportData", &TCustomWageCalculation::GetReportData, &TCustomWageCalculation::SetReportData)
    .Property("JournalData", &TCustomWageCalculation::GetJournalData, &TCustomWageCalculation::SetJournalData)
    .Property("Settings", &TCustomWageCalculation::GetSettings, &TCustomWageCalculation::SetSettings))
RTL_IMPLEMENT_CLASS(TWageCalculationEvaluator, rtl::TObject)
RTL_IMPLEMENT_CLASS(TWageCalculation, TCustomWageCalculation,
    .Property("InitialPeriod", &TWageCalculation::GetInitialPeriod, &TWageCalculation::SetInitialPeriod)
    .Property("PaymentData", &TWageCalculation::GetPaymentData, &TWageCalculation::SetPaymentData))
RTL_IMPLEMENT_CLASS(TStoredWageCalculation, TCustomWageCalculation,
    .Property("StoredCalculation", &TStoredWageCalculation::GetStoredCalculation,
              &TStoredWageCalculation::SetStoredCalculation)
    .Property("Period", &TStoredWageCalculation::GetPeriod, &TStoredWageCalculation::SetPeriod))

namespace {

// These names serve both as blob property names and as the names of the empty trees made when a
// blob is empty.
constexpr const char* CalculationName = "Calculation";
constexpr const char* ReportDataName = "ReportData";
constexpr const char* PaymentDataName = "PaymentData";
constexpr const char* SettingsName = "Settings";
constexpr const char* JournalDataName = "JournalData";
constexpr const char* InitialPeriodName = "InitialPeriod";

// The tree of blob Name, or an empty tree called like the blob.
rtl::Owned<TkelExpressionTree> ReadTree(TkelRelationalSerializationReader* Reader, const std::string& Name)
{
    // The Owned temporary lives until the end of the caller's full expression, so the tree is
    // still valid while the setter takes it.
    return rtl::Owned<TkelExpressionTree>(TTreeBlob::ReadPropertyOrEmpty(Reader, Name, false, Name));
}

}  // namespace

TkelCompare TCustomWageCalculation::CompareTo(rtl::TObject* Obj)
{
    // A nil Obj also fails the cast and raises EInvalidCast.
    auto* other = dynamic_cast<TCustomWageCalculation*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TCustomWageCalculation expected.");
    return TCompare::Strings(FDescription, other->FDescription);
}

void TCustomWageCalculation::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    // The base class defines the PaymentData blob, so every subclass has it defined, while only
    // TWageCalculation writes it.
    for (const char* blob : {CalculationName, ReportDataName, PaymentDataName, SettingsName, JournalDataName})
        Writer->DefineBlobProperty(blob);
}

void TCustomWageCalculation::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    TTreeBlob::WriteProperty(Writer, CalculationName, FCalculation.Get(), false);
    TTreeBlob::WriteProperty(Writer, JournalDataName, FJournalData.Get(), false);
    TTreeBlob::WriteProperty(Writer, ReportDataName, FReportData.Get(), false);
    TTreeBlob::WriteProperty(Writer, SettingsName, FSettings.Get(), false);
}

void TCustomWageCalculation::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    SetCalculation(ReadTree(Reader, CalculationName).Get());
    SetJournalData(ReadTree(Reader, JournalDataName).Get());
    SetReportData(ReadTree(Reader, ReportDataName).Get());
}

TWageCalculation::~TWageCalculation() = default;

TkelExpressionTree* TWageCalculation::NewPaymentData()
{
    // Owned frees the tree if Add raises; Release hands the creator's reference to the caller.
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>(PaymentDataName));
    // Each node is added with no expression, so the payment tree carries the three names and
    // nothing to evaluate.
    for (const char* node : {"NetWage", "SavingsWage", "CourseOfLifeWage"})
        tree->Add(node, nullptr);
    return tree.Release();
}

void TWageCalculation::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    TCustomWageCalculation::RelationalDefineObject(Writer);
    Writer->DefineBlobProperty(InitialPeriodName);
}

void TWageCalculation::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TCustomWageCalculation::RelationalWriteObject(Writer);
    TTreeBlob::WriteProperty(Writer, InitialPeriodName, FInitialPeriod.Get(), false);
    TTreeBlob::WriteProperty(Writer, PaymentDataName, FPaymentData.Get(), false);
}

void TWageCalculation::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    // The inherited read comes first, so the published properties and shared trees are set before
    // the subclass trees.
    TCustomWageCalculation::RelationalReadObject(Reader);
    SetInitialPeriod(ReadTree(Reader, InitialPeriodName).Get());
    // ReadProperty is used here rather than ReadPropertyOrEmpty, so an empty blob gets the
    // three-node tree of NewPaymentData instead of an empty one.
    rtl::Owned<TkelExpressionTree> payment(TTreeBlob::ReadProperty(Reader, PaymentDataName, false));
    if (!payment)
        payment.Reset(NewPaymentData());
    SetPaymentData(payment.Get());
    // Any evaluator from an earlier read is replaced, so nothing carries over between reads.
    FEvaluator.Reset(rtl::New<TWageCalculationEvaluator>());
}
