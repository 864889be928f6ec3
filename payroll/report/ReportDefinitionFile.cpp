#include "ReportDefinitionFile.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "CompoundFile.h"
#include "DMKVReport.h"
#include "DataSet.h"
#include "DbCommon.h"
#include "FbLexer.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMessages.h"
#include "MessageSeam.h"
#include "Params.h"
#include "RoleCoverage.h"
#include "SqlText.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <algorithm>
#include <set>

RTL_IMPLEMENT_CLASS(EReportDefinitionError, rtl::Exception)

namespace {

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view LineBreakText = "#13#10";
// More filter lines than a report can use: the file is damaged.
constexpr size_t MaxFilterLines = 4096;

const char* const VersionStream = "Version";
const char* const SqlStream = "SQL";
const char* const ReportStream = "Report";
const char* const DescriptionStream = "Description_sql";
const char* const ImageStream = "Description_img";
const char* const FiltersStream = "Filters";
const char* const SelectionPrefix = "flt_sel_";
const char* const ViewPrefix = "flt_qry_";

std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To)
{
    std::string result;
    result.reserve(Text.size());
    for (size_t at = 0;;) {
        const size_t found = Text.find(From, at);
        if (found == std::string_view::npos) {
            result.append(Text.substr(at));
            return result;
        }
        result.append(Text.substr(at, found - at)).append(To);
        at = found + From.size();
    }
}

bool ContainsName(std::string_view List, std::string_view Name)
{
    for (size_t at = 0; at <= List.size();) {
        size_t end = List.find(',', at);
        if (end == std::string_view::npos)
            end = List.size();
        if (rtl::SameText(rtl::Trim(List.substr(at, end - at)), Name))
            return true;
        at = end + 1;
    }
    return false;
}

[[noreturn]] void Damaged(const std::string& What) { throw EReportDefinitionError(What); }

void Note(rtl::TStrings* Messages, const std::string& Line)
{
    if (Messages)
        Messages->Add(Line);
}

void NoteLines(rtl::TStrings* Messages, const std::vector<std::string>& Lines)
{
    for (const std::string& line : Lines)
        Note(Messages, line);
}

}  // namespace

// ---------------------------------------------------------------- text streams and row texts

std::vector<std::string> SplitTextLines(std::string_view Text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < Text.size()) {
        const size_t end = Text.find(CrLf, at);
        if (end == std::string_view::npos) {
            lines.emplace_back(Text.substr(at));
            break;
        }
        lines.emplace_back(Text.substr(at, end - at));
        at = end + CrLf.size();
    }
    return lines;
}

std::string JoinTextLines(const std::vector<std::string>& Lines)
{
    std::string text;
    for (const std::string& line : Lines)
        text.append(line).append(CrLf);
    return text;
}

std::string EscapeLineBreaks(std::string_view Value) { return ReplaceAll(Value, CrLf, LineBreakText); }
std::string UnescapeLineBreaks(std::string_view Value) { return ReplaceAll(Value, LineBreakText, CrLf); }

const std::string* TRowText::Value(std::string_view Name) const
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (rtl::SameText(Names[i], Name))
            return &Values[i];
    return nullptr;
}

TRowText RowTextOf(const db::TDataSet& DataSet, std::string_view Excluded)
{
    TRowText row;
    for (int32_t i = 0; i < DataSet.FieldCount(); ++i) {
        const db::TField* field = DataSet.Fields()->Fields(i);
        const std::string& name = field->FieldName();
        if (field->IsNull() || ContainsName(Excluded, name) || rtl::SameText(name, "WFD_DATE_INSERTED") ||
            rtl::SameText(name, "WFD_DATE_MODIFIED"))
            continue;
        row.Names.push_back(name);
        row.Values.push_back(field->AsString());
    }
    return row;
}

std::vector<std::string> RowTextLines(const TRowText& Row)
{
    std::string names;
    for (const std::string& name : Row.Names)
        names += (names.empty() ? "" : ", ") + name;
    std::vector<std::string> lines{names};
    for (const std::string& value : Row.Values)
        lines.push_back(EscapeLineBreaks(value));
    return lines;
}

TRowText ParseRowText(const std::vector<std::string>& Lines, size_t First)
{
    TRowText row;
    if (First >= Lines.size() || Lines[First].empty())
        return row;
    const std::string& names = Lines[First];
    for (size_t at = 0; at <= names.size();) {
        size_t end = names.find(',', at);
        if (end == std::string::npos)
            end = names.size();
        std::string name = rtl::Trim(std::string_view(names).substr(at, end - at));
        const bool last = end == names.size();
        if (name.empty() && !(last && !row.Names.empty()))  // a trailing comma is let pass
            Damaged("A row text names an empty field");
        if (!name.empty())
            row.Names.push_back(std::move(name));
        at = end + 1;
    }
    if (Lines.size() - First - 1 < row.Names.size())
        Damaged("A row text has fewer values than names");
    for (size_t i = 0; i < row.Names.size(); ++i)
        row.Values.push_back(UnescapeLineBreaks(Lines[First + 1 + i]));
    return row;
}

std::string FilterName(const std::string& Line)
{
    const size_t equals = Line.find('=');
    return equals == std::string::npos ? std::string() : Line.substr(0, equals);
}

// ---------------------------------------------------------------- the file's content

std::string TReportDefinition::ReportName() const
{
    if (HasKindLines())
        return Description;
    const std::string* value = Catalogue.Value("WFD_DESCRIPTION");
    return value ? *value : std::string();
}

int32_t TReportDefinition::ReportKind() const
{
    if (HasKindLines())
        return Kind;
    const std::string* value = Catalogue.Value("WFD_KIND");
    int32_t kind = 0;
    return value && rtl::TryStrToInt(rtl::Trim(*value), kind) ? kind : 0;
}

