// The report component: holds a definition (docs/report-format.md), the
// datasets it reads by name, its variables and the functions its expressions
// may call, and prepares pages from them (ReportPages.h) that export to PDF,
// print or show in a preview.
//
// Preparing lays the bands out page by page: page header, title, then every
// master band over its dataset with its group headers and footers (a group
// starts when a header's condition changes) and its detail bands, then the
// summary; the page footer closes every page. A band that does not fit below
// the last one moves to a new page. A group header marked keeptogether moves
// its whole group to a new page rather than split it, unless the group is
// longer than a page. When any expression reads TotalPages#, the report is
// laid out twice and the second pass knows the page count; the first pass
// keeps the rows it read from the definition's queries (up to MaxKeptBytes),
// and the second reads those again rather than run the queries anew.
//
// A band may be laid out more than once: again on a new page when it does not
// fit, on trial for a keep-together group, in the first pass for the page
// count. A function registered with an effect (TFunctionEffect::OncePerRow)
// still runs once per row: the first layout of a row calls it, and every
// later layout of that row answers what it answered then, var arguments too.
// A row here is one placing of a band (a master or detail row, a group
// header or footer, the title, the summary), one evaluation of a group
// condition, a detail filter or a query's parameters, and for page headers
// and footers one page.
//
// Nothing here shows a dialog: faults raise EReportError (and are logged when
// a log is set), warnings go to the log.
#pragma once

#include "Component.h"
#include "DbCommon.h"
#include "ReportDefinition.h"
#include "ReportPages.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TkelLog;
class QPrinter;
class QWidget;

namespace rtl {
class TStream;
}
namespace db {
class TDataSet;
class TFbConnection;
class TFbQuery;
}  // namespace db

namespace report {

class TPreviewWidget;

// Called with the function's upper-cased name and its arguments (defaults
// filled in). What the handler writes into an argument declared var goes to
// the report variable named there (a bare name in the call), else nowhere.
using TReportFunctionHandler = std::function<db::Variant(const std::string& UpperName, std::vector<db::Variant>& Args)>;

// What an argument or result of a declared type carries: a value; the name of
// an object (a dataset, a report object, a connection: "TDataSet",
// "TfrxBDEQuery", ...), passed and answered as text; or the bytes of a
// picture or stream ("TPicture", "TBitmap", "TMemoryStream"), passed and
// answered as text holding the bytes.
enum class TArgKind { Value, Object, Bytes };
TArgKind ArgKindOfType(std::string_view Type);

struct TFunctionParam {
    std::string Name;
    std::string Type;
    std::string Default;  // the default's text; empty: the argument is required
    bool IsVar = false;
    TArgKind Kind = TArgKind::Value;
};

// Whether a function changes the world (writes to the database or a file,
// logs, opens a window): one with an effect runs once per row, however often
// its band is laid out (see TReport).
enum class TFunctionEffect { None, OncePerRow };

// A registered function: its declaration as written ("function Age(Born:
// TDateTime; At: TDateTime = 0): Integer"), what was understood of it, and
// the category and description a designer lists it under.
struct TReportFunction {
    std::string Name;
    std::string Declaration;
    std::string Category;
    std::string Description;
    std::string ResultType;
    std::vector<TFunctionParam> Params;
    TReportFunctionHandler Handler;
    TFunctionEffect Effect = TFunctionEffect::None;
    // The text the function produces inside an SQL macro of a query
    // (ReportSql.h); none: the function may not appear there.
    TReportFunctionHandler SqlHandler;
};

// Reads a declaration leniently: an optional "function" or "procedure", the
// name, parameters in parentheses separated by ";" (each "[var|const|out] A,
// B: Type [= Default]", the closing parenthesis may be missing) and an
// optional ": ResultType". Raises EReportError only when there is no name.
TReportFunction ParseFunctionDeclaration(std::string_view Declaration);

// A component that a definition names by its stored class name
// (<component class="..." name="..."> in <datasets>): a database, table or
// query component of the program's data-access layer. The program registers
// its classes with RegisterReportComponent; loading a definition makes one,
// owned by the report, names it and sets its properties in the order written.
// One that answers a dataset joins the report's dataset list under its name.
class TReportComponent : public rtl::TComponent {
    RTL_DECLARE_CLASS(TReportComponent)
public:
    explicit TReportComponent(rtl::TComponent* AOwner = nullptr);

