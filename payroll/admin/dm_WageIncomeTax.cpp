/*
 * Builds the wage income-tax module. It has a display query over income taxes that have a template
 * link, a template query with a detail query of the taxes per template, and an in-memory table
 * with fixed field definitions. At construction it opens the display query and wraps it in a class
 * reader item that reads rows as TIncomeTax objects; dsIncomeTax shows that item's dataset.
 * ReadCurrentIncomeTax reads the object named by the current row. WriteIncomeTax writes a
 * TIncomeTax into an in-memory set and hands the dataset item found there to TIncomeTaxDataWriter.
 */
#include "dm_WageIncomeTax.h"

#include "AdminDataSets.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "KvSettings.h"
#include "StringList.h"
#include "UniKv.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelSets.h"
#include "un_IncomeTax.h"
#include "un_IncomeTaxDataWriter.h"

RTL_IMPLEMENT_CLASS(TdmWageIncomeTax, TDMKorVane)

namespace {

// The log of the wage module when it has one and logging is enabled there.
TkelLog* WageLog()
{
    // Only the first item whose value is miWage decides the result: when it is disabled, the
    // result is nil even if a later item matches.
    for (int32_t i = 0; i < Logger()->Items()->GetSize(); ++i) {
        auto* item = rtl::As<TLogItem>(Logger()->Items()->GetElement(i));
        if (item->GetValue() == miWage)
            return item->Enabled ? item->Log() : nullptr;
    }
    return nullptr;
}

// Empties a name-ordered set, also when the work with it failed: the set
// holds the module's item only for one read.
struct TSetEmptier {
    TkelNameOrderedSet* Set;
    ~TSetEmptier() { Set->RemoveAll(); }
};

}  // namespace

TdmWageIncomeTax::TdmWageIncomeTax(rtl::TComponent* AOwner)
    : TDMKorVane(AOwner),
      FqryDisplayIncomeTaxes(NewAdminQuery(this, "qryDisplayIncomeTaxes",
                                           {"Select", "distinct a.IT_TEMPLATE as IncomeTaxes,",
                                            "a.IT_ID as SerializationId,",
                                            "\"IncomeTax\" || a.IT_ID as SerializationName,", "a.IT_ID as ID,",
                                            "a.IT_TEMPLATE as Template,", "a.IT_NAME as Name,",
                                            "a.IT_DESCRIPTION as Description,", "a.IT_ATTRIBUTES as Attributes",
                                            "from  TBL_INCOME_TAXES a",
                                            "inner join tbl_income_taxes_template b on a.it_id = b.itt_it_id",
                                            "order by a.it_name"})),
      FqrIncomeTaxTemplates(NewAdminQuery(this, "qrIncomeTaxTemplates", {})),
      FqrIncomeTaxes(NewAdminQuery(this, "qrIncomeTaxes", {})),
      FmtbIncomeTaxes(rtl::New<TKvkbmMemTable>(this)),
      FdsIncomeTax(NewAdminSource(this, "dsIncomeTax", nullptr)),
      FdsTemplates(NewAdminSource(this, "dsTemplates", FqrIncomeTaxTemplates))
{
    NewAdminSource(this, "dsIncomeTaxTemplate", nullptr);
    NewAdminSource(this, "dsTaxes", FqrIncomeTaxes);
    FmtbIncomeTaxes->SetName("mtbIncomeTaxes");
    NewAdminSource(this, "dsmtbIncomeTaxes", FmtbIncomeTaxes);
    db::TFieldDefs* defs = FmtbIncomeTaxes->FieldDefs();
    defs->Add("ID", db::TFieldType::ftInteger);
    defs->Add("NAME", db::TFieldType::ftString, 60);
    defs->Add("DESCRIPTION", db::TFieldType::ftString, 128);
    for (const char* name : {"PERC_EMPLOYER", "PERC_EMPLOYEE", "FRANCHISE"})
        defs->Add(name, db::TFieldType::ftFloat);
    defs->Add("FRANCHISE_TYPE", db::TFieldType::ftInteger);
    defs->Add("MIN_AGE", db::TFieldType::ftInteger);
    defs->Add("MAX_AGE", db::TFieldType::ftInteger);
    defs->Add("MAX_DAY_WAGE", db::TFieldType::ftFloat);
    defs->Add("APPLY", db::TFieldType::ftBoolean);
    // qrIncomeTaxes takes :BPT_ID from the current template row through dsTemplates.
    FqrIncomeTaxes->SetDatasource(FdsTemplates);

    // The display query is opened here, while the other two queries only receive their SQL and
    // stay closed.
    OpenIncomeTaxes();
    SetIncomeTaxSql();
}

TdmWageIncomeTax::~TdmWageIncomeTax() = default;