namespace {

// ParseRowText of the lines of the file's stream Stream; an error names the stream.
TRowText StreamRowText(const std::string& Stream, const std::vector<std::string>& Lines, size_t First = 0)
{
    try {
        return ParseRowText(Lines, First);
    } catch (const EReportDefinitionError& E) {
        throw EReportDefinitionError("The stream \"" + Stream + "\": " + E.Message());
    }
}

}  // namespace

TReportDefinition ReadReportDefinition(const TCompoundFile& File)
{
    TReportDefinition definition;
    if (const std::string* version = File.Stream(VersionStream))
        definition.Version = rtl::Trim(*version);
    const std::string* sql = File.Stream(SqlStream);
    if (!sql)
        Damaged(std::string("The file has no stream \"") + SqlStream + "\": it holds no report");
    const std::vector<std::string> lines = SplitTextLines(*sql);
    size_t first = 0;
    if (definition.HasKindLines()) {
        if (lines.size() < 2 || !rtl::TryStrToInt(rtl::Trim(lines[0]), definition.Kind))
            Damaged(std::string("The stream \"") + SqlStream + "\" names no report group");
        definition.Description = UnescapeLineBreaks(lines[1]);
        first = 2;
    }
    if (definition.HasTabLine()) {
        if (lines.size() <= first)
            Damaged(std::string("The stream \"") + SqlStream + "\" names no tab");
        definition.TabCaption = UnescapeLineBreaks(lines[first++]);
    }
    definition.Catalogue = StreamRowText(SqlStream, lines, first);
    if (const std::string* report = File.Stream(ReportStream))
        definition.Report = *report;
    if (const std::string* group = File.Stream(DescriptionStream))
        definition.ReportGroup = StreamRowText(DescriptionStream, SplitTextLines(*group));
    if (const std::string* image = File.Stream(ImageStream))
        definition.ReportGroupImage = *image;
    if (const std::string* filters = File.Stream(FiltersStream)) {
        definition.FilterLines = SplitTextLines(*filters);
        if (definition.FilterLines->size() > MaxFilterLines)
            Damaged(std::string("The stream \"") + FiltersStream + "\" holds more than " +
                    std::to_string(MaxFilterLines) + " filters");
        std::set<std::string> seen;
        for (const std::string& line : *definition.FilterLines) {
            const std::string name = FilterName(line);
            if (name.empty() || !seen.insert(rtl::UpperCase(name)).second)
                continue;
            TReportFilter filter{name, std::nullopt, std::nullopt};
            if (const std::string* selection = File.Stream(SelectionPrefix + name))
                filter.Selection = StreamRowText(SelectionPrefix + name, SplitTextLines(*selection));
            if (const std::string* view = File.Stream(ViewPrefix + name))
                filter.View = *view;
            if (filter.Selection || filter.View)
                definition.Filters.push_back(std::move(filter));
        }
    }
    return definition;
}

TCompoundFile WriteReportDefinition(const TReportDefinition& Definition, std::vector<std::string>* Refused)
{
    TCompoundFile file;
    auto put = [&](const std::string& Name, std::string Bytes) {
        if (!file.SetStream(Name, std::move(Bytes)) && Refused)
            Refused->push_back(Name);
    };
    if (Definition.Version)
        put(VersionStream, JoinTextLines({*Definition.Version}));
    std::vector<std::string> sql;
    if (Definition.HasKindLines()) {
        sql.push_back(rtl::IntToStr(Definition.Kind));
        sql.push_back(EscapeLineBreaks(Definition.Description));
    }
    if (Definition.HasTabLine())
        sql.push_back(EscapeLineBreaks(Definition.TabCaption));
    for (std::string& line : RowTextLines(Definition.Catalogue))
        sql.push_back(std::move(line));
    put(SqlStream, JoinTextLines(sql));
    if (Definition.Report)
        put(ReportStream, *Definition.Report);
    if (Definition.ReportGroup)
        put(DescriptionStream, Definition.ReportGroup->Empty() ? std::string()
                                                               : JoinTextLines(RowTextLines(*Definition.ReportGroup)));
    if (Definition.ReportGroupImage)
        put(ImageStream, *Definition.ReportGroupImage);
    if (Definition.FilterLines)
        put(FiltersStream, JoinTextLines(*Definition.FilterLines));
    for (const TReportFilter& filter : Definition.Filters) {
        if (filter.Selection)
            put(SelectionPrefix + filter.Name,
                filter.Selection->Empty() ? std::string() : JoinTextLines(RowTextLines(*filter.Selection)));
        if (filter.View)
            put(ViewPrefix + filter.Name, *filter.View);
    }
    return file;
}

// ---------------------------------------------------------------- the database side