    // The dataset the component reads; nil for one that reads none (a database).
    virtual db::TDataSet* DataSet() const { return nullptr; }
    // Sets the published property Name from its text: strings as they stand,
    // Booleans and other enumerations by value name, integers and numbers by
    // their digits, string lists line by line. Raises EReportError for a
    // property that is unknown, not writable or of another kind, and for a text
    // that does not read as the property's kind.
    virtual void SetPropertyText(const std::string& Name, const std::string& Value);
};

// The report engine's list of component classes a definition may name, with
// the picture a designer shows for each. A class registered twice keeps its
// first entry.
struct TReportComponentClass {
    const rtl::ClassInfo* Class = nullptr;
    int32_t ImageIndex = -1;
};
void RegisterReportComponent(const rtl::ClassInfo& Class, int32_t ImageIndex);
void UnregisterReportComponent(const rtl::ClassInfo& Class);
// The registered class of that name (compared without regard to case), nil when none.
const TReportComponentClass* FindReportComponent(std::string_view ClassName);
const std::vector<TReportComponentClass>& ReportComponents();

class TReport : public rtl::TComponent {
    RTL_DECLARE_CLASS(TReport)
public:
    explicit TReport(rtl::TComponent* AOwner = nullptr);
    ~TReport() override;

    // Reads a definition; on success it replaces the current one, the
    // definition's variables replace the report's, and the dataset list becomes
    // the definition's entries (an entry keeps a dataset that was set under its
    // name before). On failure nothing changes and EReportError names the place.
    void LoadFromText(std::string_view Xml);
    void LoadFromStream(rtl::TStream* Stream);
    const TReportDefinition& Definition() const { return *FDefinition; }
    const std::string& ReportName() const { return FDefinition->Name; }
    // The object or band with that name (compared without regard to case), nil when none.
    const TReportObject* FindObject(std::string_view Name) const;

    // The dataset list. An entry may have no dataset yet; the caller may delete
    // such entries. SetDataSet assigns the entry of that name or adds one.
    int32_t DataSetCount() const { return static_cast<int32_t>(FDataSets.size()); }
    const std::string& DataSetName(int32_t Index) const;
    db::TDataSet* DataSet(int32_t Index) const;
    void DeleteDataSet(int32_t Index);
    void SetDataSet(const std::string& Name, db::TDataSet* DataSet);
    db::TDataSet* FindDataSet(std::string_view Name) const;

    // The connection the definition's queries run on.
    db::TFbConnection* Connection() const { return FConnection; }
    void SetConnection(db::TFbConnection* Value);

    // Variables hold expression texts, evaluated where they are read. Setting
    // one parses it (EReportError for a syntax error). A function's var
    // argument written as a variable's bare name gives the variable the value
    // the function left there; it keeps that value until the end of the pass
    // (each pass starts from the expressions).
    void SetVariable(const std::string& Name, const std::string& Expression);
    bool HasVariable(std::string_view Name) const;
    std::string Variable(std::string_view Name) const;  // the expression text; '' when unknown
    void ClearVariables();

    // Registers a function for the expressions; a later registration of the
    // same name replaces the earlier one.
    void AddFunction(const std::string& Declaration, const std::string& Category, const std::string& Description,
                     TReportFunctionHandler Handler, TFunctionEffect Effect = TFunctionEffect::None);
    // The same for a function that may also appear in an SQL macro of a query
    // (ReportSql.h): there SqlHandler answers, and builds its SQL text from
    // checked pieces only.
    void AddSqlFunction(const std::string& Declaration, const std::string& Category, const std::string& Description,
                        TReportFunctionHandler Handler, TReportFunctionHandler SqlHandler);
    const std::vector<TReportFunction>& Functions() const { return FFunctions; }

    // Where warnings and faults are logged (not owned; nil: nowhere).
    TkelLog* Log() const { return FLog; }
    void SetLog(TkelLog* Value) { FLog = Value; }

