/*
 * Writes income-tax rows from an open dataset to the database with parameterized statements. Write
 * tries an update for each row and falls back to an insert plus a template link when no row
 * matched; Delete removes rows by ID. Both run their loop through InOneTransaction, which opens
 * and commits a transaction of its own only when none is already open.
 */
#include "un_IncomeTaxDataWriter.h"

#include "AlgDatabase.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDataSetSn.h"

#include <functional>
#include <initializer_list>

namespace {

TUniKvQuery* NewStatement(std::initializer_list<const char*> Lines)
{
    TUniKvQuery* query = AlgCreateQuery(DefaultDatabaseName);
    for (const char* line : Lines)
        query->SQL()->Add(line);
    return query;
}

// Runs Work in a transaction of its own on the library's connection, or in the
// caller's transaction when one is open.
void InOneTransaction(const std::function<void()>& Work)
{
    TUniKvConnection* connection = FindKvConnection(DefaultDatabaseName);
    // When no connection is found under that name, Work runs with no transaction around it.
    if (!connection || connection->InTransaction()) {
        Work();
        return;
    }
    connection->StartTransaction();
    try {
        Work();
    } catch (...) {
        // Any exception rolls back everything Work did and is rethrown unchanged.
        connection->Rollback();
        throw;
    }
    connection->Commit();
}

void BindTax(TUniKvQuery* Query, db::TDataSet* Row)
{
    Query->ParamByName("ID")->SetAsInteger(Row->FieldByName("ID")->AsInteger());
    Query->ParamByName("Template")->SetAsInteger(Row->FieldByName("Template")->AsInteger());
    Query->ParamByName("Name")->SetAsString(Row->FieldByName("Name")->AsString());
    Query->ParamByName("Description")->SetAsString(Row->FieldByName("Description")->AsString());
    db::TField* attributes = Row->FieldByName("Attributes");
    // A null field is bound as a blob parameter and then cleared, so the parameter keeps the blob
    // type while carrying null.
    if (attributes->IsNull()) {
        Query->ParamByName("Attributes")->SetAsBlob("");
        Query->ParamByName("Attributes")->Clear();
    } else {
        Query->ParamByName("Attributes")->SetAsBlob(attributes->AsString());
    }
}

// Gives the row a new ID, inserts it and links it to its template.
void InsertTax(TUniKvQuery* Insert, TUniKvQuery* Link, db::TDataSet* Row)
{
    // The new ID is posted into the row before binding, because BindTax and the link statement
    // both read it from the row.
    Row->Edit();
    Row->FieldByName("ID")->SetAsInteger(AlgGeneratorValue(0, DefaultDatabaseName, "GN_INCOME_TAXES", 1));
    Row->Post();
    BindTax(Insert, Row);
    Insert->ExecSQL();
    // The link text is rebuilt for each insert with the template and tax IDs written in as
    // literals; the link row's own ID comes from GN_INCOME_TAXES_TEMPLATE. Example: template 7 and
    // new tax 12 give values (gen_id(GN_INCOME_TAXES_TEMPLATE,1), 7, 12).
    Link->SQL()->Clear();
    Link->SQL()->Add("insert into TBL_INCOME_TAXES_TEMPLATE");
    Link->SQL()->Add(" (ITT_ID,ITT_BPT_ID,ITT_IT_ID)");
    Link->SQL()->Add("values");
    Link->SQL()->Add(" (gen_id(GN_INCOME_TAXES_TEMPLATE,1),");
    Link->SQL()->Add(rtl::IntToStr(Row->FieldByName("Template")->AsInteger()) + ",");
    Link->SQL()->Add(rtl::IntToStr(Row->FieldByName("ID")->AsInteger()) + ")");
    Link->ExecSQL();
}

db::TDataSet* OpenDataSet(TkelDataSetItem* Item)
{
    db::TDataSet* dataSet = Item ? Item->DataSet() : nullptr;
    // An item without a dataset and a closed dataset both give nil, so the callers return at once.
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

}  // namespace

const TIncomeTaxDataWriter& TIncomeTaxDataWriter::Instance()
{
    static const TIncomeTaxDataWriter writer;
    return writer;
}

void TIncomeTaxDataWriter::Write(TkelDataSetItem* Item) const
{
    db::TDataSet* rows = OpenDataSet(Item);
    if (!rows)
        return;
    rtl::Owned<TUniKvQuery> update(NewStatement({"update", "  TBL_INCOME_TAXES", "set", "  IT_TEMPLATE = :Template,",
                                                 "  IT_NAME = :Name,", "  IT_DESCRIPTION = :Description,",
                                                 "  IT_ATTRIBUTES = :Attributes", "where", "  (IT_ID = :ID)"}));
    rtl::Owned<TUniKvQuery> insert(NewStatement({"insert into TBL_INCOME_TAXES",
                                                 "  (IT_ID, IT_TEMPLATE, IT_NAME, IT_DESCRIPTION, IT_ATTRIBUTES)",
                                                 "values", "  (:ID, :Template, :Name, :Description, :Attributes)"}));
    rtl::Owned<TUniKvQuery> link(AlgCreateQuery(DefaultDatabaseName));
    InOneTransaction([&] {
        // Both statements are prepared once inside the transaction and then rebound for each row.
        update->Prepare();
        insert->Prepare();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            BindTax(update.Get(), rows);
            update->ExecSQL();
            // No updated row means the ID is unknown, so the row is inserted under a fresh ID
            // instead.
            if (update->RowsAffected() == 0)
                InsertTax(insert.Get(), link.Get(), rows);
        }
    });
}

void TIncomeTaxDataWriter::Delete(TkelDataSetItem* Item) const
{
    db::TDataSet* rows = OpenDataSet(Item);
    if (!rows)
        return;
    rtl::Owned<TUniKvQuery> remove(NewStatement({"delete from ", "  TBL_INCOME_TAXES", "where", "  (IT_ID = :ID)"}));
    InOneTransaction([&] {
        for (rows->First(); !rows->Eof(); rows->Next()) {
            remove->ParamByName("ID")->SetAsInteger(rows->FieldByName("ID")->AsInteger());
            remove->ExecSQL();
        }
    });
}
