/*
 * Helpers used by the administration data modules. They create tables, queries and data sources on
 * the default database, owned by the Owner passed in, and find a module's table by name. They also
 * bind key assignment and defaults to new records, fill yes/no calculated fields, refuse an
 * operation with a message, and close a module's open datasets.
 */
#include "AdminDataSets.h"

#include "AlgCol.h"
#include "AlgDatabase.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "KvMessages.h"
#include "MessageSeam.h"
#include "StringList.h"
#include "UniKv.h"

TUniKvTable* NewAdminTable(rtl::TComponent* Owner, const std::string& Name, const std::string& TableName)
{
    auto* table = rtl::New<TUniKvTable>(Owner);
    table->SetName(Name);
    table->SetDatabaseName(DefaultDatabaseName);
    table->SetTableName(TableName);
    return table;
}

TUniKvQuery* NewAdminQuery(rtl::TComponent* Owner, const std::string& Name, std::initializer_list<const char*> Lines)
{
    auto* query = rtl::New<TUniKvQuery>(Owner);
    query->SetName(Name);
    query->SetDatabaseName(DefaultDatabaseName);
    for (const char* line : Lines)
        query->SQL()->Add(line);
    return query;
}

TUniKvTable* FindAdminTable(const rtl::TComponent* Module, const std::string& Name)
{
    rtl::TComponent* component = Module->FindComponent(Name);
    // Is is checked before As, so a component of another class under that name yields nullptr
    // instead of a failed cast.
    return component && rtl::Is<TUniKvTable>(component) ? rtl::As<TUniKvTable>(component) : nullptr;
}

db::TDataSource* NewAdminSource(rtl::TComponent* Owner, const std::string& Name, db::TDataSet* DataSet)
{
    auto* source = rtl::New<db::TDataSource>(Owner);
    source->SetName(Name);
    source->SetDataSet(DataSet);
    return source;
}

void BindNewKey(TUniKvTable* Table, TUniKvQuery* Insert, const std::string& KeyField,
                std::function<void(db::TDataSet*)> Defaults)
{
    // The handler outlives this call, so Defaults is moved into it and Insert must stay alive as
    // long as Table can make records. The key is set before Defaults runs, so defaults may read
    // it.
    Table->OnNewRecord = [Insert, KeyField, Defaults = std::move(Defaults)](db::TDataSet* DataSet) {
        AlgAppendWithNewKey(Insert, DataSet, KeyField, false);
        if (Defaults)
            Defaults(DataSet);
    };
}

void SetYesNoText(db::TDataSet* DataSet, const std::string& Target, const std::string& Source)
{
    // A true Source gives "Ja" and a false one gives "Nee", each passed through TranslateText.
    DataSet->FieldByName(Target)->SetAsString(TranslateText(DataSet->FieldByName(Source)->AsBoolean() ? "Ja" : "Nee"));
}


void RefuseOperation(const std::string& Text)
{
    rtl::ShowInformation(TranslateText(Text));
    // The message is shown before the throw; the EAbort then stops the dataset operation that
    // called this.
    throw rtl::EAbort("Operation aborted");
}

void CloseOpenDataSets(rtl::TComponent* Module)
{
    // Only components that are datasets and are active get closed; all other components are passed
    // over.
    for (int32_t i = 0; i < Module->ComponentCount(); ++i)
        if (rtl::TComponent* component = Module->Components(i); rtl::Is<db::TDataSet>(component))
            if (auto* dataSet = rtl::As<db::TDataSet>(component); dataSet->Active())
                dataSet->Close();
}