namespace {

TUniKvConnection* Connection()
{
    TUniKvConnection* connection = FindKvConnection(DefaultDatabaseName);
    if (!connection)
        throw rtl::Exception("No database is registered as " + DefaultDatabaseName);
    return connection;
}

// A query on the library's database with its parameters set as texts (a
// missing value binds NULL).
class TSql {
public:
    explicit TSql(const std::string& Text) : FQuery(AlgCreateQuery(DefaultDatabaseName))
    {
        FQuery->SQL()->SetText(Text);
    }
    TSql& Text(const char* Name, const std::string* Value)
    {
        db::TParam* param = FQuery->ParamByName(Name);
        if (Value) {
            param->SetAsString(*Value);
        } else {
            param->SetDataType(db::TFieldType::ftString);
            param->Clear();
        }
        return *this;
    }
    TSql& Text(const char* Name, const std::string& Value) { return Text(Name, &Value); }
    TSql& Integer(const char* Name, int32_t Value)
    {
        FQuery->ParamByName(Name)->SetAsInteger(Value);
        return *this;
    }
    TUniKvQuery* Open()
    {
        FQuery->Open();
        return FQuery.Get();
    }
    // The first column of the first row as text; none without a row or for NULL.
    std::optional<std::string> First()
    {
        Open();
        if (FQuery->Eof() || FQuery->Fields()->Fields(0)->IsNull())
            return std::nullopt;
        return FQuery->Fields()->Fields(0)->AsString();
    }
    int64_t Count() { return Open()->Fields()->Fields(0)->AsLargeInt(); }
    void Exec() { FQuery->ExecSQL(); }
    TUniKvQuery* Query() const { return FQuery.Get(); }

private:
    rtl::Owned<TUniKvQuery> FQuery;
};

// ---- export

std::string TabCaptionOf(const db::TField* Group)
{
    if (Group->IsNull())
        return std::string();
    return TSql("SELECT DS_DESCRIPTION FROM TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB' and DS_VALUE = :GRP")
        .Integer("GRP", Group->AsInteger())
        .First()
        .value_or(std::string());
}

// "CREATE VIEW <table>(<columns>) AS <source>" of the view Table.
std::string ViewStatement(const std::string& Table)
{
    TSql columns("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T "
                 "order by RDB$FIELD_POSITION");
    std::string names;
    for (TUniKvQuery* q = columns.Text("T", Table).Open(); !q->Eof(); q->Next())
        names += (names.empty() ? "" : ",") + rtl::Trim(q->Fields()->Fields(0)->AsString());
    TSql sources("select rdb$VIEW_SOURCE as srcddl from rdb$relations r where not (r.rdb$view_source is null) "
                 "and (r.rdb$relation_name = :T)");
    std::string source;
    for (TUniKvQuery* q = sources.Text("T", Table).Open(); !q->Eof(); q->Next())
        source += q->Fields()->Fields(0)->AsString();
    return "CREATE VIEW " + Table + "(" + names + ") AS " + source;
}

// ---- import

// The columns of a table and whether each holds a blob, by upper-cased name.
std::map<std::string, std::pair<std::string, bool>> ColumnsOf(const std::string& Table)
{
    std::map<std::string, std::pair<std::string, bool>> columns;
    TSql sql("select rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS rf "
             "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = :T");
    for (TUniKvQuery* q = sql.Text("T", Table).Open(); !q->Eof(); q->Next()) {
        const std::string name = rtl::Trim(q->Fields()->Fields(0)->AsString());
        columns[rtl::UpperCase(name)] = {name, q->Fields()->Fields(1)->AsInteger() == 261};
    }
    return columns;
}

// One row to insert: the key, the columns of the file that the table has
// (others dropped), and values that the import sets itself.
class TRowInsert {
public:
    TRowInsert(const std::string& Table, const std::string& KeyColumn, int64_t Key)
        : FTable(Table), FColumns(ColumnsOf(Table))
    {
        Set(KeyColumn, rtl::IntToStr(Key));
    }
    // The file's fields, without the key, the catalogue's dates and Excluded.
    void TakeRow(const TRowText& Row, std::string_view Excluded)
    {
        for (size_t i = 0; i < Row.Names.size(); ++i)
            if (!ContainsName(Excluded, Row.Names[i]) && !rtl::SameText(Row.Names[i], "WFD_DATE_INSERTED") &&
                !rtl::SameText(Row.Names[i], "WFD_DATE_MODIFIED") && !Has(Row.Names[i]))
                Set(Row.Names[i], Row.Values[i]);
    }
    bool Has(const std::string& Name) const
    {
        for (const auto& value : FValues)
            if (rtl::SameText(value.first, Name))
                return true;
        return false;
    }
    // Sets Column (a column of the table, else nothing) to Value.
    void Set(const std::string& Column, const std::string& Value)
    {
        const auto column = FColumns.find(rtl::UpperCase(Column));
        if (column == FColumns.end())
            return;
        for (auto& value : FValues)
            if (value.first == column->second.first) {
                value.second = Value;
                return;
            }
        AlgCheckColumnName(column->second.first);
        FValues.emplace_back(column->second.first, Value);
    }
    void Execute()
    {
        std::string names, params;
        for (const auto& value : FValues) {
            names += (names.empty() ? "" : ", ") + value.first;
            params += (params.empty() ? ":" : ", :") + value.first;
        }
        TSql sql("INSERT INTO " + FTable + " (" + names + ")\r\n VALUES (" + params + ")");
        for (const auto& [name, value] : FValues) {
            db::TParam* param = sql.Query()->ParamByName(name);
            if (FColumns.at(rtl::UpperCase(name)).second)
                param->SetAsBlob(value);
            else
                param->SetAsString(value);
        }
        sql.Exec();
    }

private:
    std::string FTable;
    std::map<std::string, std::pair<std::string, bool>> FColumns;
    std::vector<std::pair<std::string, std::string>> FValues;
};

// The tab captioned Caption; made when there is none.
int32_t FindOrMakeTab(const std::string& Caption)
{
    const std::optional<std::string> found =
        TSql("SELECT DS_VALUE FROM TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB' and DS_DESCRIPTION = :CAPTION "
             "order by DS_VALUE")
            .Text("CAPTION", Caption)
            .First();
    int32_t tab = 0;
    if (found && rtl::TryStrToInt(rtl::Trim(*found), tab))
        return tab;
    tab = static_cast<int32_t>(
        TSql("select coalesce(max(cast(DS_VALUE as integer)), 0) + 1 from TBL_DESCRIPTIONS where DS_GROUP = 'RPTAB'")
            .Count());
    TSql("insert into TBL_DESCRIPTIONS (DS_ID, DS_GROUP, DS_VALUE, DS_DESCRIPTION) "
         "values (gen_id(GN_DESCRIPTOINS, 1), 'RPTAB', :VAL, :CAPTION)")
        .Integer("VAL", tab)
        .Text("CAPTION", Caption)
        .Exec();
    return tab;
}

// Whether a selection's table is a view of its own ("VW_...", in any case).
bool IsViewTable(const std::string& Table) { return rtl::UpperCase(rtl::Trim(Table)).rfind("VW_", 0) == 0; }

// Where the query of Tokens starts when they are exactly "CREATE VIEW <Table>
// [(<columns>)] AS SELECT ..." (or "AS WITH ... SELECT ...") as one
// statement, Table being a view table ("VW_..."); 0 when they are not.
size_t OwnViewQuery(const std::vector<db::TFbToken>& Tokens, const std::string& Table)
{
    if (Table.size() <= 3 || !db::IsSqlIdentifier(Table) || !IsViewTable(Table))
        return 0;
    using TKind = db::TFbToken::TKind;
    size_t at = 0;
    const auto next = [&](TKind Kind, const std::string& Text = std::string()) {
        if (at >= Tokens.size() || Tokens[at].Kind != Kind || (!Text.empty() && Tokens[at].Text != Text))
            return false;
        ++at;
        return true;
    };
    if (!next(TKind::Name, "CREATE") || !next(TKind::Name, "VIEW") || !next(TKind::Name, rtl::UpperCase(Table)))
        return 0;
    if (next(TKind::Symbol, "(")) {
        do {
            if (!next(TKind::Name))
                return 0;
        } while (next(TKind::Symbol, ","));
        if (!next(TKind::Symbol, ")"))
            return 0;
    }
    if (!next(TKind::Name, "AS"))
        return 0;
    const size_t query = at;
    if (!next(TKind::Name, "SELECT") && !next(TKind::Name, "WITH"))
        return 0;
    // One statement: a ";" only as its very last token.
    for (; at < Tokens.size(); ++at)
        if (Tokens[at].Kind == TKind::Symbol && Tokens[at].Text == ";" && at + 1 < Tokens.size())
            return 0;
    return query;
}

}  // namespace

