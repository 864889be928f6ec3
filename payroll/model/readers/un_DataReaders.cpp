/*
 * Builds SQL fragments and copies query results into in-memory datasets for the payroll readers.
 * Id filters become inline in-lists, except inside a TIdListScope: there a long list is written
 * once to TMP_ID_LISTS in its own transaction and referenced by a subquery. The thread's rows are
 * deleted when its outermost scope ends. TReaderRun collects lines on one forward-only query, and
 * each Select appends its rows to a dataset whose structure the first select defines. Renumber
 * rewrites serialisation ids and names, and Finish rewinds the dataset and hands it to a new
 * reader item.
 */
#include "un_DataReaders.h"

#include "AlgDatabase.h"
#include "DataSet.h"
#include "Fields.h"
#include "MemDataSet.h"
#include "Object.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "un_WagePeriod.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

std::string QuotedSQLDate(rtl::TDateTime Date)
{
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(Date, year, month, day);
    // Gives a zero-padded two-digit month and day and a four-digit year, wrapped in double quotes.
    return rtl::Format("\"%.2d/%.2d/%.4d\"", {month, day, year});
}

std::string PeriodOverlapConditionByDates(const std::string& StartColumn, const std::string& EndColumn,
                                          rtl::TDateTime LowerBound, rtl::TDateTime UpperBound)
{
    // Both bounds are inlined as quoted literals rather than bound as parameters.
    return AlgPeriodOverlapText(StartColumn, EndColumn, QuotedSQLDate(LowerBound), QuotedSQLDate(UpperBound));
}

// ---------------------------------------------------------------- id lists

namespace {

constexpr const char* IdListTable = "TMP_ID_LISTS";

// The id lists of the thread's scopes.
struct TIdListState {
    // Count of open TIdListScope objects on this thread; lists are written to the table only while
    // it is above zero.
    int32_t Depth = 0;
    // Whether the database has the table (asked once per outermost scope).
    std::optional<bool> HasTable;
    // The lists written so far: checked id text -> list number.
    std::map<std::string, int32_t> Lists;
};
thread_local TIdListState IdLists;

// Shared by all threads, so no two lists in the program get the same number.
std::atomic<int32_t> LastIdList{0};
// A list is long when it has at least this many commas.
std::atomic<int32_t> LiteralLimit{50};

// A statement on the default database in a transaction of its own, committed
// when Run returns and rolled back when it raises.
void InOwnTransaction(const std::string& Sql, const std::function<void(TUniKvQuery*)>& Run)
{
    // The query goes first: it lets go of the transaction when it is freed.
    rtl::Owned<db::TFbTransaction> transaction(rtl::New<db::TFbTransaction>());
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // Without a connection no transaction can be attached, so this raises before anything starts.
    if (!query->Connection())
        db::DatabaseError("No connection is registered as " + DefaultDatabaseName);
    transaction->SetConnection(query->Connection());
    query->SetTransaction(transaction.Get());
    query->SQL()->SetText(Sql);
    transaction->StartTransaction();
    try {
        Run(query.Get());
        query->UnPrepare();
        transaction->Commit();
    } catch (...) {
        // Rolls back only a transaction that is still active, then rethrows so the caller sees the
        // failure.
        if (transaction->Active())
            transaction->Rollback();
        throw;
    }
}

bool HasIdListTable()
{
    // Cached until DropIdLists resets it, so each outermost scope asks the database at most once;
    // with no connection the table counts as missing.
    if (!IdLists.HasTable) {
        rtl::Owned<TUniKvQuery> probe(AlgCreateQuery(DefaultDatabaseName));
        IdLists.HasTable = probe->Connection() && AlgTableExists(IdListTable);
    }
    return *IdLists.HasTable;
}

// The number of the list of the checked ids Checked, written when new.
int32_t IdListNumber(const std::string& Checked)
{
    // The same checked text within a scope reuses its number instead of writing the rows again.
    auto known = IdLists.Lists.find(Checked);
    if (known != IdLists.Lists.end())
        return known->second;
    std::set<int32_t> ids;  // the key is (list, id): each id once
    // Splits on commas: for "3,7" the first pass reads "3", the second finds no comma, reads up to
    // the end ("7") and sets start to 4, ending the loop; repeated ids collapse in the set.
    for (size_t start = 0; start <= Checked.size();) {
        size_t comma = std::min(Checked.find(',', start), Checked.size());
        ids.insert(rtl::StrToInt(std::string_view(Checked).substr(start, comma - start)));
        start = comma + 1;
    }
    // The number is drawn before the write, so a failed insert leaves a gap that is never reused.
    const int32_t list = ++LastIdList;
    // Prepared once, then executed once for each distinct id under the same list number.
    InOwnTransaction("insert into TMP_ID_LISTS (LIST_ID, ID) values (:LIST_ID, :ID)", [&](TUniKvQuery* Insert) {
        Insert->Prepare();
        Insert->ParamByName("LIST_ID")->SetAsInteger(list);
        for (int32_t id : ids) {
            Insert->ParamByName("ID")->SetAsInteger(id);
            Insert->ExecSQL();
        }
    });
    // Recorded only after the commit, so a failed write is tried again on the next call.
    IdLists.Lists.emplace(Checked, list);
    return list;
}

// Deletes the rows of the thread's lists; a failure leaves them to the end of
// the attachment (their numbers are never used again).
void DropIdLists() noexcept
{
    // The state is cleared before the delete, so the thread starts afresh even when the delete
    // fails.
    std::map<std::string, int32_t> lists;
    lists.swap(IdLists.Lists);
    IdLists.HasTable.reset();
    if (lists.empty())
        return;
    try {
        InOwnTransaction("delete from TMP_ID_LISTS where LIST_ID = :LIST_ID", [&](TUniKvQuery* Delete) {
            Delete->Prepare();
            for (const auto& entry : lists) {
                Delete->ParamByName("LIST_ID")->SetAsInteger(entry.second);
                Delete->ExecSQL();
            }
        });
    } catch (...) {
    }
}

}  // namespace

