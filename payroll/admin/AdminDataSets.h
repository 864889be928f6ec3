// What the administration data modules share: their tables, queries and data
// sources on the library's database, calculated text fields, the two ways a
// dataset event says no, and closing a module's open datasets.
#pragma once

#include "AlgDatabase.h"  // AddCalculatedTextFields, LookupValue

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace rtl {
class TComponent;
}
namespace db {
class TDataSet;
class TDataSource;
class TField;
class Variant;
}
class TUniKvQuery;
class TUniKvTable;

// A table named Name on TableName of the library's database, owned by Owner.
TUniKvTable* NewAdminTable(rtl::TComponent* Owner, const std::string& Name, const std::string& TableName);
// A query named Name with these lines on the library's database, owned by Owner.
TUniKvQuery* NewAdminQuery(rtl::TComponent* Owner, const std::string& Name, std::initializer_list<const char*> Lines);
// The table that Module owns under Name; nil when it owns none of that name.
TUniKvTable* FindAdminTable(const rtl::TComponent* Module, const std::string& Name);
// A data source named Name showing DataSet, owned by Owner.
db::TDataSource* NewAdminSource(rtl::TComponent* Owner, const std::string& Name, db::TDataSet* DataSet);


// New records of Table get the next key in KeyField (the highest + 1, found
// with Insert) and then the defaults that Defaults writes (when given).
void BindNewKey(TUniKvTable* Table, TUniKvQuery* Insert, const std::string& KeyField,
                std::function<void(db::TDataSet*)> Defaults = {});

// Sets the calculated text field Target to "Ja" or "Nee" (translated) by the
// Boolean field Source.
void SetYesNoText(db::TDataSet* DataSet, const std::string& Target, const std::string& Source);


// Refuses the running dataset operation: shows Text (translated) as an
// information message and raises the silent rtl::EAbort.
[[noreturn]] void RefuseOperation(const std::string& Text);

// Closes every dataset that Module owns and that is open.
void CloseOpenDataSets(rtl::TComponent* Module);