// Whether Statement is exactly "CREATE VIEW <Table> [(<columns>)] AS SELECT
// ..." (or "AS WITH ...") as one statement, Table being a view table
// ("VW_..."), read as the server reads it.
bool IsOwnViewStatement(std::string_view Statement, const std::string& Table)
{
    return OwnViewQuery(db::ReadFbStatement(Statement).Tokens, Table) != 0;
}

TReportDefinition ExportedDefinition(int32_t ReportId, rtl::TStrings* Messages)
{
    TReportDefinition definition;
    definition.Version = "2.0";
    TSql report("select * from TBL_WORKFLOW_DESC where WFD_ID = :ID");
    TUniKvQuery* row = report.Integer("ID", ReportId).Open();
    if (row->Eof())
        throw rtl::Exception("There is no report with id " + rtl::IntToStr(ReportId));
    definition.Catalogue = RowTextOf(*row, "WFD_REPORT,WFD_ID");
    NoteLines(Messages, RowTextLines(definition.Catalogue));
    definition.Kind = row->FieldByName("WFD_KIND")->IsNull() ? 0 : row->FieldByName("WFD_KIND")->AsInteger();
    definition.Description = row->FieldByName("WFD_DESCRIPTION")->AsString();
    definition.TabCaption = TabCaptionOf(row->FieldByName("WFD_GROUP"));
    Note(Messages, "SQL Saved");
    definition.Report = row->FieldByName("WFD_REPORT")->AsString();
    Note(Messages, "Report definition saved");

    TSql group("select * from TBL_DESCRIPTIONS where DS_GROUP = 'RPGRP' and DS_VALUE = :KIND order by DS_ID");
    TUniKvQuery* description = group.Integer("KIND", definition.Kind).Open();
    definition.ReportGroup = description->Eof() ? TRowText{} : RowTextOf(*description, "DS_ID,DS_IMAGE");
    NoteLines(Messages, RowTextLines(*definition.ReportGroup));
    Note(Messages, "Description SQL Saved");
    definition.ReportGroupImage = description->Eof() ? std::string() : description->FieldByName("DS_IMAGE")->AsString();
    Note(Messages, "Image from report definition saved");
    Note(Messages, "Report description saved");

    definition.FilterLines = SplitTextLines(UnescapeLineBreaks(row->FieldByName("WFD_FILTER")->AsString()));
    Note(Messages, "Filters saved");
    std::set<std::string> seen;
    for (const std::string& line : *definition.FilterLines) {
        const std::string name = FilterName(line);
        if (name.empty() || !seen.insert(rtl::UpperCase(name)).second)
            continue;
        TSql selection("select * from tbl_selections where SEL_REFERENCE = :REF");
        TUniKvQuery* found = selection.Text("REF", name).Open();
        if (found->Eof())
            continue;
        TReportFilter filter{name, RowTextOf(*found, "SEL_ID"), std::nullopt};
        Note(Messages, "Filter_sel " + std::string(SelectionPrefix) + name + " saved");
        const std::string table = rtl::Trim(found->FieldByName("SEL_TABLE")->AsString());
        if (IsViewTable(table)) {
            filter.View = ViewStatement(rtl::UpperCase(table));
            Note(Messages, "Filter_qry " + std::string(ViewPrefix) + name + " saved");
        }
        definition.Filters.push_back(std::move(filter));
    }
    return definition;
}