int32_t IdListLiteralLimit()
{
    return LiteralLimit;
}

void SetIdListLiteralLimit(int32_t Value)
{
    LiteralLimit = Value;
}

bool IsLongIdList(const std::string& Ids)
{
    // Counts commas, not ids: at the default limit of 50, a list of 51 ids is long and one of 50
    // is not; empty text never is.
    return !Ids.empty() && std::count(Ids.begin(), Ids.end(), ',') >= LiteralLimit;
}

int32_t IdListsWritten()
{
    // The last number drawn by any thread, which includes draws whose write failed.
    return LastIdList;
}

TIdListScope::TIdListScope()
{
    ++IdLists.Depth;
}

TIdListScope::~TIdListScope()
{
    // Only the outermost scope's end deletes rows, so nested scopes share one set of lists.
    if (--IdLists.Depth == 0)
        DropIdLists();
}

std::string IdListCondition(const std::string& Column, const std::string& Ids)
{
    // Outside any scope, or for a short list, the ids go inline into the condition.
    if (IdLists.Depth == 0 || !IsLongIdList(Ids))
        return AlgInListCondition(1499, Column, Ids, false, false);
    // The column name goes unquoted into the subquery text, so it is checked first.
    AlgCheckColumnName(Column);
    const std::string checked = CheckedIdList(Ids);
    // Without the table, the checked list is inlined whatever its length.
    if (!HasIdListTable())
        return AlgInListCondition(1499, Column, checked, false, false);
    // E.g. column E.ID and list 7 give (E.ID in (select ID from TMP_ID_LISTS where LIST_ID = 7)).
    return "(" + Column + " in (select ID from " + IdListTable +
           " where LIST_ID = " + rtl::IntToStr(IdListNumber(checked)) + "))";
}

void AddEmployeeFilterLines(TSqlLines& Lines, const std::string& Prefix, const std::string& Column,
                            const std::string& EmployeeIds)
{
    // An empty id list adds neither the prefix nor a condition, so the query stays unfiltered.
    if (EmployeeIds.empty())
        return;
    Lines.push_back(Prefix);
    Lines.push_back(IdListCondition(Column, EmployeeIds));
}

namespace {

rtl::TDateTime DateOrZero(const TkelDate* Date)
{
    // A missing bound becomes the zero date-time.
    return Date ? Date->AsDateTime() : 0;
}

}  // namespace

TReaderPeriod ReaderPeriodOf(const TWagePeriod& Period)
{
    return {Period.GetID(), Period.GetNr(), DateOrZero(Period.GetLowerBound()), DateOrZero(Period.GetUpperBound())};
}

// ---------------------------------------------------------------- copying

namespace {

constexpr int32_t SerializationNameSize = 128;

bool SameKind(db::TField* Source, db::TField* Target)
{
    // An auto-increment source may fill an integer target; any other type mismatch leaves the
    // field out.
    if (Source->DataType() == Target->DataType())
        return true;
    return Source->DataType() == db::TFieldType::ftAutoInc && Target->DataType() == db::TFieldType::ftInteger;
}

// The serialisation name is a text of 128 characters, as in every class
// dataset, whatever the width of the constant a select starts it with:
// renumbering writes longer names.
void WidenSerializationName(db::TMemDataSet* Target)
{
    db::TFieldDefs* defs = Target->FieldDefs();
    for (int32_t i = 0; i < defs->Count(); ++i) {
        db::TFieldDef* def = defs->Items(i);
        if (rtl::SameText(def->Name, "SerializationName") && def->Size < SerializationNameSize)
            def->Size = SerializationNameSize;
    }
}

}  // namespace

