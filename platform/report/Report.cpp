/*
 * Loads a report definition into a component, lays it out into prepared pages, and exports those
 * pages as PDF. LoadFromText builds a new definition, its variables, a dataset list and the
 * declared components, and replaces the current state only when every step succeeds. PrepareReport
 * binds the datasets to read-only transactions and runs TReportLayout once, or twice when
 * TOTALPAGES# is used, so that the second run knows the page count. Both runs share a
 * TPreparation: the answers of functions with an effect are remembered by place and call site, and
 * the rows the first run read are kept for the second. During layout, TReportLayout is the scope
 * through which expressions reach dataset fields, variables, page and line counters, and
 * registered functions.
 */
#include "Report.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "FbDataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "ReportRender.h"
#include "ReportSql.h"
#include "ReportText.h"
#include "Streams.h"
#include "StringList.h"
#include "SysUtils.h"
#include "kelLog.h"
#include "kelMessage.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <unordered_map>

namespace report {

// A query of the definition. It can open on rows read at an earlier opening
// (kept by the first pass of a preparation) rather than run its statement.
class TReportQuery : public db::TFbQuery {
    RTL_DECLARE_CLASS(TReportQuery)
public:
    // Holds enough of one field definition to rebuild it in InternalInitFieldDefs without asking
    // the server.
    struct TColumn {
        std::string Name;
        db::TFieldType Type = db::TFieldType::ftUnknown;
        int32_t Size = 0;
        bool Required = false;
        int32_t Precision = 0;
        std::string Origin;
    };
    // One opening's result: its columns in field-definition order and its records in load order.
    struct TRows {
        std::vector<TColumn> Columns;
        std::vector<db::TRecordBuffer> Records;
    };

    explicit TReportQuery(rtl::TComponent* AOwner = nullptr) : db::TFbQuery(AOwner) {}

    // Opens on Rows, as if the statement had given them.
    void OpenOn(const TRows& Rows)
    {
        // FReplay is set only for the length of Open, because the two overrides below read it
        // during that call. It is also cleared when Open throws, so a later Open runs the
        // statement again.
        FReplay = &Rows;
        try {
            Open();
        } catch (...) {
            FReplay = nullptr;
            throw;
        }
        FReplay = nullptr;
    }

    // The columns and the records of the open dataset, in load order.
    TRows Rows() const
    {
        TRows rows;
        // Copies every field definition, so a replay rebuilds the same names, types, sizes,
        // precisions and origins.
        for (int32_t i = 0; i < FieldDefs()->Count(); ++i) {
            const db::TFieldDef* def = FieldDefs()->Items(i);
            rows.Columns.push_back({def->Name, def->DataType, def->Size, def->Required, def->Precision, def->Origin});
        }
        rows.Records.reserve(static_cast<size_t>(StoredRecordCount()));
        for (int32_t i = 0; i < StoredRecordCount(); ++i)
            rows.Records.push_back(StoredRecord(i));
        return rows;
    }

    // Roughly the memory Rows() takes.
    int64_t RowsBytes() const
    {
        // Adds the TRows object, one TColumn per field definition, and for each record its buffer
        // object, one Variant per value and the characters of each string value. Example: two
        // records of three values with one 10-character string cost sizeof(TRows) +
        // n*sizeof(TColumn) + 2*(sizeof(buffer) + 3*sizeof(Variant)) + 10.
        int64_t bytes = static_cast<int64_t>(sizeof(TRows) + static_cast<size_t>(FieldDefs()->Count()) * sizeof(TColumn));
        for (int32_t i = 0; i < StoredRecordCount(); ++i) {
            const db::TRecordBuffer& record = StoredRecord(i);
            bytes += static_cast<int64_t>(sizeof(record) + record.size() * sizeof(db::Variant));
            for (const db::Variant& value : record)
                if (value.Kind() == db::TVarKind::String)
                    bytes += static_cast<int64_t>(value.StringRef().size());
        }
        return bytes;
    }

protected:
    // Without a replay the query asks the server as usual; with one, the field definitions are
    // rebuilt from the kept columns.
    void InternalInitFieldDefs() override
    {
        if (!FReplay) {
            db::TFbQuery::InternalInitFieldDefs();
            return;
        }
        FieldDefs()->Clear();
        for (const TColumn& column : FReplay->Columns) {
            db::TFieldDef* def = FieldDefs()->Add(column.Name, column.Type, column.Size, column.Required);
            def->Precision = column.Precision;
            def->Origin = column.Origin;
        }
    }

    void InternalLoadRecords() override
    {
        if (!FReplay) {
            db::TFbQuery::InternalLoadRecords();
            return;
        }
        // A field that already has an origin keeps it; the others take the origin the kept column
        // recorded.
        for (const TColumn& column : FReplay->Columns)
            if (db::TField* field = FindField(column.Name); field && field->Origin().empty())
                field->SetOrigin(column.Origin);
        // Each kept record is added as a copy, so FReplay's rows stay whole for a later opening on
        // the same rows.
        for (const db::TRecordBuffer& record : FReplay->Records)
            AddLoadedRecord(db::TRecordBuffer(record));
    }

private:
    const TRows* FReplay = nullptr;
};

}  // namespace report

// Registers the class information of the three classes with their parents, which is what
// RTL_DECLARE_CLASS in the class bodies refers to.
RTL_IMPLEMENT_CLASS(report::TReport, rtl::TComponent)
RTL_IMPLEMENT_CLASS(report::TReportComponent, rtl::TComponent)
RTL_IMPLEMENT_CLASS(report::TReportQuery, db::TFbQuery)