void ExportReportDefinition(const std::string& FileName, int32_t ReportId, rtl::TStrings* Messages)
{
    rtl::Owned<rtl::TStringList> lines(new rtl::TStringList());
    lines->Add("Start exporting report to file...");
    const TReportDefinition definition = ExportedDefinition(ReportId, lines.Get());
    std::vector<std::string> refused;
    const TCompoundFile file = WriteReportDefinition(definition, &refused);
    for (const std::string& name : refused)
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning, "Failed opening stream " + name);
    try {
        file.SaveToFile(FileName);
    } catch (const ECompoundFileError&) {
        Note(Messages, "Export file cannot be created!");
        return;
    }
    lines->Add("Export finished.");
    if (Messages)
        Messages->AddStrings(lines.Get());
}

namespace {

// Inserts Row with Column set to the bytes of the file's stream Stream (an
// empty stream leaves the column NULL, as the export writes a NULL one);
// without that stream the row goes in without them, the lack is noted and the
// answer is false (the import stops there).
bool InsertWithStream(TRowInsert& Row, const char* Column, const std::optional<std::string>& Bytes,
                      const char* Stream, rtl::TStrings* Messages)
{
    if (Bytes && !Bytes->empty())
        Row.Set(Column, *Bytes);
    Row.Execute();
    if (!Bytes)
        Note(Messages, std::string("The stream \"") + Stream + "\" was not opened");
    return Bytes.has_value();
}

// What the clerk is told when the view View that the selection Filter of the
// report Report needs is not there and the statement that makes it failed
// with Error: why, and who may import the report when the login's account
// may not make views.
std::string ViewRefusal(const std::string& Report, const std::string& Filter, const std::string& View,
                        const db::EDatabaseError& Error)
{
    const auto* engine = dynamic_cast<const db::EFbError*>(&Error);
    if (engine && engine->LacksRight()) {
        std::string login = Connection()->Username();
        const std::string whom = SchemaChangersText(DefaultDatabaseName, login);
        return rtl::Format(TranslateText("Het rapport \"%s\" is niet geïmporteerd: de selectie \"%s\" heeft de view %s "
                                         "nodig, die niet in de database staat, en de aanlogcode %s heeft niet de "
                                         "rechten om een view aan te maken. Laat %s het rapport importeren."),
                           {Report, Filter, View, login, whom});
    }
    return rtl::Format(TranslateText("Het rapport \"%s\" is niet geïmporteerd: de selectie \"%s\" heeft de view %s "
                                     "nodig, die niet in de database staat, en de database weigert de view aan te "
                                     "maken: %s"),
                       {Report, Filter, View, Error.Message()});
}

// What the clerk is told when the selection Filter of the report Report, which
// the import writes, reads the view View that is not in the database and that
// the file does not make.
std::string MissingViewRefusal(const std::string& Report, const std::string& Filter, const std::string& View)
{
    return rtl::Format(TranslateText("Het rapport \"%s\" is niet geïmporteerd: de selectie \"%s\" heeft de view %s "
                                     "nodig, die niet in de database staat, en het bestand bevat geen opdracht die "
                                     "alleen die view aanmaakt."),
                       {Report, Filter, View});
}

// What the clerk is told when the view View that the selection Filter of the
// report Report needs reads Outside, which is not the administration's.
std::string OutsideRefusal(const std::string& Report, const std::string& Filter, const std::string& View,
                           const std::vector<RoleCoverage::TRead>& Outside)
{
    return rtl::Format(TranslateText("Het rapport \"%s\" is niet geïmporteerd: de view %s van de selectie \"%s\" leest "
                                     "buiten de administratie: %s. Via de view zou iedere gebruiker van de "
                                     "administratie dat kunnen lezen."),
                       {Report, View, Filter, RoleCoverage::ReadsText(Outside)});
}

// The longest view statement an import reads: far more than a selection's
// view needs; each name in it is looked up in the catalogue.
constexpr size_t MaxViewStatementLength = 65536;

// What the clerk is told when the file's statement that makes the view View of
// the selection Filter of the report Report cannot be read whole (Why), so
// that what the view would read cannot be judged.
std::string UnreadableRefusal(const std::string& Report, const std::string& Filter, const std::string& View,
                              db::TFbUnreadable Why)
{
    const char* why = "";
    switch (Why) {
    case db::TFbUnreadable::None:
        break;
    case db::TFbUnreadable::OpenText:
        why = "een tekst tussen aanhalingstekens sluit niet";
        break;
    case db::TFbUnreadable::OpenComment:
        why = "een commentaar (/* ...) sluit niet";
        break;
    case db::TFbUnreadable::OpenAlternativeText:
        why = "een tekst q'...' sluit niet";
        break;
    case db::TFbUnreadable::BlankDelimiter:
        why = "een tekst q'...' heeft witruimte als scheidingsteken";
        break;
    case db::TFbUnreadable::ZeroByte:
        why = "de opdracht bevat een nul-byte";
        break;
    }
    return rtl::Format(TranslateText("Het rapport \"%s\" is niet geïmporteerd: de opdracht in het bestand die de view %s "
                                     "van de selectie \"%s\" maakt, is niet in zijn geheel te lezen (%s), en wat de "
                                     "view zou lezen is daardoor niet te beoordelen."),
                       {Report, View, Filter, TranslateText(why)});
}

// What the clerk is told when the query of the file's statement that makes
// the view View of the selection Filter of the report Report is no query
// whose names can be told apart (its parentheses do not pair).
std::string UnplacedRefusal(const std::string& Report, const std::string& Filter, const std::string& View)
{
    return rtl::Format(TranslateText("Het rapport \"%s\" is niet geïmporteerd: de opdracht in het bestand die de view %s "
                                     "van de selectie \"%s\" maakt, is geen query die te lezen is (de haakjes sluiten "
                                     "niet), en wat de view zou lezen is daardoor niet te beoordelen."),
                       {Report, View, Filter});
}

// The statement of the view of Filter as the server reads it; refuses the
// file when it cannot be read whole.
std::vector<db::TFbToken> ViewStatementTokens(const std::string& Report, const TReportFilter& Filter,
                                              const std::string& View)
{
    if (Filter.View->size() > MaxViewStatementLength)
        throw EReportDefinitionError(rtl::Format(
            TranslateText("Het rapport \"%s\" is niet geïmporteerd: de opdracht in het bestand die de view %s van de "
                          "selectie \"%s\" maakt, is langer dan %d tekens."),
            {Report, View, Filter.Name, static_cast<int32_t>(MaxViewStatementLength)}));
    db::TFbStatement statement = db::ReadFbStatement(*Filter.View);
    if (statement.Unreadable != db::TFbUnreadable::None)
        throw EReportDefinitionError(UnreadableRefusal(Report, Filter.Name, View, statement.Unreadable));
    return std::move(statement.Tokens);
}

// A view that an import made: the filter whose selection reads it, and its name.
struct TMadeView {
    std::string Filter;
    std::string View;
};

// Makes the view that the selection of Filter reads from the file's statement
// when the database lacks it and the statement makes that view and nothing
// else (added to Made). The clerks reach the administration through the role,
// so the view may read only what the role covers already (RoleCoverage): what
// the statement's query reads, read as the server reads it and each name
// where it stands, is judged before it runs, since the engine records what a
// new view reads only when its transaction commits; a statement that cannot
// be read so refuses the file. A view that is there is left as it is.
void MakeSelectionView(TUniKvConnection& Connection, const std::string& Report, const TReportFilter& Filter,
                       rtl::TStrings* Messages, std::vector<TMadeView>& Made)
{
    const auto notOwn = [&] {
        Note(Messages, "View " + Filter.Name + " not created: the file's statement is no view of its selection");
    };
    const std::string* table = Filter.Selection->Value("SEL_TABLE");
    if (!table)
        return notOwn();
    // The statement names the view unquoted: the catalogue spells it upper-cased.
    const std::string view = rtl::UpperCase(rtl::Trim(*table));
    const std::vector<db::TFbToken> tokens = ViewStatementTokens(Report, Filter, view);
    const size_t query = OwnViewQuery(tokens, rtl::Trim(*table));
    if (query == 0)
        return notOwn();
    if (AlgTableExists(view)) {
        Note(Messages, "View " + Filter.Name + " already exists");
        return;
    }
    const std::optional<std::vector<RoleCoverage::TRead>> reads = RoleCoverage::QueryReads(tokens, query);
    if (!reads)
        throw EReportDefinitionError(UnplacedRefusal(Report, Filter.Name, view));
    const std::vector<RoleCoverage::TRead> outside = RoleCoverage::ReadsOutside(*reads);
    if (!outside.empty())
        throw EReportDefinitionError(OutsideRefusal(Report, Filter.Name, view, outside));
    try {
        Connection.ExecuteDirect(*Filter.View);
    } catch (const db::EDatabaseError& E) {
        if (!AlgTableExists(view))
            std::throw_with_nested(EReportDefinitionError(ViewRefusal(Report, Filter.Name, view, E)));
        Note(Messages, "View " + Filter.Name + " already exists");
        return;
    }
    Made.push_back({Filter.Name, view});
    Note(Messages, "View " + Filter.Name + " created");
}

// Gives the administration role the right to read the views Made that an
// import of the report Report committed, in a transaction of its own, each
// only when what its text and Firebird's record of it read is covered by the
// role (RoleCoverage::JudgeRoleViews, the login's rule): the role never holds
// a view that reads more, not even for a moment. The answer says, in Dutch,
// each view that reads more and is left without the role's right.
std::vector<std::string> GiveRoleTheViews(TUniKvConnection& Connection, const std::string& Report,
                                          const std::vector<TMadeView>& Made)
{
    std::vector<std::string> said;
    if (Made.empty())
        return said;
    Connection.StartTransaction();
    try {
        const RoleCoverage::TRoleViews judged = RoleCoverage::JudgeRoleViews();
        for (const TMadeView& made : Made) {
            if (std::find(judged.Covered.begin(), judged.Covered.end(), made.View) != judged.Covered.end()) {
                GrantAdministrationRights(Connection, made.View);
                continue;
            }
            for (const RoleCoverage::TUncoveredView& uncovered : judged.Uncovered) {
                if (uncovered.View != made.View)
                    continue;
                if (uncovered.Unreadable)
                    said.push_back(rtl::Format(
                        TranslateText("Het rapport \"%s\" is geïmporteerd, maar de tekst van de view %s van de "
                                      "selectie \"%s\" is in de database niet in zijn geheel te lezen, en wat de view "
                                      "leest is daardoor niet te beoordelen. De rol KV_ADMINISTRATIE krijgt de view "
                                      "daarom niet: de gebruikers van de administratie kunnen de selectie niet lezen."),
                        {Report, made.View, made.Filter}));
                else
                    said.push_back(rtl::Format(
                        TranslateText("Het rapport \"%s\" is geïmporteerd, maar de view %s van de selectie \"%s\" "
                                      "leest volgens de database buiten de administratie: %s. De rol KV_ADMINISTRATIE "
                                      "krijgt de view daarom niet: de gebruikers van de administratie kunnen de "
                                      "selectie niet lezen."),
                        {Report, made.View, made.Filter, RoleCoverage::ReadsText(uncovered.Outside)}));
            }
        }
        Connection.Commit();
    } catch (...) {
        try {
            Connection.Rollback();
        } catch (...) {
        }
        throw;
    }
    return said;
}

// The table (or view) that the selection Name that is there reads.
std::string ExistingSelectionTable(const std::string& Name)
{
    TSql selection("select first 1 SEL_TABLE from tbl_selections where SEL_REFERENCE = :REF order by SEL_ID");
    TUniKvQuery* found = selection.Text("REF", Name).Open();
    return found->Eof() ? std::string() : found->Fields()->Fields(0)->AsString();
}

void RunImport(const TReportDefinition& Definition, rtl::TStrings* Messages, int32_t ReportOrder, bool Overwrite,
               const std::string& NewName, std::vector<TMadeView>& Made)
{
    TUniKvConnection* connection = Connection();
    int64_t newId = connection->GenId("GN_WORKFLOW_DESC", 1);
    const std::string name = NewName.empty() ? Definition.ReportName() : NewName;
    const int32_t kind = Definition.ReportKind();
    if (Overwrite && ReportExists(name, kind)) {
        newId = TSql("select max(WFD_ID) from tbl_workflow_desc where WFD_DESCRIPTION = :NAME and WFD_KIND = :GRP")
                    .Text("NAME", name)
                    .Integer("GRP", kind)
                    .Count();
        TSql("delete from tbl_workflow_desc where WFD_DESCRIPTION = :NAME and WFD_KIND = :GRP")
            .Text("NAME", name)
            .Integer("GRP", kind)
            .Exec();
    }
    // A file without a tab (or one without a tab line) lists the report on
    // the default tab.
    const int32_t tab =
        Definition.HasTabLine() && !Definition.TabCaption.empty() ? FindOrMakeTab(Definition.TabCaption) : 0;

    TRowInsert report("TBL_WORKFLOW_DESC", "WFD_ID", newId);
    report.TakeRow(Definition.Catalogue, "WFD_ID,WFD_REPORT");
    if (report.Has("WFD_GROUP"))
        report.Set("WFD_GROUP", rtl::IntToStr(tab));
    if (!name.empty())
        report.Set("WFD_DESCRIPTION", name);
    if (ReportOrder != -1)
        report.Set("WFD_REPORTORDER", rtl::IntToStr(ReportOrder));
    if (!InsertWithStream(report, "WFD_REPORT", Definition.Report, ReportStream, Messages))
        return;
    Note(Messages, "tbl_workflow_desc imported");

    if (Definition.ReportGroup && !Definition.ReportGroup->Empty()) {
        const TRowText& group = *Definition.ReportGroup;
        const std::string* groupName = group.Value("DS_GROUP");
        const std::string* groupValue = group.Value("DS_VALUE");
        const int64_t existing =
            TSql("SELECT count(*) from tbl_descriptions where ds_group=:ds_group and ds_value=:ds_value")
                .Text("ds_group", groupName)
                .Text("ds_value", groupValue)
                .Count();
        if (existing > 0) {
            Note(Messages, "tbl_description was not updated because there already exists a record with values:");
            Note(Messages, "DS_GROUP=" + (groupName ? *groupName : std::string()) +
                               " and DS_VALUE=" + (groupValue ? *groupValue : std::string()));
        } else {
            TRowInsert description("TBL_DESCRIPTIONS", "DS_ID", connection->GenId("GN_DESCRIPTOINS", 1));
            description.TakeRow(group, "DS_ID,DS_IMAGE");
            if (!InsertWithStream(description, "DS_IMAGE", Definition.ReportGroupImage, ImageStream, Messages))
                return;
            Note(Messages, "tbl_description imported");
        }
    }

    // The selections written that read a view ("VW_..."): filter and view.
    std::vector<std::pair<std::string, std::string>> needed;
    for (const TReportFilter& filter : Definition.Filters) {
        if (!filter.Selection)
            continue;
        if (TSql("select count(*) from tbl_selections where SEL_REFERENCE = :REF").Text("REF", filter.Name).Count() > 0) {
            Note(Messages, "Filter " + filter.Name + " exists");
            // The selection that is there is the one the report reads: the
            // file's view is made only when that selection reads it.
            const std::string there = ExistingSelectionTable(filter.Name);
            const std::string* table = filter.Selection->Value("SEL_TABLE");
            if (filter.View && (!table || rtl::UpperCase(rtl::Trim(*table)) != rtl::UpperCase(rtl::Trim(there)))) {
                Note(Messages, "View " + filter.Name + " not created: the selection " + filter.Name +
                                   " that is there reads " + (rtl::Trim(there).empty() ? "no table" : rtl::Trim(there)) +
                                   ", not the file's view");
                continue;
            }
        } else if (!filter.Selection->Empty()) {
            TRowInsert selection("TBL_SELECTIONS", "SEL_ID", connection->GenId("GN_SELECTIONS", 1));
            selection.TakeRow(*filter.Selection, "SEL_ID");
            selection.Execute();
            Note(Messages, "tbl_selections " + filter.Name + " updated");
            if (const std::string* table = filter.Selection->Value("SEL_TABLE"); table && IsViewTable(*table))
                needed.emplace_back(filter.Name, rtl::UpperCase(rtl::Trim(*table)));
        }
        if (filter.View)
            MakeSelectionView(*connection, name, filter, Messages, Made);
    }
    // A selection over a view that is not there lists nothing: the import
    // that wrote it stands only with its view.
    for (const auto& [filter, view] : needed)
        if (!AlgTableExists(view))
            throw EReportDefinitionError(MissingViewRefusal(name, filter, view));
}

}  // namespace