    // Lays the report out. ClearLastReport false appends the new pages to the
    // pages prepared before. Raises EReportError; the earlier pages stay then.
    // The database datasets of the list read in one transaction per connection,
    // rolled back at the end (datasets with a transaction of their own keep it,
    // and a connection whose default transaction is active reads in that one).
    void PrepareReport(bool ClearLastReport = true);
    // The most expression steps (nodes evaluated, TEvaluationBudget) that one
    // preparation may take, both passes together; beyond it PrepareReport raises
    // EReportError. A definition that lays out too many pages, nests too deeply
    // or evaluates too much ends with the report's error, never a hang.
    int64_t MaxEvaluationSteps() const { return FMaxEvaluationSteps; }
    void SetMaxEvaluationSteps(int64_t Value) { FMaxEvaluationSteps = Value; }
    // The most pages one pass may lay out; beyond it PrepareReport raises EReportError.
    int64_t MaxPages() const { return FMaxPages; }
    void SetMaxPages(int64_t Value) { FMaxPages = Value; }
    // The most memory (bytes, roughly) the rows kept from the first pass for
    // the second may take; beyond it the second pass runs the rest of the
    // queries again. 0 keeps nothing.
    int64_t MaxKeptBytes() const { return FMaxKeptBytes; }
    void SetMaxKeptBytes(int64_t Value) { FMaxKeptBytes = Value; }
    // The most calls of functions with an effect one preparation remembers;
    // beyond it PrepareReport raises EReportError rather than run one twice.
    static constexpr size_t kMaxRememberedCalls = 1'000'000;
    std::shared_ptr<const TPreparedPages> PreparedPages() const { return FPages; }
    int32_t PageCount() const { return FPages ? static_cast<int32_t>(FPages->Pages.size()) : 0; }

    // The prepared pages as a PDF document (bytes), or written to Stream.
    std::string ExportPdf() const;
    void ExportPdf(rtl::TStream* Stream) const;
    // The two outputs with widgets, defined in the report engine's widget
    // library (ReportWidgets.cpp, rtlReportGui): a program without it, such as
    // the PDF export, links neither.
    // Prints the prepared pages on Printer as it is set up.
    void Print(QPrinter& Printer) const;
    // A preview widget over the prepared pages.
    TPreviewWidget* CreatePreview(QWidget* Parent) const;

protected:
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    friend class TReportLayout;

    struct DataSetEntry {
        std::string Name;
        db::TDataSet* DataSet = nullptr;
        const TDataSetDecl* Query = nullptr;  // the definition's query behind an owned dataset
        const TComponentDecl* Component = nullptr;  // the definition's component behind the dataset
        TReportComponent* Owner = nullptr;          // that component
    };
    struct VariableEntry {
        std::string Name;
        TExpression Expression;
        bool Evaluating = false;
        // Given by a function's var argument during this pass; then Value
        // rather than the expression is read.
        bool Assigned = false;
        db::Variant Value;
    };

    std::shared_ptr<const TReportDefinition> FDefinition;
    std::vector<DataSetEntry> FDataSets;
    std::vector<VariableEntry> FVariables;
    // The index of each variable by its upper-cased name (the first of a name).
    std::unordered_map<std::string, size_t> FVariableIndex;
    std::vector<TReportFunction> FFunctions;
    // The index of each function by its upper-cased name.
    std::unordered_map<std::string, size_t> FFunctionIndex;
    std::vector<TReportComponent*> FComponents;  // owned, made from the definition
    db::TFbConnection* FConnection = nullptr;
    TkelLog* FLog = nullptr;
    std::shared_ptr<TPreparedPages> FPages;
    int64_t FMaxEvaluationSteps = 100'000'000;
    int64_t FMaxPages = 100'000;
    int64_t FMaxKeptBytes = 64 * 1024 * 1024;

    DataSetEntry* FindEntry(std::string_view Name);
    VariableEntry* FindVariable(std::string_view Name);
    void IndexVariables();
    const TReportFunction* FindFunction(std::string_view UpperName) const;
    void Watch(rtl::TComponent* Component);
    // Makes the definition's components; raises EReportError naming the place.
    void CreateComponents(const TReportDefinition& Definition, std::vector<TReportComponent*>& Components,
                          std::vector<DataSetEntry>& DataSets);
    void LogFault(const std::string& Routine, const std::string& Text) const;
};

}  // namespace report