namespace report {

namespace {

// The ratio of 1200 dots per inch to 25.4 mm per inch, about 47.24 dots per mm. The layout's
// measuring image has the same resolution, so font metrics in dots divided by this give
// millimetres.
constexpr double kDotsPerMm = 1200 / 25.4;
bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Removes blanks from both ends, as the locale's isspace sees them, without copying the text.
std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Takes the identifier at the start of S (after blanks) off S.
std::string TakeIdentifier(std::string_view& S)
{
    S = TrimView(S);
    size_t n = 0;
    while (n < S.size() && IsIdentChar(S[n]))
        ++n;
    std::string word(S.substr(0, n));
    S.remove_prefix(n);
    return word;
}

// Parses one group of a parameter list, for example "var A, B: Integer = 0". A leading var or out
// makes the parameters var ones, a leading const is dropped, names stand before the colon, the
// type between the colon and '=', and the default after it. Each name yields one parameter that
// shares the group's type and default, so the example gives A and B, both of type Integer with
// default 0, var, and of kind Value.
void ParseParamGroup(std::string_view Group, std::vector<TFunctionParam>& Params)
{
    Group = TrimView(Group);
    if (Group.empty())
        return;
    bool isVar = false;
    std::string_view rest = Group;
    std::string first = TakeIdentifier(rest);
    // The first word is taken from a copy; when it is not a modifier, Group keeps it as the first
    // name.
    if (rtl::SameText(first, "var") || rtl::SameText(first, "out"))
        isVar = true, Group = rest;
    else if (rtl::SameText(first, "const"))
        Group = rest;
    std::string_view names = Group, type, def;
    // A group without a colon is only names: the type stays empty, which ArgKindOfType treats as
    // Value.
    if (size_t colon = Group.find(':'); colon != std::string_view::npos) {
        names = Group.substr(0, colon);
        type = Group.substr(colon + 1);
    }
    if (size_t eq = type.find('='); eq != std::string_view::npos) {
        def = type.substr(eq + 1);
        type = type.substr(0, eq);
    }
    for (std::string_view list = names; !list.empty();) {
        size_t comma = list.find(',');
        // Empty names, as between two adjacent commas, are skipped.
        std::string_view name = TrimView(list.substr(0, comma));
        if (!name.empty())
            Params.push_back({std::string(name), std::string(TrimView(type)), std::string(TrimView(def)), isVar,
                              ArgKindOfType(TrimView(type))});
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
}

}  // namespace

// Matches the type case-insensitively. An empty type or one of the listed scalar types gives
// Value, a picture or stream type gives Bytes, and any other name gives Object: "integer" gives
// Value, "TBitmap" gives Bytes, "TDataSet" gives Object.
TArgKind ArgKindOfType(std::string_view Type)
{
    static const char* const valueTypes[] = {
        "integer", "string", "boolean", "variant", "double", "currency", "tdatetime", "tdate", "ttime", "word",
        "cardinal", "int64", "extended", "single", "byte", "char", "shortint", "smallint", "longint", "real",
        "ansistring", "widestring", "tfieldtype", "tfieldkind", "tindexoptions"};
    static const char* const byteTypes[] = {"tpicture", "tbitmap", "tgraphic", "tmemorystream", "tstream"};
    Type = TrimView(Type);
    if (Type.empty())
        return TArgKind::Value;
    for (const char* name : valueTypes)
        if (rtl::SameText(Type, name))
            return TArgKind::Value;
    for (const char* name : byteTypes)
        if (rtl::SameText(Type, name))
            return TArgKind::Bytes;
    return TArgKind::Object;
}

// Example: "function Sum(A, B: Integer): Integer" gives the name Sum, parameters A and B of type
// Integer, and the result type Integer. The leading function or procedure keyword is optional, and
// a declaration without a name throws.
TReportFunction ParseFunctionDeclaration(std::string_view Declaration)
{
    TReportFunction fn;
    fn.Declaration = std::string(Declaration);
    std::string_view rest = Declaration;
    std::string name = TakeIdentifier(rest);
    if (rtl::SameText(name, "function") || rtl::SameText(name, "procedure"))
        name = TakeIdentifier(rest);
    if (name.empty())
        throw EReportError("function declaration '" + std::string(Declaration) + "': no name");
    fn.Name = name;
    rest = TrimView(rest);
    if (!rest.empty() && rest.front() == '(') {
        // The parameter text runs to the first ')', or to the end when there is none.
        size_t close = rest.find(')');
        std::string_view params = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        // Using <= lets the group after the last ';' (even an empty one) reach ParseParamGroup,
        // which ignores empty groups.
        for (size_t start = 0; start <= params.size();) {
            size_t semi = params.find(';', start);
            ParseParamGroup(params.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start),
                            fn.Params);
            if (semi == std::string_view::npos)
                break;
            start = semi + 1;
        }
        // Without a ')', nothing is left to read a result type from.
        rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
    }
    rest = TrimView(rest);
    if (!rest.empty() && rest.front() == ':') {
        rest.remove_prefix(1);
        fn.ResultType = TakeIdentifier(rest);
    }
    return fn;
}

// ---- what the passes of a preparation share ------------------------------

namespace {

// Where a call stands while the report is laid out: the row (a counter of
// the layout's steps, which every layout of the same row repeats alike) or,
// for page headers and footers, the page.
struct TPlace {
    // Layout rows number steps from 1; the page header uses Step -1 and the footer -2, each with
    // its page number, and rows use Page 0.
    int64_t Step = 0;
    int64_t Page = 0;
    bool operator==(const TPlace&) const = default;
};

// What the functions with an effect answered in one preparation, by place
// and call: every later call at the same place answers the same and leaves
// the same values in the arguments, without running the function again.
class TCallMemory {
public:
    // The first call at a (Place, Site) pair runs the function and stores both its result and the
    // arguments as the function left them, so that var arguments it wrote are included. A later
    // call at the same pair, in the same pass or the second one, copies the stored arguments back
    // and answers the stored result without running the function. The limit is checked only before
    // a new call would be stored.
    db::Variant Call(TPlace Place, const void* Site, std::vector<db::Variant>& Args,
                     const std::function<db::Variant()>& Run)
    {
        const Key key{Place, Site};
        if (const auto found = FAnswers.find(key); found != FAnswers.end()) {
            Args = found->second.Args;
            return found->second.Result;
        }
        if (FAnswers.size() >= TReport::kMaxRememberedCalls)
            throw EReportError("more than " + std::to_string(TReport::kMaxRememberedCalls) +
                               " calls of functions with an effect");
        db::Variant result = Run();
        FAnswers.emplace(key, Answer{result, Args});
        return result;
    }

private:
    struct Key {
        TPlace Place;
        const void* Site;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& K) const
        {
            // Combines the step, page and site hashes by multiplying by 1000003 and xoring, so the
            // same site at different rows gives different hashes.
            size_t h = std::hash<int64_t>()(K.Place.Step);
            h = h * 1000003u ^ std::hash<int64_t>()(K.Place.Page);
            return h * 1000003u ^ std::hash<const void*>()(K.Site);
        }
    };
    struct Answer {
        db::Variant Result;
        std::vector<db::Variant> Args;
    };
    std::unordered_map<Key, Answer, KeyHash> FAnswers;
};

// The rows the first pass read from the definition's queries, for the second:
// by query, statement text and parameter values, up to a number of bytes.
class TKeptRows {
public:
    // FLeft is the budget of bytes still free for kept rows; it only decreases.
    explicit TKeptRows(int64_t MaxBytes) : FLeft(MaxBytes) {}

    const TReportQuery::TRows* Find(const TReportQuery* Query, const std::string& Sql,
                                    const std::vector<db::Variant>& Params) const
    {
        // Different openings can share a key text, for example when two parameter values have the
        // same text, so the query, SQL and parameters are compared exactly within the range.
        const auto [first, last] = FOpenings.equal_range(KeyText(Query, Sql, Params));
        for (auto it = first; it != last; ++it)
            if (it->second.Query == Query && it->second.Sql == Sql && it->second.Params == Params)
                return &it->second.Rows;
        return nullptr;
    }

    // Keeps what Query holds now, when it fits and is not kept already; one
    // that does not fit is read again (a smaller one may still fit).
    void Keep(const TReportQuery* Query, const std::string& Sql, const std::vector<db::Variant>& Params)
    {
        // Nothing more is kept once the budget is used up, and an opening that is already kept is
        // not kept twice.
        if (FLeft <= 0 || Find(Query, Sql, Params))
            return;
        std::string key = KeyText(Query, Sql, Params);
        // The charge counts the rows estimate plus the key, the SQL and the parameter vector.
        // Rows() is copied only after the charge fits: with FLeft at 1000, a 1200-byte opening is
        // skipped and a later 300-byte one is still kept.
        const int64_t bytes = Query->RowsBytes() + static_cast<int64_t>(key.size() + Sql.size() +
                                                                         Params.size() * sizeof(db::Variant));
        if (bytes > FLeft)
            return;
        FLeft -= bytes;
        FOpenings.emplace(std::move(key), Opening{Query, Sql, Params, Query->Rows()});
    }

private:
    struct Opening {
        const TReportQuery* Query;
        std::string Sql;
        std::vector<db::Variant> Params;
        TReportQuery::TRows Rows;
    };
    std::unordered_multimap<std::string, Opening> FOpenings;
    int64_t FLeft;

    // Joins the query's address, the SQL and each parameter's text with NUL separators, so the
    // parts cannot run into each other.
    static std::string KeyText(const TReportQuery* Query, const std::string& Sql, const std::vector<db::Variant>& Params)
    {
        std::string key = std::to_string(reinterpret_cast<uintptr_t>(Query));
        key += '\0';
        key += Sql;
        for (const db::Variant& param : Params) {
            key += '\0';
            key += ValueText(param);
        }
        return key;
    }
};

// What the passes of one preparation share.
struct TPreparation {
    // One per PrepareReport; it lives across both passes and is dropped when preparation ends.
    explicit TPreparation(int64_t MaxKeptBytes) : Kept(MaxKeptBytes) {}
    TCallMemory Calls;
    TKeptRows Kept;
    // The arguments of SQL macros by their text, parsed once: a call in one
    // stands at the same place at every opening of its query.
    std::unordered_map<std::string, TExpression> MacroArguments;
};

// The first of two passes keeps the rows of its queries, the second reads them.
enum class TPass { Only, First, Second };

}  // namespace

// ---- layout ----------------------------------------------------------------

// One preparation: walks the definition's bands over the datasets and fills
// pages. It is the scope of every expression evaluated on the way.
class TReportLayout : public IExpressionScope {
public:
    // The constructor sets the measuring image to 1200 dpi (47244 dots per meter after rounding
    // 1200 / 0.0254), so metrics agree with kDotsPerMm. Of several page headers or footers, the
    // last one in the definition is used.
    TReportLayout(TReport& Report, std::vector<TPreparedPage>& Pages, int TotalPages, rtl::TDateTime Now,
                  TPreparation& Shared, TPass Pass)
        : FReport(Report), FDef(*Report.FDefinition), FPages(Pages), FTotalPages(TotalPages), FNow(Now),
          FShared(Shared), FPass(Pass)
    {
        FMeasure = QImage(1, 1, QImage::Format_RGB32);
        int dotsPerMeter = static_cast<int>(1200 / 0.0254 + 0.5);
        FMeasure.setDotsPerMeterX(dotsPerMeter);
        FMeasure.setDotsPerMeterY(dotsPerMeter);
        for (const TReportBand& band : FDef.Bands)
            if (band.Kind == TBandKind::PageFooter)
                FFooter = &band;
            else if (band.Kind == TBandKind::PageHeader)
                FHeader = &band;
    }

    void Run();

    bool NameValue(const std::vector<std::string>& Parts, db::Variant& Value) override;
    bool CallFunction(const std::string& UpperName, const void* Site, std::vector<db::Variant>& Args,
                      db::Variant& Result) override;
    bool IsVarArgument(const std::string& UpperName, size_t Index) override;
    bool IsObjectArgument(const std::string& UpperName, size_t Index) override;
    void AssignVariable(const std::string& Name, const db::Variant& Value) override;
    // The SQL text that a macro of a query stands for.
    std::string ExpandMacro(const TSqlMacroCall& Call);

private:
    // A snapshot taken before a keep-together group's trial: page count, items on the current
    // page, position, page number, record, line and step counter. Restore returns to it.
    struct Mark {
        size_t Pages, Items;
        double Y;
        int PageNo;
        int32_t RecNo;
        int64_t Line;
        int64_t Steps;
    };