namespace {

// The import of ImportReportDefinition; the answer says each view that it
// made and that reads more than the role covers by what Firebird records
// (left without the role's right).
std::vector<std::string> Import(const TReportDefinition& Definition, rtl::TStrings* Messages, int32_t ReportOrder,
                                bool Overwrite, const std::string& NewName)
{
    TUniKvConnection* connection = Connection();
    std::vector<TMadeView> made;
    // In the caller's transaction the views wait for it to commit: the
    // login's role correction, after the update steps, gives the role the
    // covered ones.
    if (connection->InTransaction()) {
        RunImport(Definition, Messages, ReportOrder, Overwrite, NewName, made);
        return {};
    }
    connection->StartTransaction();
    try {
        RunImport(Definition, Messages, ReportOrder, Overwrite, NewName, made);
    } catch (...) {
        try {
            connection->Rollback();
        } catch (...) {
        }
        Note(Messages, "Import undone: nothing of the file was written");
        throw;
    }
    connection->Commit();
    const std::vector<std::string> said =
        GiveRoleTheViews(*connection, NewName.empty() ? Definition.ReportName() : NewName, made);
    NoteLines(Messages, said);
    return said;
}

}  // namespace

void ImportReportDefinition(const TReportDefinition& Definition, rtl::TStrings* Messages, int32_t ReportOrder,
                            bool Overwrite, const std::string& NewName)
{
    Import(Definition, Messages, ReportOrder, Overwrite, NewName);
}