void TdmWageIncomeTax::BeforeDestruction()
{
    ReleaseIncomeTaxItem();
    TDMKorVane::BeforeDestruction();
}

void TdmWageIncomeTax::ReleaseIncomeTaxItem()
{
    // The source is detached before Reset so that it never points into the dataset of an item
    // being released.
    FdsIncomeTax->SetDataSet(nullptr);
    FIncomeTaxItem.Reset();
}

void TdmWageIncomeTax::OpenIncomeTaxes()
{
    ReleaseIncomeTaxItem();
    // Closing before opening rereads the rows even when the query was already open.
    FqryDisplayIncomeTaxes->Close();
    FqryDisplayIncomeTaxes->Open();
    // The item reads the module's query: the source item leaves the query
    // the module's, and the class item holds the source.
    rtl::ItemRef<TkelDataSetItem> source(rtl::New<TkelDataSetItem>(FqryDisplayIncomeTaxes));
    FIncomeTaxItem.Reset(rtl::New<TkelClassReaderDataSetItem>(source.Get(), &TIncomeTax::StaticClass()));
    // dsIncomeTax shows the reader item's dataset rather than the query itself.
    FdsIncomeTax->SetDataSet(FIncomeTaxItem->DataSet());
}

void TdmWageIncomeTax::SetIncomeTaxSql()
{
    // Each query is closed before its SQL is replaced, and both are left closed.
    FqrIncomeTaxTemplates->Close();
    FqrIncomeTaxTemplates->SQL()->Clear();
    for (const char* line : {"select BPT_ID,", "       BPT_OMSCHRIJVING,", "       BPT_STANDAARD",
                             "from TBL_BEREKENING_PREMIES_TEMPLATE"})
        FqrIncomeTaxTemplates->SQL()->Add(line);
    FqrIncomeTaxes->Close();
    FqrIncomeTaxes->SQL()->Clear();
    for (const char* line : {"select temp.ITT_BPT_ID as TEMPLATEID, tax.IT_NAME as NAME, tax.IT_DESCRIPTION as DESCRIPTION",
                             "from TBL_INCOME_TAXES tax inner join TBL_INCOME_TAXES_TEMPLATE temp",
                             "on tax.IT_ID = temp.ITT_IT_ID and temp.ITT_BPT_ID = :BPT_ID"})
        FqrIncomeTaxes->SQL()->Add(line);
}

bool TdmWageIncomeTax::LocateIncomeTax(int32_t ID)
{
    // Returns false when the query is closed or no row matches. A match moves the current row,
    // which changes what ReadCurrentIncomeTax reads.
    return FqryDisplayIncomeTaxes->Active() && FqryDisplayIncomeTaxes->Locate("ID", db::Variant(ID));
}

TIncomeTax* TdmWageIncomeTax::ReadCurrentIncomeTax()
{
    // Gives nil when there is no item, or when the query is closed or empty.
    if (!FIncomeTaxItem || !FqryDisplayIncomeTaxes->Active() || FqryDisplayIncomeTaxes->IsEmpty())
        return nullptr;
    // The current row's name column is the name of the object to read.
    const std::string name = FqryDisplayIncomeTaxes->FieldByName(kelDataSetFields::Name)->AsString();
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    sets->Add(FIncomeTaxItem.Get());
    // Locals are destroyed in reverse order: the reader goes first, then the emptier clears the
    // set, and only then is the set freed.
    TSetEmptier emptier{sets.Get()};
    rtl::Owned<TkelDataSetReader> reader(rtl::New<TkelDataSetReader>(sets.Get(), WageLog()));
    rtl::TObject* read = reader->ReadObject(name);
    if (!read)
        return nullptr;
    // An object of another class is freed before the throw, so it does not leak.
    if (!rtl::Is<TIncomeTax>(read)) {
        rtl::Free(read);
        throw rtl::EInvalidCast("Invalid typecast. TIncomeTax expected.");
    }
    return rtl::As<TIncomeTax>(read);
}

void TdmWageIncomeTax::WriteIncomeTax(TIncomeTax* IncomeTax)
{
    rtl::Owned<TkelNameOrderedSet> sets(rtl::New<TkelNameOrderedSet>());
    {
        // The writer is freed at the end of this block, after Flush, before the set is searched.
        rtl::Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(sets.Get(), WageLog()));
        writer->WriteObject("IncomeTax", IncomeTax);
        writer->Flush();
    }
    // The written item is looked up by TIncomeTax's class name. Without it there is nothing to
    // hand on, so the method throws.
    rtl::TObject* found = sets->GetByName(TIncomeTax::StaticClass().Name());
    if (!found)
        throw rtl::Exception("The income tax was not written");
    TIncomeTaxDataWriter::Instance().Write(rtl::As<TkelDataSetItem>(found));
}