    // Calls made while it lives stand at Place (see TPlace).
    class TAtPlace {
    public:
        // Saves the outer place and sets the new one; the destructor puts the outer place back,
        // including when an exception unwinds, so nested places restore correctly.
        TAtPlace(TReportLayout& Layout, TPlace Place) : FLayout(Layout), FSaved(Layout.FPlace) { Layout.FPlace = Place; }
        ~TAtPlace() { FLayout.FPlace = FSaved; }
        TAtPlace(const TAtPlace&) = delete;
        TAtPlace& operator=(const TAtPlace&) = delete;

    private:
        TReportLayout& FLayout;
        TPlace FSaved;
    };
    // The place of the next row.
    TPlace NextRow() { return TPlace{++FSteps, 0}; }

    TReport& FReport;
    const TReportDefinition& FDef;
    std::vector<TPreparedPage>& FPages;
    size_t FFirstPage = 0;
    int FTotalPages;
    rtl::TDateTime FNow;
    TPreparation& FShared;
    TPass FPass;
    // The place that function calls made now are remembered under.
    TPlace FPlace;
    // Counts layout steps in this pass; Restore winds it back when a trial is undone.
    int64_t FSteps = 0;
    // Page number within this pass, answered for PAGE#.
    int FPageNo = 0;
    // Answered for LINE#: the master row number within its section, or the detail row number
    // within its detail band.
    int64_t FLine = 0;
    // The vertical position in mm from the page's top edge where the next band goes.
    double FY = 0;
    // The position just below the page header. A band starting here is never moved to a new page,
    // because the page is still empty.
    double FContentTop = 0;
    const TReportBand* FHeader = nullptr;
    const TReportBand* FFooter = nullptr;
    const TReportBand* FCurrentBand = nullptr;
    // A keep-together group is being laid out on trial (see PrintGroup).
    bool FOnTrial = false;
    // Raised by NewPage during a trial: the group on trial does not fit.
    struct TGroupSplits {};
    QImage FMeasure;
    // Metrics are cached by the address of the font spec in the definition, so each font is
    // measured once per pass.
    std::unordered_map<const TFontSpec*, QFontMetricsF> FMetrics;

    const TPageSettings& Page() const { return FDef.Page; }
    // Example: page height 297, bottom margin 10 and a 15 mm footer give 272.
    double ContentBottom() const
    {
        return Page().Height - Page().MarginBottom - (FFooter ? FFooter->Height : 0);
    }

    // Throws an error that names the report, the band's source line and, when it has one, the
    // band's name.
    [[noreturn]] void BandFault(const TReportBand& Band, const std::string& What) const
    {
        throw EReportError("report '" + FDef.Name + "', line " + std::to_string(Band.SourceLine) + ", band " +
                           (Band.Name.empty() ? std::string() : "'" + Band.Name + "' ") + ": " + What);
    }

    void StartPage();
    void EndPage();
    void NewPage();
    void PlaceBand(const TReportBand& Band);
    double BuildBand(const TReportBand& Band, std::vector<TPageItem>& Items);
    void BuildText(const TReportObject& Obj, TPageItem& Item);
    void BuildPicture(const TReportObject& Obj, TPageItem& Item);
    const QFontMetricsF& Metrics(const TFontSpec* Font);

    db::TDataSet* OpenDataSet(const TReportBand& Band, const std::string& Name);
    // Closes Query, sets its SQL to MacroSql with the macros expanded (when
    // given), binds Params evaluated now, and opens it again.
    // With Keep, the rows a first pass read are kept for the second, which
    // opens on them rather than run the statement again.
    void ReopenWith(db::TFbQuery* Query, const std::vector<TQueryParam>& Params, const std::string* MacroSql = nullptr,
                    TReportQuery* Keep = nullptr);
    void FillDefaults(const TReportFunction& Fn, std::vector<db::Variant>& Args);
    db::Variant Invoke(const TReportFunction& Fn, const TReportFunctionHandler& Handler, const std::string& UpperName,
                       std::vector<db::Variant>& Args);
    void PrintSection(const TBandSection& Section);
    void PrintGroup(const TBandSection& Section, db::TDataSet* Data, size_t Level);
    void PrintGroupOnce(const TBandSection& Section, db::TDataSet* Data, size_t Level);
    void PrintRow(const TBandSection& Section);
    std::vector<db::Variant> Keys(const TBandSection& Section, size_t Level);
    bool Truth(const TExpression& Expression, const TReportBand& Band);
    Mark SaveMark(db::TDataSet* Data) const;
    void Restore(const Mark& M, db::TDataSet* Data);
    const TReportBand* FindBand(TBandKind Kind) const;
};

// Answers the first band of that kind in definition order, or null.
const TReportBand* TReportLayout::FindBand(TBandKind Kind) const
{
    for (const TReportBand& band : FDef.Bands)
        if (band.Kind == Kind)
            return &band;
    return nullptr;
}

// Lays out title, sections in definition order and summary, then closes the last page with its
// footer.
void TReportLayout::Run()
{
    // Every pass starts from the variables' expressions.
    for (TReport::VariableEntry& variable : FReport.FVariables)
        variable.Assigned = false, variable.Value = db::Variant();
    // Pages from an earlier preparation may already stand in FPages; the page limit and the
    // restore marks count only this pass's pages from here.
    FFirstPage = FPages.size();
    StartPage();
    if (const TReportBand* title = FindBand(TBandKind::ReportTitle))
        PlaceBand(*title);
    for (const TBandSection& section : FDef.Sections)
        PrintSection(section);
    if (const TReportBand* summary = FindBand(TBandKind::ReportSummary))
        PlaceBand(*summary);
    EndPage();
}

// The limit is checked before a page is added. The header is built at place {-1, page}, so
// functions with an effect in the header are remembered once per page number.
void TReportLayout::StartPage()
{
    if (static_cast<int64_t>(FPages.size() - FFirstPage) >= FReport.FMaxPages)
        throw EReportError("report '" + FDef.Name + "': more than " + std::to_string(FReport.FMaxPages) + " pages");
    TPreparedPage page;
    page.Width = Page().Width;
    page.Height = Page().Height;
    FPages.push_back(std::move(page));
    ++FPageNo;
    FY = Page().MarginTop;
    if (FHeader) {
        TAtPlace place(*this, TPlace{-1, FPageNo});
        std::vector<TPageItem> items;
        double height = BuildBand(*FHeader, items);
        for (TPageItem& item : items) {
            item.X += Page().MarginLeft, item.X2 += Page().MarginLeft;
            item.Y += FY, item.Y2 += FY;
            FPages.back().Items.push_back(std::move(item));
        }
        FY += height;
    }
    FContentTop = FY;
}

// The footer is built at place {-2, page} and placed just above the bottom margin, whatever the
// page's content height.
void TReportLayout::EndPage()
{
    if (!FFooter)
        return;
    TAtPlace place(*this, TPlace{-2, FPageNo});
    std::vector<TPageItem> items;
    BuildBand(*FFooter, items);
    double top = ContentBottom();
    for (TPageItem& item : items) {
        item.X += Page().MarginLeft, item.X2 += Page().MarginLeft;
        item.Y += top, item.Y2 += top;
        FPages.back().Items.push_back(std::move(item));
    }
}

// During a trial a page break is not taken; it throws, and PrintGroup undoes the trial.
void TReportLayout::NewPage()
{
    if (FOnTrial)
        throw TGroupSplits();
    EndPage();
    StartPage();
}

// Builds the band, moves it to a new page when it does not fit, places its items and advances FY
// by its height.
void TReportLayout::PlaceBand(const TReportBand& Band)
{
    // Both layouts of the band (here and on a new page) are one row.
    TAtPlace place(*this, NextRow());
    std::vector<TPageItem> items;
    double height = BuildBand(Band, items);
    // A new page is taken only when the band does not fit and the page already has content below
    // the header. On a fresh page a band taller than the page stays and is cut off, which avoids
    // an endless run of new pages. Example: FY 260, height 20, bottom 272 gives a new page. The
    // 1e-9 absorbs rounding.
    if (FY + height > ContentBottom() + 1e-9 && FY > FContentTop + 1e-9) {
        NewPage();
        items.clear();
        // Both builds stand at the same place, so functions with an effect answer the same both
        // times.
        height = BuildBand(Band, items);  // again, for the new page number
    }
    // Only a band that still does not fit on a fresh page reaches this warning; the layout goes
    // on.
    if (FY + height > ContentBottom() + 1e-9)
        LogAndFree(FReport.FLog, rtl::New<TkelWAMessage>("TReport.PrepareReport", 0,
                                                         "band at line " + std::to_string(Band.SourceLine) +
                                                             " is taller than the page and is cut off",
                                                         "Report"));
    for (TPageItem& item : items) {
        item.X += Page().MarginLeft, item.X2 += Page().MarginLeft;
        item.Y += FY, item.Y2 += FY;
        FPages.back().Items.push_back(std::move(item));
    }
    FY += height;
}