namespace {

// The one gate of a refused report definition file, on every road (the
// wizard, an update step at login): the report log gets a line that names the
// file and says Why, and the caller an EReportDefinitionError that says Told.
[[noreturn]] void RefuseFile(const std::string& FileName, const std::string& Why, const std::string& Told)
{
    AppendReportLog(ReportSettings().LogFileName,
                    "Report definition file " + ReportLogQuoted(FileName, 200) + " refused: " + Why);
    throw EReportDefinitionError(Told);
}

// What a file of an update must carry besides what every file does: the
// report's definition and its report group; nil when it has them all.
const char* MissingForUpdate(const TReportDefinition& Definition)
{
    if (!Definition.Report || Definition.Report->empty())
        return ReportStream;
    if (!Definition.ReportGroup || Definition.ReportGroup->Empty())
        return DescriptionStream;
    if (!Definition.ReportGroupImage)
        return ImageStream;
    return nullptr;
}

// The definition in the file FileName (with Complete, one that carries what
// an update's file must), or the refusal that says why there is none: the
// file, and what is wrong (the stream, when one is).
TReportDefinition ReadDefinitionOrSayWhy(const std::string& FileName, bool Complete = false)
{
    try {
        TReportDefinition definition = ReadReportDefinition(TCompoundFile::LoadFromFile(FileName));
        if (const char* missing = Complete ? MissingForUpdate(definition) : nullptr)
            Damaged(std::string("The file has no stream \"") + missing + "\"");
        return definition;
    } catch (const rtl::Exception& E) {
        RefuseFile(FileName, E.Message(),
                   TranslateText("Het bestand kan niet geopend worden") + " \"" + FileName + "\"! " + E.Message());
    }
}

// Imports Definition, read from the file FileName; a refusal of the import
// (a view it needs and cannot make) goes through the gate, with the
// database's words in the log.
void ImportFromFile(const std::string& FileName, const TReportDefinition& Definition, rtl::TStrings* Messages,
                    int32_t ReportOrder, bool Overwrite, const std::string& NewName)
{
    try {
        for (const std::string& line : Import(Definition, Messages, ReportOrder, Overwrite, NewName))
            AppendReportLog(ReportSettings().LogFileName,
                            "Report definition file " + ReportLogQuoted(FileName, 200) + " imported: " + line);
    } catch (const EReportDefinitionError& E) {
        std::string why = E.Message();
        try {
            std::rethrow_if_nested(E);
        } catch (const std::exception& Cause) {
            why += " (" + std::string(Cause.what()) + ")";
        }
        RefuseFile(FileName, why, E.Message());
    }
}

}  // namespace