void AppendDataSet(db::TDataSet* Source, db::TMemDataSet* Target)
{
    if (!Source->Active())
        Source->Open();
    // Only a target with neither fields nor definitions takes the source's structure, so later
    // sources are matched to it by name.
    if (Target->FieldCount() == 0 && Target->FieldDefs()->Count() == 0) {
        Target->Close();
        Target->CopyStructure(Source);
        WidenSerializationName(Target);
    }
    if (!Target->Active())
        Target->Open();
    std::vector<std::pair<db::TField*, db::TField*>> copied;  // target, source
    // Target fields with no same-named, compatible source field stay unset in every appended row.
    for (db::TField* target : *Target->Fields()) {
        db::TField* source = Source->FindField(target->FieldName());
        if (source && SameKind(source, target))
            copied.emplace_back(target, source);
    }
    // Copies from the source's current record to its end; the source is not rewound.
    for (; !Source->Eof(); Source->Next()) {
        Target->Append();
        for (auto [target, source] : copied)
            target->SetValue(source->Value());
        Target->Post();
    }
}

// ---------------------------------------------------------------- one read

TReaderRun::TReaderRun(const rtl::ClassInfo& ItemClass)
    : FItemClass(ItemClass),
      FDataSet(rtl::New<db::TMemDataSet>()),
      FQuery(AlgCreateQuery(DefaultDatabaseName))
{
    FDataSet->SetName(ItemClass.Name());
    // Forward-only suits AppendDataSet, which reads each row once with Next.
    FQuery->SetUniDirectional(true);
}

TReaderRun::~TReaderRun()
{
    // Finish sets the pointer to null after handing the dataset on, so it is freed here only if
    // Finish was not called.
    rtl::Free(FDataSet);
}

void TReaderRun::Add(const std::string& Line)
{
    FQuery->SQL()->Add(Line);
}

void TReaderRun::AddLines(const TSqlLines& Lines)
{
    for (const std::string& line : Lines)
        Add(line);
}

void TReaderRun::AddEmployeeFilter(const std::string& Prefix, const std::string& Column,
                                   const std::string& EmployeeIds)
{
    TSqlLines lines;
    AddEmployeeFilterLines(lines, Prefix, Column, EmployeeIds);
    AddLines(lines);
}

void TReaderRun::AddIdFilter(const std::string& Format, const std::string& Ids)
{
    if (Ids.empty())
        return;
    // Format must hold one placeholder, which receives the checked id text.
    Add(rtl::Format(Format, {CheckedIdList(Ids)}));
}

void TReaderRun::BindPeriod(int32_t PeriodId)
{
    // The SQL must already declare a parameter named Period.
    FQuery->ParamByName("Period")->SetAsInteger(PeriodId);
}

void TReaderRun::BindPeriodBounds(const std::string& StartColumn, const std::string& EndColumn,
                                  rtl::TDateTime LowerBound, rtl::TDateTime UpperBound)
{
    // The parameters carry the names of the columns they bound.
    FQuery->ParamByName(StartColumn)->SetAsDateTime(LowerBound);
    FQuery->ParamByName(EndColumn)->SetAsDateTime(UpperBound);
}

void TReaderRun::Select(const std::function<void(TUniKvQuery*)>& Opened)
{
    FQuery->Open();
    // Opened sees the open query before any row is copied.
    if (Opened)
        Opened(FQuery.Get());
    AppendDataSet(FQuery.Get(), FDataSet);
    FQuery->Close();
    // Clearing the text lets the next lines form a new statement, while the rows stay in the
    // dataset.
    FQuery->SQL()->Clear();
}

void TReaderRun::Renumber(const std::string& Name, bool SetId)
{
    db::TField* id = FDataSet->FieldByName("SerializationId");
    db::TField* name = FDataSet->FieldByName("SerializationName");
    db::TField* modelId = SetId ? FDataSet->FieldByName("ID") : nullptr;
    int32_t k = FDataSet->RecordCount();
    // Walks back from the last record while k counts down, so with Name "Item" and three records
    // the names run Item1, Item2, Item3 from first to last.
    for (FDataSet->Last(); k > 0; FDataSet->Prior(), --k) {
        FDataSet->Edit();
        id->SetAsInteger(k);
        name->SetAsString(Name + rtl::IntToStr(k));
        if (modelId)
            modelId->SetAsInteger(k);
        FDataSet->Post();
    }
}

TkelClassReaderDataSetItem* TReaderRun::Finish()
{
    // Rewound so the item starts on the first record.
    FDataSet->First();
    auto* item = rtl::New<TkelClassReaderDataSetItem>(FDataSet, &FItemClass);
    // The run lets go of the dataset, so its destructor no longer frees it.
    FDataSet = nullptr;
    return item;
}