// Emplacing into the unordered_map keeps references to earlier entries valid, so the caller's
// reference stays usable.
const QFontMetricsF& TReportLayout::Metrics(const TFontSpec* Font)
{
    auto it = FMetrics.find(Font);
    if (it != FMetrics.end())
        return it->second;
    return FMetrics.emplace(Font, QFontMetricsF(ReportFont(*Font), &FMeasure)).first->second;
}

// Evaluates the text with the object's display format. Line height is converted from dots to mm,
// and wrapping uses the object's width in dots when WordWrap is on, or 0 otherwise. With Stretch
// the item grows to fit all lines: a 56.7-dot line spacing is 1.2 mm, and three lines need 3.6 mm.
void TReportLayout::BuildText(const TReportObject& Obj, TPageItem& Item)
{
    std::string text = Obj.Text.Evaluate(*this, Obj.DisplayFormat);
    const QFontMetricsF& metrics = Metrics(&Obj.Font);
    Item.Font = &Obj.Font;
    Item.HAlign = Obj.HAlign;
    Item.VAlign = Obj.VAlign;
    Item.LineHeight = metrics.lineSpacing() / kDotsPerMm;
    auto width = [&metrics](std::string_view Piece) {
        return metrics.horizontalAdvance(QString::fromUtf8(Piece.data(), static_cast<qsizetype>(Piece.size())));
    };
    Item.Lines = WrapText(text, width, Obj.WordWrap ? Obj.Width * kDotsPerMm : 0);
    if (Obj.Stretch)
        Item.Height = std::max(Item.Height, Item.LineHeight * static_cast<double>(Item.Lines.size()));
}

// A fixed image in the definition is used as is. Otherwise the expression's value is read as raw
// bytes, and a null value draws nothing. The length passed to QImage is limited to the int range.
void TReportLayout::BuildPicture(const TReportObject& Obj, TPageItem& Item)
{
    if (Obj.Image) {
        Item.Image = Obj.Image;
        return;
    }
    db::Variant bytes = Obj.ImageExpression.Evaluate(*this);
    if (bytes.IsNull())
        return;
    std::string data = ValueText(bytes);
    auto image = std::make_shared<QImage>();
    // Data that QImage cannot decode logs a warning and leaves the item without a picture instead
    // of failing the report.
    if (!image->loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(std::min<size_t>(data.size(), INT32_MAX))) ||
        image->isNull()) {
        LogAndFree(FReport.FLog, rtl::New<TkelWAMessage>("TReport.PrepareReport", 0,
                                                         "picture at line " + std::to_string(Obj.SourceLine) +
                                                             ": the data is no image; nothing is drawn",
                                                         "Report"));
        return;
    }
    Item.Image = std::move(image);
}

// The band's items relative to its top left corner; answers its height.
double TReportLayout::BuildBand(const TReportBand& Band, std::vector<TPageItem>& Items)
{
    FCurrentBand = &Band;
    double height = Band.Height;
    for (const TReportObject& obj : Band.Objects) {
        TPageItem item;
        item.Kind = obj.Kind;
        item.X = obj.X, item.Y = obj.Y, item.Width = obj.Width, item.Height = obj.Height;
        item.X2 = obj.X2, item.Y2 = obj.Y2;
        item.PenWidth = obj.PenWidth, item.PenColor = obj.PenColor, item.FillColor = obj.FillColor;
        try {
            if (obj.Kind == TObjectKind::Text)
                BuildText(obj, item);
            else if (obj.Kind == TObjectKind::Picture)
                BuildPicture(obj, item);
        } catch (const EReportError& e) {
            throw EReportError("report '" + FDef.Name + "', line " + std::to_string(obj.SourceLine) + ", <" +
                               (obj.Kind == TObjectKind::Text ? "text" : "picture") + ">" +
                               (obj.Name.empty() ? "" : " '" + obj.Name + "'") + ": " + e.Message());
        }
        if (obj.Stretch)
            height = std::max(height, item.Y + item.Height);
        Items.push_back(std::move(item));
    }
    return height;
}

// Each reopening takes one row step, so a detail query reopened for every master row keeps the
// steps of both passes aligned. Parameter values are evaluated once and kept, because the same
// values form the kept-rows key.
void TReportLayout::ReopenWith(db::TFbQuery* Query, const std::vector<TQueryParam>& Params, const std::string* MacroSql,
                               TReportQuery* Keep)
{
    TAtPlace place(*this, NextRow());
    Query->Close();
    if (MacroSql)
        Query->SetSQL(ExpandSqlMacros(*MacroSql, [this](const TSqlMacroCall& Call) { return ExpandMacro(Call); }));
    std::vector<db::Variant> values;
    values.reserve(Params.size());
    for (const TQueryParam& param : Params) {
        values.push_back(param.Value.Evaluate(*this));
        Query->ParamByName(param.Name)->SetValue(values.back());
    }
    // A plain open is used when there is no query to keep, when it reads one way only, or when
    // there is a single pass.
    if (!Keep || Keep->UniDirectional() || FPass == TPass::Only) {
        Query->Open();
        return;
    }
    const std::string sql = Query->SQL()->Text();
    // The second pass opens on kept rows when the same query, final SQL text and parameter values
    // were kept; otherwise, as when the first pass's rows did not fit the budget, the statement
    // runs again.
    if (FPass == TPass::Second) {
        if (const TReportQuery::TRows* rows = FShared.Kept.Find(Keep, sql, values)) {
            Keep->OpenOn(*rows);
            return;
        }
        Query->Open();
        return;
    }
    // The first pass opens normally and then offers the rows to the kept store, which takes them
    // only when they fit.
    Query->Open();
    FShared.Kept.Keep(Keep, sql, values);
}

namespace {

// The SQL text of a query component when it holds macros; nil otherwise.
const std::string* ComponentMacroSql(const TComponentDecl& Component)
{
    const std::string* sql = nullptr;
    for (const auto& [name, value] : Component.Properties)
        if (rtl::SameText(name, "SQL"))
            sql = &value;
    return sql && HasSqlMacros(*sql) ? sql : nullptr;
}

}  // namespace

// Cases in order: a definition query, which needs a connection and may be kept; a component whose
// SQL holds macros; a component with parameters; and otherwise any dataset that is not active yet.
// An active host dataset is used as it stands. Library exceptions become band faults naming the
// dataset, while report errors pass unchanged.
db::TDataSet* TReportLayout::OpenDataSet(const TReportBand& Band, const std::string& Name)
{
    TReport::DataSetEntry* entry = FReport.FindEntry(Name);
    if (!entry)
        BandFault(Band, "dataset '" + Name + "' is not in the report's dataset list");
    if (!entry->DataSet)
        BandFault(Band, "dataset '" + Name + "' has no data set assigned");
    db::TDataSet* data = entry->DataSet;
    try {
        if (entry->Query) {
            if (!FReport.FConnection)
                BandFault(Band, "query '" + Name + "' has no connection");
            const std::string* macroSql = HasSqlMacros(entry->Query->Sql) ? &entry->Query->Sql : nullptr;
            ReopenWith(rtl::As<db::TFbQuery>(data), entry->Query->Params, macroSql, dynamic_cast<TReportQuery*>(data));
        } else if (const std::string* macroSql = entry->Component ? ComponentMacroSql(*entry->Component) : nullptr) {
            ReopenWith(rtl::As<db::TFbQuery>(data), entry->Component->Params, macroSql);
        } else if (entry->Component && !entry->Component->Params.empty()) {
            ReopenWith(rtl::As<db::TFbQuery>(data), entry->Component->Params);
        } else if (!data->Active()) {
            data->Open();
        }
    } catch (const EReportError&) {
        throw;
    } catch (const rtl::Exception& e) {
        BandFault(Band, "dataset '" + Name + "': " + e.Message());
    }
    return data;
}

// Each evaluation is its own row step. A null result counts as false, and any error is raised
// again with the band named.
bool TReportLayout::Truth(const TExpression& Expression, const TReportBand& Band)
{
    TAtPlace place(*this, NextRow());
    try {
        db::Variant v = Expression.Evaluate(*this);
        return !v.IsNull() && v.AsBoolean();
    } catch (const EReportError& e) {
        BandFault(Band, e.Message());
    } catch (const rtl::Exception& e) {
        BandFault(Band, "expression '" + Expression.Text() + "': " + e.Message());
    }
}

// Evaluates the conditions of this level and all levels above it. Example: at Level 1 there are
// two keys, so the group ends when either the outer or the inner condition changes.
std::vector<db::Variant> TReportLayout::Keys(const TBandSection& Section, size_t Level)
{
    TAtPlace place(*this, NextRow());
    std::vector<db::Variant> keys;
    for (size_t i = 0; i <= Level; ++i) {
        const TReportBand& header = FDef.Bands[Section.GroupHeaders[i]];
        try {
            keys.push_back(header.Condition.Evaluate(*this));
        } catch (const EReportError& e) {
            BandFault(header, e.Message());
        }
    }
    return keys;
}