TReportDefinition ReadReportDefinitionFile(const std::string& FileName) { return ReadDefinitionOrSayWhy(FileName); }

void ImportReportDefinition(const std::string& FileName, rtl::TStrings* Messages, int32_t ReportOrder,
                            bool Overwrite, const std::string& NewName)
{
    ImportFromFile(FileName, ReadDefinitionOrSayWhy(FileName), Messages, ReportOrder, Overwrite, NewName);
}

void ImportCompleteReportDefinition(const std::string& FileName, int32_t ReportOrder)
{
    ImportFromFile(FileName, ReadDefinitionOrSayWhy(FileName, true), nullptr, ReportOrder, true, std::string());
}

bool ReadReportNameAndKind(const std::string& FileName, std::string& Name, std::string& Kind, std::string* Why)
{
    try {
        // Asked as the name is typed: the reason is the caller's to show, not
        // a line of the report log for every name tried.
        const TReportDefinition definition = ReadReportDefinition(TCompoundFile::LoadFromFile(FileName));
        Name = definition.ReportName();
        Kind = rtl::IntToStr(definition.ReportKind());
        if (Why)
            Why->clear();
        return true;
    } catch (const rtl::Exception& E) {
        Name.clear();
        Kind.clear();
        if (Why)
            *Why = E.Message();
        return false;
    }
}

bool ReportExists(const std::string& Name, int32_t Kind)
{
    return TSql("select count(*) from tbl_workflow_desc where WFD_DESCRIPTION = :ReportName  and WFD_KIND = :Group")
               .Text("ReportName", Name)
               .Integer("Group", Kind)
               .Count() > 0;
}