// A master band without a dataset prints once as a single row. Otherwise each PrintGroup call at
// level 0 advances the dataset until it reaches Eof.
void TReportLayout::PrintSection(const TBandSection& Section)
{
    const TReportBand& master = FDef.Bands[Section.Master];
    FLine = 0;
    if (master.DataSet.empty()) {
        PrintRow(Section);
        return;
    }
    db::TDataSet* data = OpenDataSet(master, master.DataSet);
    data->First();
    while (!data->Eof())
        PrintGroup(Section, data, 0);
}

// Places the master band, then each detail band for every row of its dataset. OpenDataSet is
// called for each master row, so a detail query's parameters take the current master values.
// Filtered rows are skipped and do not count toward LINE#, which restarts at 1 per detail and is
// set back to the master's number at the end.
void TReportLayout::PrintRow(const TBandSection& Section)
{
    ++FLine;
    PlaceBand(FDef.Bands[Section.Master]);
    int64_t masterLine = FLine;
    for (size_t index : Section.Details) {
        const TReportBand& detail = FDef.Bands[index];
        db::TDataSet* data = OpenDataSet(detail, detail.DataSet);
        FLine = 0;
        for (data->First(); !data->Eof(); data->Next()) {
            if (!detail.Filter.Empty() && !Truth(detail.Filter, detail))
                continue;
            ++FLine;
            PlaceBand(detail);
        }
    }
    FLine = masterLine;
}

// Takes the snapshot that Restore returns to.
TReportLayout::Mark TReportLayout::SaveMark(db::TDataSet* Data) const
{
    return Mark{FPages.size(), FPages.back().Items.size(), FY, FPageNo, Data->RecNo(), FLine, FSteps};
}

// Drops the pages the trial added, then the trial's items on the page it began on, and puts the
// record back where the group started.
void TReportLayout::Restore(const Mark& M, db::TDataSet* Data)
{
    FPages.resize(M.Pages);
    FPages.back().Items.resize(M.Items);
    FY = M.Y;
    FPageNo = M.PageNo;
    FLine = M.Line;
    FSteps = M.Steps;  // the rows laid out again are the same rows
    Data->SetRecNo(M.RecNo);
}

// One group at Level: its header, the rows while the conditions of this level
// and the levels above keep their values, its footer.
//
// A keep-together group that does not start at the top of a page is first laid
// out on trial: the first page break inside it abandons the trial (TGroupSplits
// unwinds to the group), and the group starts again on a new page, where it may
// still split when it is longer than a page. Groups inside a trial are not
// tried on their own: a break anywhere moves the outermost one. So every row is
// laid out at most twice, however deeply keep-together groups nest.
void TReportLayout::PrintGroup(const TBandSection& Section, db::TDataSet* Data, size_t Level)
{
    // Below the last group level a single row is printed, then the dataset moves to the next
    // record.
    if (Level == Section.GroupHeaders.size()) {
        PrintRow(Section);
        Data->Next();
        return;
    }
    const TReportBand& header = FDef.Bands[Section.GroupHeaders[Level]];
    // The first record never forces a new page, and neither does a group that already starts at
    // the top of the content area.
    bool firstRow = Data->RecNo() <= 1;
    if (header.StartNewPage && !firstRow && FY > FContentTop + 1e-9)
        NewPage();
    // A group is laid out directly when it need not stay together, when an outer trial is running,
    // or when it already starts at the top of a page, where moving it would gain nothing.
    if (!header.KeepTogether || FOnTrial || FY <= FContentTop + 1e-9) {
        PrintGroupOnce(Section, Data, Level);
        return;
    }
    Mark mark = SaveMark(Data);
    try {
        FOnTrial = true;
        PrintGroupOnce(Section, Data, Level);
        FOnTrial = false;
        return;
    } catch (const TGroupSplits&) {
        FOnTrial = false;
    } catch (...) {
        FOnTrial = false;
        throw;
    }
    Restore(mark, Data);
    NewPage();
    PrintGroupOnce(Section, Data, Level);
}

// The keys are taken before the header is placed. Subgroups or rows are printed for as long as the
// keys keep their values. Footers are indexed innermost first: with three header levels, level 0
// uses footer 2 and level 2 uses footer 0, and a level with no footer at that index prints none.
void TReportLayout::PrintGroupOnce(const TBandSection& Section, db::TDataSet* Data, size_t Level)
{
    std::vector<db::Variant> keys = Keys(Section, Level);
    PlaceBand(FDef.Bands[Section.GroupHeaders[Level]]);
    do
        PrintGroup(Section, Data, Level + 1);
    while (!Data->Eof() && Keys(Section, Level) == keys);
    size_t footer = Section.GroupHeaders.size() - 1 - Level;
    if (footer >= Section.GroupFooters.size())
        return;
    // The footer prints with the group's last row current.
    if (Data->Eof()) {
        PlaceBand(FDef.Bands[Section.GroupFooters[footer]]);
        return;
    }
    // Steps back to the group's last row for the footer, then returns to the first row of the next
    // group.
    Data->Prior();
    PlaceBand(FDef.Bands[Section.GroupFooters[footer]]);
    Data->Next();
}

// Two parts name a dataset field, and an empty dataset (both Eof and Bof) gives null. One part
// names a built-in: TOTALPAGES# is 0 in the first pass, and DATE and TIME split the fixed start
// time into its day and its fraction. Otherwise it names a variable: an assigned value is answered
// as it is, and an unassigned variable's expression is evaluated again at each read. An unknown
// name answers false so the caller can try other meanings.
bool TReportLayout::NameValue(const std::vector<std::string>& Parts, db::Variant& Value)
{
    if (Parts.size() == 2) {
        db::TDataSet* data = FReport.FindDataSet(Parts[0]);
        if (!data)
            throw EReportError("dataset '" + Parts[0] + "' is not in the report's dataset list or has no data set");
        if (!data->Active())
            throw EReportError("dataset '" + Parts[0] + "' is not open");
        db::TField* field = data->FindField(Parts[1]);
        if (!field)
            throw EReportError("dataset '" + Parts[0] + "' has no field '" + Parts[1] + "'");
        // An empty dataset gives null.
        Value = data->Eof() && data->Bof() ? db::Variant() : field->AsVariant();
        return true;
    }
    std::string name = rtl::UpperCase(Parts[0]);
    if (name == "PAGE#")
        Value = int64_t{FPageNo};
    else if (name == "TOTALPAGES#")
        Value = int64_t{FTotalPages};
    else if (name == "LINE#")
        Value = FLine;
    else if (name == "DATE")
        Value = db::Variant::FromDateTime(std::floor(FNow));
    else if (name == "TIME")
        Value = db::Variant::FromDateTime(FNow - std::floor(FNow));
    else {
        TReport::VariableEntry* variable = FReport.FindVariable(Parts[0]);
        if (!variable)
            return false;
        if (variable->Assigned) {
            Value = variable->Value;
            return true;
        }
        // Evaluating marks a variable whose expression is being read, so a cycle throws instead of
        // recursing without end; the mark is cleared on both success and failure.
        if (variable->Evaluating)
            throw EReportError("variable '" + variable->Name + "' refers to itself");
        variable->Evaluating = true;
        try {
            Value = variable->Expression.Evaluate(*this);
            variable->Evaluating = false;
        } catch (...) {
            variable->Evaluating = false;
            throw;
        }
    }
    return true;
}

// True only for a declared var parameter at that index; extra arguments and unknown functions are
// not var.
bool TReportLayout::IsVarArgument(const std::string& UpperName, size_t Index)
{
    const TReportFunction* fn = FReport.FindFunction(UpperName);
    return fn && Index < fn->Params.size() && fn->Params[Index].IsVar;
}

bool TReportLayout::IsObjectArgument(const std::string& UpperName, size_t Index)
{
    const TReportFunction* fn = FReport.FindFunction(UpperName);
    return fn && Index < fn->Params.size() && fn->Params[Index].Kind == TArgKind::Object;
}

// Marks the variable assigned, so later reads answer the value and not the expression; unknown
// names are ignored. Run clears every assignment at the start of each pass.
void TReportLayout::AssignVariable(const std::string& Name, const db::Variant& Value)
{
    if (TReport::VariableEntry* variable = FReport.FindVariable(Name)) {
        variable->Assigned = true;
        variable->Value = Value;
    }
}

// Missing trailing arguments take their parameters' defaults, and the first one without a default
// throws with the count. Example: fn(A; B = 2) called with one argument appends the value of 2. A
// default that does not evaluate passes as its text. A non-var object parameter must receive a
// name as text, or null.
void TReportLayout::FillDefaults(const TReportFunction& Fn, std::vector<db::Variant>& Args)
{
    for (size_t i = Args.size(); i < Fn.Params.size(); ++i) {
        const TFunctionParam& param = Fn.Params[i];
        if (param.Default.empty())
            throw EReportError(Fn.Name + " expects at least " + std::to_string(i + 1) + " arguments, found " +
                               std::to_string(Args.size()));
        try {
            Args.push_back(TExpression::Parse(param.Default).Evaluate(*this));
        } catch (const EReportError&) {
            Args.push_back(param.Default);  // a default that is no expression passes as text
        }
    }
    for (size_t i = 0; i < Args.size() && i < Fn.Params.size(); ++i)
        if (Fn.Params[i].Kind == TArgKind::Object && !Fn.Params[i].IsVar && !Args[i].IsNull() &&
            Args[i].Kind() != db::TVarKind::String)
            throw EReportError(Fn.Name + ": argument " + Fn.Params[i].Name + " names an object (" +
                               Fn.Params[i].Type + "): pass its name as text");
}

// A function without a handler answers null. Standard exceptions are wrapped with the function's
// name, and report errors pass unchanged.
db::Variant TReportLayout::Invoke(const TReportFunction& Fn, const TReportFunctionHandler& Handler,
                                  const std::string& UpperName, std::vector<db::Variant>& Args)
{
    try {
        return Handler ? Handler(UpperName, Args) : db::Variant();
    } catch (const EReportError&) {
        throw;
    } catch (const std::exception& e) {
        throw EReportError("function " + Fn.Name + ": " + e.what());
    }
}

// An unknown name answers false. Functions without an effect run at every call, while the others
// go through the call memory, keyed by the current place and the call's site.
bool TReportLayout::CallFunction(const std::string& UpperName, const void* Site, std::vector<db::Variant>& Args,
                                 db::Variant& Result)
{
    const TReportFunction* fn = FReport.FindFunction(UpperName);
    if (!fn)
        return false;
    FillDefaults(*fn, Args);
    if (fn->Effect == TFunctionEffect::None)
        Result = Invoke(*fn, fn->Handler, UpperName, Args);
    else
        Result = FShared.Calls.Call(FPlace, Site, Args, [&] { return Invoke(*fn, fn->Handler, UpperName, Args); });
    return true;
}

// Finds the function by its upper-case name, which must have an SQL handler. Arguments are bound
// as the comment below describes, defaults are filled in, and the handler's value is used as SQL
// text.
std::string TReportLayout::ExpandMacro(const TSqlMacroCall& Call)
{
    const std::string upper = rtl::UpperCase(Call.Name);
    const TReportFunction* fn = FReport.FindFunction(upper);
    if (!fn)
        throw EReportError("SQL macro {" + Call.Name + "}: no such function");
    if (!fn->SqlHandler)
        throw EReportError("SQL macro {" + Call.Name + "}: the function produces no SQL");
    std::vector<db::Variant> args;
    // A var argument may be a bare name: it passes the variable of that name,
    // which receives what the function writes there; a name that is no
    // variable passes as an object's name to an argument of an object type,
    // else as null.
    std::vector<size_t> bound;
    for (size_t i = 0; i < Call.Args.size(); ++i) {
        const std::string& text = Call.Args[i];
        // A bare name consists only of ASCII letters, digits and underscores; a var argument given
        // this way is bound by name, not evaluated.
        const bool bareName = !text.empty() && text.find_first_not_of(
                                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                                                   std::string::npos;
        if (i < fn->Params.size() && fn->Params[i].IsVar && bareName) {
            db::Variant value;
            // NameValue answers variables and bare built-ins such as DATE; for any other name the
            // value stays null unless the parameter is of an object type.
            if (!NameValue({text}, value) && fn->Params[i].Kind == TArgKind::Object)
                value = text;
            args.push_back(std::move(value));
            bound.push_back(i);
        } else {
            // Other arguments are parsed once per text and kept in the shared preparation, so
            // later openings and the second pass reuse the parsed expression.
            auto parsed = FShared.MacroArguments.find(text);
            if (parsed == FShared.MacroArguments.end())
                parsed = FShared.MacroArguments.emplace(text, TExpression::Parse(text)).first;
            args.push_back(parsed->second.Evaluate(*this));
        }
    }
    FillDefaults(*fn, args);
    std::string sql = ValueText(Invoke(*fn, fn->SqlHandler, upper, args));
    // After the handler runs, each bound argument's final value is written to the variable of that
    // name.
    for (size_t i : bound)
        AssignVariable(Call.Args[i], args[i]);
    return sql;
}

// ---- the component ---------------------------------------------------------

TReport::TReport(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FDefinition(std::make_shared<TReportDefinition>())
{
}

TReport::~TReport() = default;

// Components the report owns are freed with it; any other component must notify the report when it
// is freed, so Notification can clear references to it.
void TReport::Watch(rtl::TComponent* Component)
{
    if (Component && Component->Owner() != this)
        Component->FreeNotification(this);
}

// On removal, entries that use the component as dataset or owner are emptied but kept, so their
// names stay in the list. The component is also dropped from the component list, and the
// connection is cleared when it is the one removed.
void TReport::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove)
        return;
    for (DataSetEntry& entry : FDataSets)
        if (entry.DataSet == AComponent || entry.Owner == AComponent)
            entry.DataSet = nullptr, entry.Query = nullptr, entry.Component = nullptr, entry.Owner = nullptr;
    std::erase(FComponents, AComponent);
    if (FConnection == AComponent)
        FConnection = nullptr;
}

// Everything new is built before any current state is touched. When a step fails, the queries and
// components made so far are destroyed, the fault is logged, and the report keeps its current
// definition. Otherwise the old definition queries are destroyed, the new lists are swapped in,
// the old components are destroyed in reverse order of creation, and the definition is replaced
// last.
void TReport::LoadFromText(std::string_view Xml)
{
    auto definition = std::make_shared<TReportDefinition>();
    try {
        *definition = ReadReportDefinition(Xml);
    } catch (const EReportError& e) {
        LogFault("LoadFromText", e.Message());
        throw;
    }
    std::vector<VariableEntry> variables;
    for (const TVariableDecl& v : definition->Variables)
        variables.push_back({v.Name, TExpression::Parse(v.Expression), false, false, db::Variant()});

    // The new dataset list: the definition's entries, host datasets kept by name.
    std::vector<DataSetEntry> dataSets;
    std::vector<db::TFbQuery*> created;
    try {
        for (const TDataSetDecl& decl : definition->DataSets) {
            // A declaration without SQL keeps the host dataset assigned under that name; a former
            // definition query is not kept, because it is destroyed below.
            DataSetEntry entry{decl.Name, nullptr, nullptr};
            if (decl.Sql.empty()) {
                if (DataSetEntry* old = FindEntry(decl.Name); old && !old->Query)
                    entry.DataSet = old->DataSet;
            } else {
                // The query is owned by the report and uses the current connection.
                db::TFbQuery* query = rtl::New<TReportQuery>(this);
                created.push_back(query);
                query->SetConnection(FConnection);
                query->SetSQL(decl.Sql);
                entry.DataSet = query;
                entry.Query = &decl;
            }
            dataSets.push_back(std::move(entry));
        }
    } catch (const rtl::Exception& e) {
        for (db::TFbQuery* query : created)
            rtl::Destroy(query);
        LogFault("LoadFromText", e.Message());
        throw EReportError("report definition: " + e.Message());
    }
    std::vector<TReportComponent*> components;
    try {
        CreateComponents(*definition, components, dataSets);
    } catch (const rtl::Exception& e) {
        for (auto it = components.rbegin(); it != components.rend(); ++it)
            rtl::Destroy(*it);
        for (db::TFbQuery* query : created)
            rtl::Destroy(query);
        LogFault("LoadFromText", e.Message());
        throw;
    }
    for (DataSetEntry& old : FDataSets)
        if (old.Query)
            rtl::Destroy(old.DataSet);
    std::vector<TReportComponent*> oldComponents = std::move(FComponents);
    FDataSets = std::move(dataSets);
    FComponents = std::move(components);
    for (auto it = oldComponents.rbegin(); it != oldComponents.rend(); ++it)
        rtl::Destroy(*it);
    FVariables = std::move(variables);
    IndexVariables();
    // The new entries point into the new definition's declarations, and this shared pointer keeps
    // them alive; prepared pages hold their own references to the definitions they used.
    FDefinition = std::move(definition);
}

// Each component is recorded before its properties are set, so the caller can destroy it on
// failure. A component that offers a dataset becomes a list entry with itself as owner, so freeing
// it empties that entry.
void TReport::CreateComponents(const TReportDefinition& Definition, std::vector<TReportComponent*>& Components,
                               std::vector<DataSetEntry>& DataSets)
{
    for (const TComponentDecl& decl : Definition.Components) {
        const std::string place = "report definition, line " + std::to_string(decl.SourceLine) + ", <component>: ";
        const TReportComponentClass* cls = FindReportComponent(decl.ClassName);
        if (!cls)
            throw EReportError(place + "unknown component class '" + decl.ClassName + "'");
        try {
            auto* component = rtl::As<TReportComponent>(cls->Class->CreateWithOwner(this));
            Components.push_back(component);
            component->SetName(decl.Name);
            for (const auto& [name, value] : decl.Properties)
                component->SetPropertyText(name, value);
            if (db::TDataSet* data = component->DataSet())
                DataSets.push_back({decl.Name, data, nullptr, &decl, component});
        } catch (const rtl::Exception& e) {
            throw EReportError(place + "'" + decl.Name + "': " + e.Message());
        }
    }
}

// Reads from the current position to the end of the stream, refusing anything larger than 256 MiB.
void TReport::LoadFromStream(rtl::TStream* Stream)
{
    int64_t size = Stream->Size() - Stream->Position();
    constexpr int64_t kMaxDefinition = 256 * 1024 * 1024;
    if (size < 0 || size > kMaxDefinition)
        throw EReportError("report definition: the stream holds " + std::to_string(size) + " bytes");
    std::string text(static_cast<size_t>(size), '\0');
    Stream->ReadBuffer(text.data(), size);
    LoadFromText(text);
}

// Answers the first named object that matches case-insensitively, with bands and objects searched
// in definition order.
const TReportObject* TReport::FindObject(std::string_view Name) const
{
    for (const TReportBand& band : FDefinition->Bands)
        for (const TReportObject& obj : band.Objects)
            if (!obj.Name.empty() && rtl::SameText(obj.Name, Name))
                return &obj;
    return nullptr;
}

// Also serves as the bounds check for DataSet and DeleteDataSet.
const std::string& TReport::DataSetName(int32_t Index) const
{
    if (Index < 0 || Index >= DataSetCount())
        throw rtl::EListError("dataset index " + std::to_string(Index) + " out of bounds");
    return FDataSets[static_cast<size_t>(Index)].Name;
}

db::TDataSet* TReport::DataSet(int32_t Index) const
{
    DataSetName(Index);
    return FDataSets[static_cast<size_t>(Index)].DataSet;
}

// Only definition queries are destroyed; host datasets stay with whoever owns them.
void TReport::DeleteDataSet(int32_t Index)
{
    DataSetName(Index);
    auto it = FDataSets.begin() + Index;
    if (it->Query)
        rtl::Destroy(it->DataSet);
    FDataSets.erase(it);
}

TReport::DataSetEntry* TReport::FindEntry(std::string_view Name)
{
    for (DataSetEntry& entry : FDataSets)
        if (rtl::SameText(entry.Name, Name))
            return &entry;
    return nullptr;
}

db::TDataSet* TReport::FindDataSet(std::string_view Name) const
{
    // FindEntry is non-const only because it answers a mutable entry; nothing is changed here.
    DataSetEntry* entry = const_cast<TReport*>(this)->FindEntry(Name);
    return entry ? entry->DataSet : nullptr;
}

// A new name adds an entry. A definition query under that name is destroyed and the entry stops
// being a query, so its declared SQL is no longer used.
void TReport::SetDataSet(const std::string& Name, db::TDataSet* DataSet)
{
    DataSetEntry* entry = FindEntry(Name);
    if (!entry) {
        FDataSets.push_back({Name, nullptr, nullptr});
        entry = &FDataSets.back();
    }
    if (entry->Query)
        rtl::Destroy(entry->DataSet);
    entry->DataSet = DataSet;
    entry->Query = nullptr;
    Watch(DataSet);
}

// Passes the connection on to every definition query; component datasets keep their own settings.
void TReport::SetConnection(db::TFbConnection* Value)
{
    FConnection = Value;
    Watch(Value);
    for (DataSetEntry& entry : FDataSets)
        if (entry.Query)
            rtl::As<db::TFbQuery>(entry.DataSet)->SetConnection(Value);
}

TReport::VariableEntry* TReport::FindVariable(std::string_view Name)
{
    // By index: a definition may hold many variables, and names are read for
    // every row.
    const auto found = FVariableIndex.find(rtl::UpperCase(Name));
    // The pointer stays valid until FVariables grows or is replaced.
    return found == FVariableIndex.end() ? nullptr : &FVariables[found->second];
}

// When names repeat, emplace keeps the first index, so FindVariable answers the first of them.
void TReport::IndexVariables()
{
    FVariableIndex.clear();
    for (size_t i = 0; i < FVariables.size(); ++i)
        FVariableIndex.emplace(rtl::UpperCase(FVariables[i].Name), i);
}

// A name already present gets the new expression and loses any assigned value; a new name is
// appended and indexed.
void TReport::SetVariable(const std::string& Name, const std::string& Expression)
{
    TExpression parsed = TExpression::Parse(Expression);
    if (VariableEntry* v = FindVariable(Name)) {
        v->Expression = std::move(parsed);
        v->Assigned = false;
        v->Value = db::Variant();
        return;
    }
    FVariables.push_back({Name, std::move(parsed), false, false, db::Variant()});
    FVariableIndex.emplace(rtl::UpperCase(Name), FVariables.size() - 1);
}

bool TReport::HasVariable(std::string_view Name) const
{
    return const_cast<TReport*>(this)->FindVariable(Name) != nullptr;
}

std::string TReport::Variable(std::string_view Name) const
{
    VariableEntry* v = const_cast<TReport*>(this)->FindVariable(Name);
    return v ? v->Expression.Text() : std::string();
}

void TReport::ClearVariables()
{
    FVariables.clear();
    FVariableIndex.clear();
}

// A name already declared (in any case) is replaced in place, along with its handler, effect and
// any SQL handler.
void TReport::AddFunction(const std::string& Declaration, const std::string& Category, const std::string& Description,
                          TReportFunctionHandler Handler, TFunctionEffect Effect)
{
    TReportFunction fn = ParseFunctionDeclaration(Declaration);
    fn.Category = Category;
    fn.Description = Description;
    fn.Handler = std::move(Handler);
    fn.Effect = Effect;
    std::string upper = rtl::UpperCase(fn.Name);
    if (const auto found = FFunctionIndex.find(upper); found != FFunctionIndex.end()) {
        FFunctions[found->second] = std::move(fn);
        return;
    }
    FFunctions.push_back(std::move(fn));
    FFunctionIndex.emplace(std::move(upper), FFunctions.size() - 1);
}

// The declaration is parsed again only to find the name AddFunction stored it under.
void TReport::AddSqlFunction(const std::string& Declaration, const std::string& Category,
                             const std::string& Description, TReportFunctionHandler Handler,
                             TReportFunctionHandler SqlHandler)
{
    AddFunction(Declaration, Category, Description, std::move(Handler));
    const auto found = FFunctionIndex.find(rtl::UpperCase(ParseFunctionDeclaration(Declaration).Name));
    FFunctions[found->second].SqlHandler = std::move(SqlHandler);
}

// The name must already be upper case, because the index keys are.
const TReportFunction* TReport::FindFunction(std::string_view UpperName) const
{
    const auto found = FFunctionIndex.find(std::string(UpperName));
    return found == FFunctionIndex.end() ? nullptr : &FFunctions[found->second];
}

void TReport::LogFault(const std::string& Routine, const std::string& Text) const
{
    LogAndFree(FLog, rtl::New<TkelERMessage>("TReport." + Routine, 0, Text, "Report"));
}

namespace {

// The report reads its data in one transaction per connection: every
// database dataset of the list that has no transaction of its own (and whose
// connection is not in a transaction of the caller) is bound to it while the
// report is prepared, so that reopening a detail query for each
// master row commits nothing, and every query sees the same committed state.
// The transaction is rolled back at the end: nothing a report's statement
// might have changed stays. What a report function writes goes through its own
// statements, outside this transaction.
class TReadTransactions {
public:
    // DataSets answers the datasets of the report's list as they are now.
    explicit TReadTransactions(std::function<std::vector<db::TDataSet*>()> DataSets) : FDataSets(std::move(DataSets))
    {
        // When binding fails partway, the transactions already started are ended before the
        // exception leaves.
        try {
            for (db::TDataSet* data : FDataSets())
                Bind(dynamic_cast<db::TFbCustomDataSet*>(data));
        } catch (...) {
            End();
            throw;
        }
    }
    ~TReadTransactions() { End(); }
    TReadTransactions(const TReadTransactions&) = delete;
    TReadTransactions& operator=(const TReadTransactions&) = delete;

private:
    // Called again in End, so only datasets still in the list are unprepared; entries emptied by a
    // removal are filtered out by the caller's function.
    std::function<std::vector<db::TDataSet*>()> FDataSets;
    // Freeing one unbinds its datasets (they watch it).
    std::vector<rtl::Owned<db::TFbTransaction>> FTransactions;
    // Datasets prepared here (compared with the list's, never dereferenced).
    std::vector<const db::TDataSet*> FPrepared;

    // A dataset is skipped when it is not a database dataset, has its own transaction, reads one
    // way only, or has no open connection. Datasets on one connection share one read-only
    // transaction, started when the first of them is bound.
    void Bind(db::TFbCustomDataSet* Data)
    {
        // A connection whose default transaction the caller has started reads
        // in that one (and sees what the caller wrote in it).
        if (!Data || Data->Transaction() || Data->UniDirectional() || !Data->Connection() ||
            !Data->Connection()->Connected() || Data->Connection()->InTransaction())
            return;
        db::TFbTransaction* transaction = nullptr;
        for (const auto& t : FTransactions)
            if (t->Connection() == Data->Connection())
                transaction = t.Get();
        if (!transaction) {
            rtl::Owned<db::TFbTransaction> fresh(rtl::New<db::TFbTransaction>());
            fresh->SetConnection(Data->Connection());
            fresh->SetReadOnly(true);
            fresh->StartTransaction();
            transaction = fresh.Get();
            FTransactions.push_back(std::move(fresh));
        }
        Data->SetTransaction(transaction);
        // A prepared statement stays for the next opening: a detail query runs
        // again for every master row without being prepared again. One that
        // does not prepare fails when its band opens it, with the band named.
        if (!Data->Prepared()) {
            try {
                Data->Prepare();
                FPrepared.push_back(Data);
            } catch (const rtl::Exception&) {
            }
        }
    }

    // Unprepares the statements this object prepared, then rolls back every active transaction and
    // frees them all. Errors at any step are swallowed, so this can run from the destructor.
    void End() noexcept
    {
        if (!FPrepared.empty()) {
            for (db::TDataSet* data : FDataSets())
                if (std::find(FPrepared.begin(), FPrepared.end(), data) != FPrepared.end()) {
                    try {
                        rtl::As<db::TFbCustomDataSet>(data)->UnPrepare();
                    } catch (const std::exception&) {
                        // The statement goes with its dataset.
                    }
                }
            FPrepared.clear();
        }
        for (auto& transaction : FTransactions) {
            try {
                if (transaction->Active())
                    transaction->Rollback();
            } catch (const std::exception&) {
                // A transaction that cannot end is ended by its connection.
            }
        }
        FTransactions.clear();
    }
};

}  // namespace

// Font measuring needs a Qt application object. The old pages are copied when they are not
// cleared, and the definition is added to the pages' list. The time is taken once, so DATE and
// TIME agree across both passes. Two passes are run when the definition or any variable uses
// TOTALPAGES#: the first lays out into scratch pages only to count them. One evaluation budget
// covers both passes, and FPages is replaced only when preparation succeeds.
void TReport::PrepareReport(bool ClearLastReport)
{
    if (!QGuiApplication::instance()) {
        LogFault("PrepareReport", "no Qt application object: fonts cannot be measured");
        throw EReportError("report '" + FDefinition->Name + "': the report engine needs a Qt application object");
    }
    auto pages = std::make_shared<TPreparedPages>();
    if (!ClearLastReport && FPages)
        *pages = *FPages;
    pages->Definitions.push_back(FDefinition);
    rtl::TDateTime now = rtl::Now();
    bool twoPasses = FDefinition->UsesName("TOTALPAGES#");
    for (const VariableEntry& v : FVariables)
        twoPasses = twoPasses || v.Expression.UsesName("TOTALPAGES#");
    try {
        TReadTransactions transactions([this] {
            std::vector<db::TDataSet*> dataSets;
            for (const DataSetEntry& entry : FDataSets)
                if (entry.DataSet)
                    dataSets.push_back(entry.DataSet);
            return dataSets;
        });
        TEvaluationBudget budget(FMaxEvaluationSteps);
        TPreparation shared(FMaxKeptBytes);
        int totalPages = 0;
        if (twoPasses) {
            std::vector<TPreparedPage> scratch;
            TReportLayout(*this, scratch, 0, now, shared, TPass::First).Run();
            totalPages = static_cast<int>(scratch.size());
        }
        TReportLayout(*this, pages->Pages, totalPages, now, shared, twoPasses ? TPass::Second : TPass::Only).Run();
    } catch (const rtl::Exception& e) {
        LogFault("PrepareReport", e.Message());
        throw;
    }
    FPages = std::move(pages);
}

// Renders the last prepared pages; failures in rendering are logged and raised again.
std::string TReport::ExportPdf() const
{
    if (!FPages)
        throw EReportError("report '" + FDefinition->Name + "': PDF export before the report was prepared");
    try {
        return RenderPdf(*FPages, TPdfInfo{FDefinition->Name, "Report engine"});
    } catch (const EReportError& e) {
        LogFault("ExportPdf", e.Message());
        throw;
    }
}

void TReport::ExportPdf(rtl::TStream* Stream) const
{
    std::string pdf = ExportPdf();
    Stream->WriteBuffer(pdf.data(), static_cast<int64_t>(pdf.size()));
}

// ---- components named by their stored class

namespace {

// A function-local static, so the registry exists before any registration call that runs at
// startup.
std::vector<TReportComponentClass>& ComponentClasses()
{
    static std::vector<TReportComponentClass> classes;
    return classes;
}

// How a definition writes numbers: with a decimal point.
const rtl::TFormatSettings& DefinitionNumbers()
{
    // Built once: default settings with the decimal separator set to a point.
    static const rtl::TFormatSettings settings = [] {
        rtl::TFormatSettings s;
        s.DecimalSeparator = '.';
        return s;
    }();
    return settings;
}

[[noreturn]] void PropertyFault(const rtl::TComponent& Component, const std::string& Name, const std::string& Text)
{
    throw EReportError("property '" + Name + "' of '" + Component.Name() + "': " + Text);
}

// The ordinal is the index of the case-insensitive match in the enum's names; no match, or no enum
// information, throws.
int64_t EnumValue(const rtl::TComponent& Component, const rtl::PropInfo& Prop, const std::string& Value)
{
    if (Prop.enumInfo)
        for (size_t i = 0; i < Prop.enumInfo->names.size(); ++i)
            if (rtl::SameText(Prop.enumInfo->names[i], Value))
                return static_cast<int64_t>(i);
    PropertyFault(Component, Prop.name, "'" + Value + "' is no value of " + Prop.TypeName());
}

}  // namespace

TReportComponent::TReportComponent(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

// Strings, enumerations, integers and floats are set only when writable. A class property is set
// only when it reads as a string list, which takes the text as its lines. Conversion errors are
// raised again naming the property, and every other case falls through to the final fault.
void TReportComponent::SetPropertyText(const std::string& Name, const std::string& Value)
{
    const rtl::PropInfo* prop = ClassType().FindProperty(Name);
    if (!prop)
        PropertyFault(*this, Name, "no such property");
    try {
        switch (prop->kind) {
        case rtl::TypeKind::String:
        case rtl::TypeKind::LString:
            if (!prop->Writable())
                break;
            rtl::SetStrProp(this, *prop, Value);
            return;
        case rtl::TypeKind::Enumeration:
            if (!prop->Writable())
                break;
            rtl::SetOrdProp(this, *prop, EnumValue(*this, *prop, Value));
            return;
        case rtl::TypeKind::Integer:
        case rtl::TypeKind::Int64:
            if (!prop->Writable())
                break;
            rtl::SetOrdProp(this, *prop, rtl::StrToInt64(rtl::Trim(Value)));
            return;
        case rtl::TypeKind::Float:
            if (!prop->Writable())
                break;
            // Definitions write numbers with a point, whatever the program's formats.
            rtl::SetFloatProp(this, *prop, rtl::StrToFloat(rtl::Trim(Value), DefinitionNumbers()));
            return;
        case rtl::TypeKind::Class:
            if (auto* lines = dynamic_cast<rtl::TStrings*>(prop->Readable() ? rtl::GetObjectProp(this, *prop) : nullptr)) {
                lines->SetText(Value);
                return;
            }
            break;
        default:
            break;
        }
    } catch (const EReportError&) {
        throw;
    } catch (const rtl::Exception& e) {
        PropertyFault(*this, Name, e.Message());
    }
    PropertyFault(*this, Name, "cannot be set from a definition");
}

// A class whose name is already registered is ignored.
void RegisterReportComponent(const rtl::ClassInfo& Class, int32_t ImageIndex)
{
    if (!FindReportComponent(Class.Name()))
        ComponentClasses().push_back({&Class, ImageIndex});
}

// Removes by class identity, not by name.
void UnregisterReportComponent(const rtl::ClassInfo& Class)
{
    std::erase_if(ComponentClasses(), [&](const TReportComponentClass& c) { return c.Class == &Class; });
}

// Answers the first registered class whose name matches case-insensitively.
const TReportComponentClass* FindReportComponent(std::string_view ClassName)
{
    for (const TReportComponentClass& c : ComponentClasses())
        if (rtl::SameText(c.Class->Name(), ClassName))
            return &c;
    return nullptr;
}

const std::vector<TReportComponentClass>& ReportComponents() { return ComponentClasses(); }

}  // namespace report
