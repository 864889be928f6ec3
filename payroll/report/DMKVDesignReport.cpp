/*
 * Loads a stored report definition from the workflow catalogue table, runs it and answers the user
 * functions that the definition calls. Every function name goes through frxReportUserFunction,
 * which tries the shared common functions and then its own groups (datasets, dates, debug and
 * progress) in a fixed order; each group sets Handled to say whether it took the name. SqlFunction
 * answers the functions registered as producing SQL with SQL fragments instead of display text.
 * The filter functions read the overview screen, the chosen item and the run parameters, and note
 * employee, department and district choices so the report log can say when a selection leaves
 * nobody. Switched separators, id lists and noted choices last until Finish or destruction, and
 * the designer side lists the catalogue, adds tabs and saves definitions.
 */
#include "DMKVDesignReport.h"

#include "ReportFunctionHelpers.h"
#include "WageReportData.h"
#include "WageReportSql.h"
#include "WageReportFunctions.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "Fields.h"
#include "KvConfig.h"
#include "KvMemTable.h"
#include "KvMessages.h"
#include "KvSettings.h"
#include "Report.h"
#include "ReportExpression.h"
#include "ReportOverview.h"
#include "ReportSql.h"
#include "ReportWindows.h"
#include "dm_WageReports.h"
#include "Streams.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelLog.h"
#include "un_CoreDataItem.h"
#include "un_DataReaders.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <set>

RTL_IMPLEMENT_CLASS(TDMKVDesignReport, TDMKVReport)

namespace {

// Caps the lines that LOGENDTIME adds between clears, so a timing call made once per row cannot
// grow the list without bound.
constexpr int32_t kMaxTimingLines = 100000;

using reportfn::Date;
using reportfn::Int;
using reportfn::JoinComma;
using reportfn::Text;
db::Variant Bool(bool Value) { return db::Variant(Value); }
db::Variant DateValue(double Value) { return db::Variant::FromDateTime(Value); }

// The first Count characters of a UTF-8 text.
std::string FirstCharacters(const std::string& Text, size_t Count)
{
    // i ends at the byte where character Count + 1 starts, or at the end of the text. Continuation
    // bytes (10xxxxxx) are never counted, so a multi-byte character is kept whole or left out
    // whole. Example: "abc" with Count 2 breaks at i = 2 and gives "ab".
    size_t i = 0;
    for (size_t chars = 0; i < Text.size(); ++i)
        if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80 && chars++ == Count)
            break;
    return Text.substr(0, i);
}

void AddMonths(int& Year, int& Month, int32_t Months)
{
    // Counts months from year 0 so that carries across years come from one division. Example:
    // November 2023 plus 3 gives 2023*12 + 10 + 3 = 24289, which is year 2024 and remainder 1, so
    // February 2024.
    int64_t total = static_cast<int64_t>(Year) * 12 + (Month - 1) + Months;
    Year = static_cast<int>(total / 12);
    Month = static_cast<int>(total % 12) + 1;
}

// The date advanced by days, months and years; a day beyond the new month's
// end becomes its last day.
double IncDate(double Date, int32_t Days, int32_t Months, int32_t Years)
{
    int y = 0, m = 0, d = 0;
    // Years go in as twelve months each, so one clamp to the month end covers both. Example: 31
    // January 2024 plus one month is clamped to 29 February 2024.
    rtl::DecodeDate(Date, y, m, d);
    AddMonths(y, m, Months + Years * 12);
    const int last = rtl::DaysInAMonth(y, m);
    // The time of day is taken off before re-encoding and added back afterwards, so only the date
    // part moves. Days are added after the clamp, so they count from the clamped day.
    const double time = Date - std::floor(Date);
    return rtl::EncodeDate(y, m, std::min(d, last)) + Days + time;
}

// The difference between two dates in days, months and years (the later minus
// the earlier): the whole months that, added to the earlier date, do not pass
// the later one, then the days left. A month end clamps as in IncDate, so the
// days never turn negative (31 January to 1 March: one month and one day).
void DateDiff(double Date1, double Date2, int32_t& Days, int32_t& Months, int32_t& Years)
{
    // The order of the arguments does not matter, and the times of day are dropped before
    // counting. Example: 15 March 2024 to 10 May 2025 gives 14 calendar months. Adding 14 months
    // reaches 15 May 2025, which is past the later date, so 13 months remain, reaching 15 April
    // 2025. That leaves 25 days, 1 year and 1 month.
    if (Date1 > Date2)
        std::swap(Date1, Date2);
    Date1 = std::floor(Date1);
    Date2 = std::floor(Date2);
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    rtl::DecodeDate(Date1, y1, m1, d1);
    rtl::DecodeDate(Date2, y2, m2, d2);
    int32_t months = (y2 - y1) * 12 + (m2 - m1);
    // The month count taken from the calendar fields overshoots by at most one, when the later day
    // of the month is before the clamped earlier day. One step back is enough for that.
    if (months > 0 && IncDate(Date1, 0, months, 0) > Date2)
        --months;
    Days = static_cast<int32_t>(Date2 - IncDate(Date1, 0, months, 0));
    Years = months / 12;
    Months = months % 12;
}

// The date of day 1 (Monday) of the ISO week of the year.
double WeekToDate(int32_t Year, int32_t Week)
{
    // 4 January always lies in ISO week 1, so that week's Monday is found by stepping back from it
    // to the Monday.
    const double jan4 = rtl::EncodeDate(Year, 1, 4);
    // This maps a DayOfWeek result of 2 to 1 and a result of 1 to 7. Example: in 2021, 4 January
    // is a Monday, so week 1 starts that day and week 3 starts on 18 January.
    const int isoDay = (rtl::DayOfWeek(jan4) + 5) % 7 + 1;  // Monday 1 .. Sunday 7
    return jan4 - (isoDay - 1) + 7.0 * (Week - 1);
}

std::string Base64Payload(db::TDataSet* Data, const std::string& FieldName)
{
    std::string text = Data->FieldByName(FieldName)->AsString();
    // A PNG data-URL prefix is removed wherever it occurs, so the field may hold either a bare
    // base64 text or a data URL.
    text = rtl::StringReplace(text, "data:image/png;base64,", "", rtl::rfReplaceAll);
    return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

// Throws on bytes that QImage cannot read. Pixel (x, y) lands at (h-1-y, x): the old top row
// becomes the new right-hand column and the old left column becomes the new top row. The result is
// always PNG, whatever the input format.
std::string RotateLeft(const std::string& Bytes)
{
    QImage image;
    if (!image.loadFromData(QByteArray::fromStdString(Bytes)))
        throw rtl::Exception("The picture cannot be read");
    // The width and height are swapped, and the pixel format is kept from the source.
    QImage rotated(image.height(), image.width(), image.format());
    const int h = image.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < image.width(); ++x)
            rotated.setPixel(h - 1 - y, x, image.pixel(x, y));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    rotated.save(&buffer, "PNG");
    return out.toStdString();
}

}  // namespace

std::string CurrencyLeftAlignedWithAsteriks(double Value, int32_t Digits, int32_t Decimals, int32_t Places)
{
    // Both counts are clamped, so out-of-range arguments cannot produce a pattern longer than 18
    // decimal places.
    const int32_t decimals = std::clamp(Decimals, 0, 18);
    const int32_t digits = std::clamp(Digits, 1, 18);
    // Digits bounds the significant digits: round to what remains after the
    // whole part.
    const double magnitude = std::fabs(Value) >= 1 ? std::floor(std::log10(std::fabs(Value))) + 1 : 1;
    const int32_t shown = std::max(0, std::min(decimals, digits - static_cast<int32_t>(magnitude)));
    std::string pattern = "#,##0";
    if (decimals > 0)
        pattern += "." + std::string(static_cast<size_t>(shown), '0') + std::string(static_cast<size_t>(decimals - shown), '0');
    // The separators come from the current format settings, so a preceding FLOATUS or FLOATEU
    // changes the output.
    const std::string text = rtl::FormatFloat(pattern, Value);
    // A negative Places counts as 0, so any value then throws. The length is counted in bytes.
    // Example: 1234.5 with 2 decimals and Places 12 gives an 8-character "1,234.50", padded to
    // "****1,234.50" when the thousand separator is a comma.
    const size_t length = static_cast<size_t>(std::max<int64_t>(Places, 0));
    if (text.size() > length)
        throw rtl::EConvertError(rtl::Format("Value %s already contains over %d characters", {text, Places}));
    return std::string(length - text.size(), '*') + text;
}

std::string PeriodeSelectionStr(const std::string& FromField, const std::string& UntilField,
                                const std::string& DateFrom, const std::string& DateUntil)
{
    const std::string& F = FromField;
    const std::string& U = UntilField;
    auto quoted = [](const std::string& DateText) {
        return "\"" + rtl::FormatDateTime("mm/dd/yyyy", rtl::StrToDate(DateText), AlgStatementFormatSettings()) + "\"";
    };
    // The dates are re-formatted as month/day/year with the statement format settings and quoted,
    // as the filter text expects.
    const std::string DF = quoted(DateFrom);
    const std::string DU = quoted(DateUntil);
    // A row matches when its From..Until period overlaps DateFrom..DateUntil. The cases are: it
    // starts inside and ends after; it starts before the end and ends inside; it lies wholly
    // inside; it has started and has no end (Until null or holding the zero date 12/30/1899); or
    // it starts before and ends after the range.
    std::string s = "(((" + F + " <= " + DU + ") and " + "(" + F + " >= " + DF + ") and " + "(" + U + " >= " + DU +
                    ")) or " + "((" + F + " <= " + DU + ") and " + "(" + U + " >= " + DF + ") and " + "(" + U +
                    " <= " + DU + ")) or " + "((" + F + " >= " + DF + ") and " + "(" + F + " <= " + DU + ") and " +
                    "(" + U + " >= " + DF + ") and " + "(" + U + " <= " + DU + ")) or " + "((" + F + " <= " + DU +
                    ") and " + "((" + U + "=\"12/30/1899\") or (" + U + " is null))) or " + "((" + F + " < " + DF +
                    ") and " + " (" + U + "> " + DU + ")))";
    // Every "-" in the finished text becomes "/", including any that occur in the field names.
    return rtl::StringReplace(s, "-", "/", rtl::rfReplaceAll);
}

// ---- the data module

TDMKVDesignReport::TDMKVDesignReport(rtl::TComponent* AOwner)
    : TDMKVReport(AOwner),
      FReport(rtl::New<report::TReport>(this)),
      FqryReports(rtl::New<TUniKvQuery>(this)),
      FkbmReports(rtl::New<TKvkbmMemTable>(this)),
      FPreviousYear(rtl::New<reportfn::TPreviousYearDatabase>(this))
{
    // These components are owned by the module, so they are freed with it.
    FReport->SetName("frxReport");
    FqryReports->SetName("qryReports");
    FqryReports->SetDatabaseName(DefaultDatabaseName);
    // The aliases here match the field names of the memory table below, and LoadReportList copies
    // the rows field by field by name.
    FqryReports->SQL()->SetText(
        "select \r\n  WFD_ID as ID,\r\n  WFD_DESCRIPTION as Description,\r\n  WFD_REPORTORDER as ReportOrder,\r\n"
        "  tab.DS_DESCRIPTION as Tab,\r\n  subtab.DS_DESCRIPTION as SubTab,\r\n  tab.DS_VALUE as TabID,\r\n"
        "  DOCUMENTCLASS as DOCUMENTCLASS,\r\n  WFD_FILTER as RFILTER,\r\n  WFD_ORDER as SORTORDER,\r\n"
        "  WFD_PARAMS as PARAMS,\r\n  WFD_SYSTEM,\r\n  WFD_NAME,\r\n  wfd_owned_by,\r\n  WFD_DATE_INSERTED,\r\n"
        "  WFD_DATE_MODIFIED\r\nfrom \r\n  TBL_WORKFLOW_DESC\r\n  left join \r\n    TBL_DESCRIPTIONS tab on \r\n"
        "      (WFD_GROUP = tab.DS_VALUE and tab.DS_GROUP = \"RPTAB\")\r\n  left join\r\n"
        "    TBL_DESCRIPTIONS subtab on \r\n      (WFD_SUBCODE = subtab.DS_VALUE and subtab.DS_GROUP = \"RPSUB\")\r\n"
        "where \r\n  WFD_KIND = :REPORTGROUP\r\norder by wfd_id");
    // The parameter is typed ahead of time because SetKind and the loaders set it before each
    // Open.
    FqryReports->ParamByName("REPORTGROUP")->SetDataType(db::TFieldType::ftInteger);
    FkbmReports->SetName("kbmReports");
    // These are the field definitions of the memory table that holds the catalogue list. Sizes are
    // only given for string fields.
    struct {
        const char* Name;
        db::TFieldType Type;
        int32_t Size;
    } const columns[] = {
        {"ID", db::TFieldType::ftInteger, 0},          {"DESCRIPTION", db::TFieldType::ftString, 100},
        {"REPORTORDER", db::TFieldType::ftInteger, 0}, {"TAB", db::TFieldType::ftString, 60},
        {"SUBTAB", db::TFieldType::ftString, 60},      {"TABID", db::TFieldType::ftString, 10},
        {"DOCUMENTCLASS", db::TFieldType::ftString, 150}, {"RFILTER", db::TFieldType::ftMemo, 0},
        {"SORTORDER", db::TFieldType::ftMemo, 0},      {"PARAMS", db::TFieldType::ftMemo, 0},
        {"WFD_SYSTEM", db::TFieldType::ftInteger, 0},  {"WFD_NAME", db::TFieldType::ftString, 250},
        {"wfd_owned_by", db::TFieldType::ftString, 100}, {"WFD_DATE_INSERTED", db::TFieldType::ftDateTime, 0},
        {"WFD_DATE_MODIFIED", db::TFieldType::ftDateTime, 0},
    };
    for (const auto& c : columns)
        FkbmReports->FieldDefs()->Add(c.Name, c.Type, c.Size, false);
    PropertiesDialog = ReportWindows().DesignReportProperties;
    // The functions' progress window is the library's shared data-loading
    // window: a caption and a text shown together, closed by DeleteMessageScreen.
    ProgressWindow = [this](const std::string& Name, const std::string& Text) {
        // Caption and progress text are kept between calls, so a SHOWMESSAGESCREEN shows the
        // latest of both. Any name other than the three listed here opens the window.
        TdmWageReports::TLoadDataWindow& window = TdmWageReports::LoadDataWindow();
        if (Name == "DELETEMESSAGESCREEN") {
            FProgressShown = false;
            if (window.Close)
                window.Close();
            return;
        }
        if (Name == "CAPTIONMESSAGESCREEN")
            FProgressCaption = Text;
        else if (Name == "PROGRESMESSAGE")
            FProgressText = Text;
        else
            FProgressShown = true;
        // Caption and progress updates reach the window only after it has been shown, and they
        // keep updating it until DELETEMESSAGESCREEN clears FProgressShown.
        if (FProgressShown && window.Show)
            window.Show(FProgressCaption, FProgressText);
    };
    // The module starts with no definition loaded and no run parameters, so the first GetReport or
    // LoadStoredReport reads the catalogue.
    ReportRunMode = 0;
    FReportLoaded = false;
    ReportParams.reset();
}

TDMKVDesignReport::~TDMKVDesignReport()
{
    // The previous year's connection closes with its holder, a component of
    // the module.
    RestoreSeparators();
    FIdLists.reset();
}

// This is the connection held by the previous-year holder, which OPENDATABASEPREVIOUSYEAR opens
// and CLOSEDATABASEPREVIOUSYEAR closes.
TUniKvConnection* TDMKVDesignReport::PreviousYearConnection() const { return FPreviousYear->Connection(); }

// Null when the attached item or overview form does not implement the design-report interface.
// Every caller checks for that.
IDesignReportItem* TDMKVDesignReport::Item() const { return dynamic_cast<IDesignReportItem*>(ReportItem); }

IDesignReportOverview* TDMKVDesignReport::Overview() const
{
    return dynamic_cast<IDesignReportOverview*>(OverviewForm);
}

report::TReport* TDMKVDesignReport::GetReport()
{
    // Callers always get the report after a load attempt. It may still be empty when the catalogue
    // has no row for ReportId.
    EnsureReportLoaded();
    return FReport;
}

void TDMKVDesignReport::SetKind(int32_t AKind)
{
    TDMKVReport::SetKind(AKind);
    // Keeps the catalogue query's group parameter in step with the kind the base class stored.
    FqryReports->ParamByName("REPORTGROUP")->SetAsInteger(Kind);
}

void TDMKVDesignReport::Setup()
{
    // The functions are added first, so the report already knows them when the base setup runs.
    RegisterUserFunctions();
    TDMKVReport::Setup();
}

void TDMKVDesignReport::LoadStoredReport()
{
    EnsureReportLoaded();
    // Reports log to the configured report log (the program has no fixed
    // folder for it).
    LogFileName = ReportSettings().LogFileName;
}

void TDMKVDesignReport::EnsureReportLoaded()
{
    if (FReportLoaded)
        return;
    // Until a definition is loaded every call reads the catalogue afresh: the
    // row, or its definition, may have been imported since the last look.
    FqryReports->Close();
    // The catalogue is queried per group (Kind), so a ReportId from another group is not found.
    FqryReports->ParamByName("REPORTGROUP")->SetAsInteger(Kind);
    FqryReports->Open();
    if (!FqryReports->Locate("ID", db::Variant(ReportId))) {
        // The empty report stays, the next call looks again, and until a
        // definition is loaded the output refuses rather than print nothing.
        SetMissingDefinition(rtl::Format(TranslateText("Rapport %s staat niet in de rapportcatalogus van groep %s: er "
                                                       "is niets af te drukken."),
                                         {std::to_string(ReportId), std::to_string(Kind)}));
        return;
    }
    // This stays false when the definition cannot be loaded, so the next call queries again.
    FReportLoaded = LoadCatalogueDefinition(*FReport, ReportId);
}

std::string TDMKVDesignReport::StoredDefinition(int32_t Id)
{
    // The module's shared query is reused, and it is closed after reading so other users of qryKv
    // find it free. An id with no row gives an empty text.
    TUniKvQuery* query = qryKv();
    query->Close();
    query->SQL()->SetText("select WFD_REPORT, WFD_DESCRIPTION from TBL_WORKFLOW_DESC \r\nwhere WFD_ID = :ID");
    query->ParamByName("ID")->SetAsInteger(Id);
    query->Open();
    const std::string definition = query->Eof() ? std::string() : query->FieldByName("WFD_REPORT")->AsString();
    query->Close();
    return definition;
}

int32_t TDMKVDesignReport::GetDateKind()
{
    IDesignReportOverview* form = Overview();
    // 0 when no overview form is attached.
    return form ? form->DateKind() : 0;
}

std::string TDMKVDesignReport::PeriodeSelectionText(const std::string& FromField, const std::string& UntilField,
                                                    const std::string& DateFrom, const std::string& DateUntil)
{
    // Returns the filter-text form. SqlFunction builds the SQL form of the same condition itself.
    return PeriodeSelectionStr(FromField, UntilField, DateFrom, DateUntil);
}

void TDMKVDesignReport::RegisterUserFunctions()
{
    // These functions also get an SQL variant, used when the report expands them into a query. All
    // other declarations are plain functions.
    static const char* const sqlFunctions[] = {"REPORTDATAFILTER", "PERIODESELECTIONSTR", "QRYDATEFROM",
                                               "QRYDATEUNTIL",     "PERIODFROM",          "PERIODUNTIL",
                                               "USERCODE",         "MODULESCREENSELECTION", "SPLITIDSINSMALLERCHUNCKS"};
    auto handler = [this](const std::string& Name, std::vector<db::Variant>& Params) {
        bool handled = false;
        try {
            // The handled flag is not looked at here. An unknown name returns an empty variant
            // from frxReportUserFunction.
            return frxReportUserFunction(Name, Params, handled);
        } catch (const std::exception& E) {
            // The called name goes to the report log; the error stops the preparation.
            Log("Error in report function " + Name + ": " + E.what());
            throw;
        }
    };
    auto sqlHandler = [this](const std::string& Name, std::vector<db::Variant>& Params) {
        return SqlFunction(Name, Params);
    };
    for (const TDesignReportFunction& fn : DesignReportFunctions()) {
        // Names are matched in upper case, as every function switch below compares them.
        const std::string upper = rtl::UpperCase(report::ParseFunctionDeclaration(fn.Declaration).Name);
        bool producesSql = false;
        for (const char* name : sqlFunctions)
            producesSql = producesSql || upper == name;
        if (producesSql)
            FReport->AddSqlFunction(fn.Declaration, fn.Category, fn.Description, handler, sqlHandler);
        else
            FReport->AddFunction(fn.Declaration, fn.Category, fn.Description, handler,
                                 reportfn::HasEffect(upper) ? report::TFunctionEffect::OncePerRow
                                                            : report::TFunctionEffect::None);
    }
}

// ---- the filter of the report screen

std::vector<std::string> TDMKVDesignReport::ReportDataFilter(const std::string& FilterName)
{
    // The run parameters, when they name the filter at all, override the item's value, even with
    // an empty list.
    std::optional<std::vector<std::string>> values;
    IDesignReportItem* item = Item();
    if (item)
        values = item->FilterValues(FilterName);
    std::optional<std::vector<std::string>> params = ParamFilterValues(FilterName);
    const bool fromParams = params.has_value();
    if (params)
        values = std::move(params);
    // Only WNM and PERS (employee numbers) are checked against the employees the user may see. Any
    // other filter returns its values as given.
    if (!rtl::SameText(FilterName, "WNM") && !rtl::SameText(FilterName, "PERS")) {
        // A report's own filter has no fallback: without a value its
        // selection selects nothing, which the report log says, and why.
        if (!values || values->empty())
            LogSelectionWithoutValue(FilterName, [&]() -> std::string {
                if (fromParams)
                    return "the parameters give it no value";
                if (item)
                    return item->NoValueReason(FilterName);
                if (ReportParams)
                    return "the parameters do not give it";
                return "the run was given no parameters";
            });
        // An absent value returns an empty list. Logging only takes place when a log file is set.
        if (!values)
            return {};
        NoteEmployeeChoice(FilterName, *values, TValuesFrom::Choice);
        return *values;
    }
    TValuesFrom from = TValuesFrom::Choice;
    std::string why;
    // The employees the user may see: without a choice all of them; a choice
    // is held to them, and the report log names whom it leaves out (a number
    // whose wage data are gone, a choice the list no longer offers).
    const TEmployeeLimits limits = reportfn::RunEmployeeLimits(*this);
    // With no choice the user gets every allowed employee, and the source is marked as the user's
    // limits or as everyone depending on whether limits apply.
    const std::vector<std::string> allowed = reportfn::AllowedEmployeeNumbers(limits);
    if (!values) {
        values = allowed;
        from = limits.Any() ? TValuesFrom::UsersLimits : TValuesFrom::Everyone;
    } else {
        std::vector<std::string> left;
        // The choice is cut to the allowed numbers, and the rest are collected in left for the
        // log.
        values = reportfn::ChosenEmployees(*values, allowed, left);
        // The left-out numbers are logged only once per filter name, in upper case, per run,
        // because a report may call the filter for every row.
        if (!left.empty() && !LogFileName.empty() && FLeftOutSaid.insert(rtl::UpperCase(FilterName)).second)
            Log(ReportDescription() + ": the selection " + ReportLogQuoted(FilterName) + " " +
                reportfn::LeftOutText(left, limits));
    }
    // An empty result gets a reason, which LogEmptyEmployeeSelection writes.
    if (values->empty())
        why = reportfn::NobodyAllowedReason(limits, allowed);
    LogEmptyEmployeeSelection(FilterName, *values, why);
    NoteEmployeeChoice(FilterName, *values, from);
    return *values;
}

namespace {

// The employee numbers of the departments (AFD) or districts (RAY) in
// Values; none when they cannot be told (values that are no department ids,
// more than one list of the engine holds).
std::optional<std::vector<std::string>> EmployeesOfChoice(const std::string& Name, const std::vector<std::string>& Values)
{
    // More than 1500 values gives no answer rather than one very long IN list.
    if (Values.size() > 1500)
        return std::nullopt;
    TWageReportSql sql;
    if (Name == "AFD") {
        std::vector<std::string> ids;
        for (const std::string& value : Values) {
            // A single department value that is not a decimal id makes the whole choice unusable,
            // so the caller skips this cross-check.
            const std::optional<int32_t> id = reportfn::DecimalId(value);
            if (!id)
                return std::nullopt;
            ids.push_back(std::to_string(*id));
        }
        // District values are quoted as text, while department ids are used as numbers.
        sql = DepartmentEmployeesSql(ids);
    } else {
        // Any time in the district: the report's own dates may narrow it
        // further, never widen it.
        sql = {"select distinct n.PE_WERKNEMERNUMMER from TBL_WERKNEMER_RAYON r "
               "inner join TBL_WERKNEMER_NAW n on (n.PE_REL_ID = r.WR_REL_ID) where r.WR_RAYON in (" +
               report::SqlTextList(Values) + ")"};
    }
    // The query is owned and freed on return. Each row's first column is one employee number.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    SetQuerySql(query.Get(), sql);
    std::vector<std::string> numbers;
    for (query->Open(); !query->Eof(); query->Next())
        numbers.push_back(query->Fields()->Fields(0)->AsString());
    return numbers;
}

}  // namespace

void TDMKVDesignReport::NoteEmployeeChoice(const std::string& FilterName, const std::vector<std::string>& Values,
                                           TValuesFrom From)
{
    // Notes are kept in upper case, so "wnm" and "WNM" share one entry.
    const std::string name = rtl::UpperCase(FilterName);
    const bool employees = name == "WNM" || name == "PERS";
    // A report may ask for a filter once per row: each is noted once.
    if (LogFileName.empty() || (!employees && name != "AFD" && name != "RAY") ||
        !FEmployeeChoices.emplace(name, std::make_pair(Values, From)).second)
        return;
    // Each time a new choice is noted, every employee list is checked against the department and
    // district choices noted so far, so the order of the calls does not matter.
    for (const char* employeeFilter : {"WNM", "PERS"}) {
        auto chosen = FEmployeeChoices.find(employeeFilter);
        // No employee at all is said by LogEmptyEmployeeSelection.
        if (chosen == FEmployeeChoices.end() || chosen->second.first.empty())
            continue;
        // Employee numbers are whole numbers: "+1001" and " 1001" name 1001.
        std::set<std::string> left;
        for (const std::string& number : chosen->second.first)
            if (report::IsWholeNumberText(number))
                try {
                    left.insert(report::SqlInteger(number));
                } catch (const report::EReportError&) {  // past 64 bits: no employee's
                }
        for (const char* other : {"AFD", "RAY"}) {
            auto choice = FEmployeeChoices.find(other);
            // Once an earlier choice has emptied left, later choices are not queried.
            if (choice == FEmployeeChoices.end() || left.empty())
                continue;
            const auto employeesOf = EmployeesOfChoice(other, choice->second.first);
            if (!employeesOf)
                continue;
            std::set<std::string> met;
            for (const std::string& number : *employeesOf)
                if (left.count(number))
                    met.insert(number);
            // The remaining set narrows with each choice. Example: WNM {1001, 1002} and AFD
            // employees {1002, 1003} leave {1002}. If RAY then gives only {1003}, nobody meets and
            // the log line is written.
            if (!met.empty()) {
                left = std::move(met);
                continue;
            }
            // The employees and this choice do not meet: the report prints
            // nobody of them.
            const TValuesFrom from = chosen->second.second;
            const std::string whom = from == TValuesFrom::Choice        ? "the selection " + ReportLogQuoted(employeeFilter)
                                     : from == TValuesFrom::UsersLimits ? std::string("the employees the user may see")
                                                                        : std::string("the employees");
            Log(ReportDescription() + ": the selection holds no employee: the selection " + ReportLogQuoted(other) +
                " holds none of " + whom);
            // Emptying the noted list makes later calls skip this employee filter, so the line
            // appears only once per run.
            FEmployeeChoices[employeeFilter].first.clear();  // said once
            break;
        }
    }
}

void TDMKVDesignReport::LogSelectionWithoutValue(const std::string& FilterName,
                                                 const std::function<std::string()>& Why)
{
    // A report may ask for a filter once per row: each is said once, and why
    // is asked once (it may read the overview's list).
    if (LogFileName.empty() || !FValuelessSelections.insert(FilterName).second)
        return;
    const std::string why = Why();
    Log(ReportDescription() + ": the selection " + ReportLogQuoted(FilterName) + " holds no value" +
        (why.empty() ? "" : " (" + why + ")"));
}

// ---- previous year

std::string TDMKVDesignReport::GetDatabaseNamePreviousYear()
{
    // The name comes from the holder's static method and does not depend on whether the connection
    // is open.
    return reportfn::TPreviousYearDatabase::DatabaseName();
}

TUniKvConnection* TDMKVDesignReport::OpenDatabasePreviousYear() { return FPreviousYear->Open(); }

void TDMKVDesignReport::CloseDataBasePreviousYear() { FPreviousYear->Close(); }

// ---- separators

void TDMKVDesignReport::RestoreSeparators()
{
    // Without a prior FLOATUS or FLOATEU there is nothing to undo. The flag is cleared, so a
    // second call does nothing.
    if (!FSeparatorsChanged)
        return;
    rtl::FormatSettings.ThousandSeparator = FSavedThousand;
    rtl::FormatSettings.DecimalSeparator = FSavedDecimal;
    FSeparatorsChanged = false;
}

void TDMKVDesignReport::Finish()
{
    RestoreSeparators();
    // All per-run state is dropped before the base finish: separators, id lists, noted choices and
    // the selections already said. The next run then logs anew.
    FIdLists.reset();
    FEmployeeChoices.clear();
    FValuelessSelections.clear();
    TDMKVReport::Finish();
}

// ---- the functions

db::TDataSet* TDMKVDesignReport::NamedDataSet(const std::string& Name, bool* ModuleOwned) const
{
    if (ModuleOwned)
        *ModuleOwned = false;
    // The module's own datasets take precedence over report datasets of the same name. ModuleOwned
    // tells the caller which one was found.
    if (auto* own = dynamic_cast<db::TDataSet*>(FindComponent(Name))) {
        if (ModuleOwned)
            *ModuleOwned = true;
        return own;
    }
    return FReport->FindDataSet(Name);
}

db::Variant TDMKVDesignReport::SqlFunction(const std::string& Name, std::vector<db::Variant>& P)
{
    if (Name == "REPORTDATAFILTER") {
        // REPORTDATAFILTER writes the joined values into its second argument and returns the
        // matching SQL condition. The id lists in FIdLists live until Finish.
        const std::string name = Text(P.at(0));
        const std::vector<std::string> values = ReportDataFilter(name);
        P.at(1) = JoinComma(values);  // the var argument, as the expression's function writes it
        return reportfn::FilterValueListSql(name, values, FIdLists);
    }
    if (Name == "PERIODESELECTIONSTR") {
        // The field names are checked as identifiers and the dates are written as SQL date
        // literals, so argument text is not pasted in raw. The clauses are the same as in
        // PeriodeSelectionStr, with the zero date written as an ISO literal.
        const std::string F = report::SqlIdentifier(Text(P.at(0)));
        const std::string U = report::SqlIdentifier(Text(P.at(1)));
        const std::string DF = report::SqlDate(rtl::StrToDate(Text(P.at(2))));
        const std::string DU = report::SqlDate(rtl::StrToDate(Text(P.at(3))));
        return "(((" + F + " <= " + DU + ") and (" + F + " >= " + DF + ") and (" + U + " >= " + DU + ")) or ((" + F +
               " <= " + DU + ") and (" + U + " >= " + DF + ") and (" + U + " <= " + DU + ")) or ((" + F + " >= " + DF +
               ") and (" + F + " <= " + DU + ") and (" + U + " >= " + DF + ") and (" + U + " <= " + DU + ")) or ((" +
               F + " <= " + DU + ") and ((" + U + " = '1899-12-30') or (" + U + " is null))) or ((" + F + " < " + DF +
               ") and (" + U + " > " + DU + ")))";
    }
    if (Name == "QRYDATEFROM" || Name == "QRYDATEUNTIL") {
        IDesignReportOverview* form = Overview();
        // The literal null is returned when no overview is attached, so the query still parses.
        if (!form)
            return "null";
        return report::SqlDate(Name == "QRYDATEFROM" ? form->DateFrom() : form->DateUntil());
    }
    if (Name == "MODULESCREENSELECTION") {
        std::vector<std::string> ids;
        rtl::TStringList list;
        bool handled = false;
        // The display form of the function gives a comma list. Each entry is turned into an SQL
        // integer, and the result is an SQL value list.
        list.SetCommaText(Text(frxReportUserFunction(Name, P, handled)));
        for (int32_t i = 0; i < list.Count(); ++i)
            ids.push_back(report::SqlInteger(list.Strings(i)));
        return report::SqlValueList(ids);
    }
    if (Name == "SPLITIDSINSMALLERCHUNCKS")
        return AlgInListCondition(Int(P.at(0)), Text(P.at(1)), Text(P.at(2)), false, false);
    // Whole numbers: periods and the user code.
    bool handled = false;
    // The remaining SQL names (PERIODFROM, PERIODUNTIL and USERCODE) are whole numbers. Their
    // display result goes through AsInt64 and comes out as an SQL integer literal.
    return report::SqlInteger(std::to_string(frxReportUserFunction(Name, P, handled).AsInt64()));
}

db::Variant TDMKVDesignReport::frxReportUserFunction(const std::string& Name, std::vector<db::Variant>& P,
                                                     bool& Handled)
{
    // The groups are tried in order, and the first that sets Handled answers. A name taken by an
    // earlier group is never seen by a later one. After each group that did not match, Handled is
    // set back to true so that a match in this function's own branches reports as handled.
    if (db::Variant result = reportfn::CommonReportFunction(*this, Name, P, Handled); Handled)
        return result;
    Handled = true;
    TKVSession* session = Session();
    IDesignReportOverview* form = Overview();
    if (Name == "OPTIONAVAILABLE")
        return Bool(session && session->HasActivity(Int(P.at(0))));
    if (Name == "OPTIONISALLOWED")
        return Bool(session && session->HasUserRight(Int(P.at(0))));
    if (db::Variant result = DataSetFunction(Name, P, Handled); Handled)
        return result;
    Handled = true;
    if (Name == "GETCOPYRIGHT")
        return "\xC2\xA9 Korvane";
    if (Name == "REPORTDATAFILTER") {
        std::string text = JoinComma(ReportDataFilter(Text(P.at(0))));
        // The second argument is a var argument that gets the same text that is returned.
        P.at(1) = text;
        return text;
    }
    if (Name == "REPORTDATAORDER") {
        IDesignReportItem* item = Item();
        std::string text = item ? item->SortOrderText() : std::string();
        // The order text is written into the first argument as well as returned. It is empty when
        // no item is attached.
        P.at(0) = text;
        return text;
    }
    if (Name == "REPORTDATAOPTION") {
        IDesignReportItem* item = Item();
        return item ? item->OptionValue(Text(P.at(0))) : db::Variant(std::string());
    }
    if (Name == "REPORTDATAGLOBALOPTION") {
        if (!form)
            return {};
        // A missing option gives a null variant, and so does a missing form.
        std::optional<db::Variant> value = form->GlobalOption(Text(P.at(0)));
        return value ? *value : db::Variant();
    }
    if (db::Variant result = DateFunction(Name, P, Handled); Handled)
        return result;
    Handled = true;
    if (Name == "PERIODESELECTIONSTR")
        return PeriodeSelectionText(Text(P.at(0)), Text(P.at(1)), Text(P.at(2)), Text(P.at(3)));
    if (Name == "MODULESCREENSELECTION") {
        int32_t type = 0;
        std::string text;
        if (form) {
            const std::string range = form->PrintRangeName();
            // Type 1 means the ids of the selected items and 2 means a number range. Any other
            // print range gives 0 and an empty text. The type goes into the first argument when
            // one is passed.
            if (range == "Geselecteerde items")
                text = form->SelectedIdsText(), type = 1;
            else if (range == "Nummers")
                text = form->NumbersRangeText(), type = 2;
        }
        if (!P.empty())
            P[0] = type;
        return text;
    }
    if (Name == "FINDREPORTCOMPONENT") {
        const std::string name = Text(P.at(0));
        if (FReport->FindObject(name) || FReport->FindDataSet(name) || FReport->FindComponent(name))
            return name;
        // 0, not an empty text, tells the definition that no object, dataset or component has that
        // name.
        return 0;
    }
    if (Name == "FLOATUS" || Name == "FLOATEU") {
        // The settings are saved only on the first switch of a run, so RestoreSeparators goes back
        // to the original settings and not to an intermediate switch.
        if (!FSeparatorsChanged) {
            FSavedThousand = rtl::FormatSettings.ThousandSeparator;
            FSavedDecimal = rtl::FormatSettings.DecimalSeparator;
            FSeparatorsChanged = true;
        }
        if (Name == "FLOATUS")
            AlgSetEnglishSeparators();
        else
            AlgSetDutchSeparators();
        return {};
    }
    if (db::Variant result = DebugFunction(Name, P, Handled); Handled)
        return result;
    Handled = true;
    if (Name == "REPORTRUNMODE")
        return ReportRunMode;
    if (Name == "FILEEXIST")
        return Bool(AlgFileExists(Text(P.at(0))));
    if (Name == "GETDATABASENAMEPREVIOUSYEAR")
        return GetDatabaseNamePreviousYear();
    if (Name == "OPENDATABASEPREVIOUSYEAR") {
        TUniKvConnection* connection = OpenDatabasePreviousYear();
        // A null variant is returned when the connection cannot be opened.
        return connection ? db::Variant(connection->DatabaseName()) : db::Variant();
    }
    if (Name == "CLOSEDATABASEPREVIOUSYEAR") {
        CloseDataBasePreviousYear();
        return {};
    }
    if (Name == "DATASETTOCLIPBOARD") {
        const std::string name = Text(P.at(0));
        db::TDataSet* data = NamedDataSet(name);
        // Throws rather than returning, so the report's preparation stops.
        if (!data)
            throw rtl::Exception("No dataset " + name + " for the clipboard");
        AlgCopyDataSetToClipboard(data, Int(P.at(1)), Int(P.at(2)), true);
        return {};
    }
    if (Name == "SCROTATELEFTBITMAP")
        return RotateLeft(Text(P.at(0)));
    if (Name == "DECODEURLSTR" || Name == "LOADASBITMAP") {
        db::TDataSet* data = NamedDataSet(Text(P.at(0)));
        if (!data)
            return {};
        std::string bytes = Base64Payload(data, Text(P.at(1)));
        // LOADASBITMAP returns the bytes only when they decode to an image, and otherwise returns
        // null. DECODEURLSTR returns the decoded bytes either way.
        if (Name == "LOADASBITMAP" && !QImage::fromData(QByteArray::fromStdString(bytes)).isNull())
            return bytes;
        return Name == "LOADASBITMAP" ? db::Variant() : db::Variant(bytes);
    }
    if (Name == "LOG") {
        if (LogFileName.empty())
            LogFileName = ReportSettings().LogFileName;
        // The text comes from the definition or the data it logs: one line,
        // masked and cut like every other line of the report log, which is
        // made when missing.
        Log(Text(P.at(0)));
        return {};
    }
    if (Name == "DATEKIND")
        return GetDateKind();
    if (Name == "GETINDLPERIODBYDATE") {
        // The period of type P[1] holding the date: its number, its bounds into
        // the last two arguments; 0 and empty bounds when no period holds it.
        const std::string table = PeriodDivisionTable(Int(P.at(1)));
        if (table.empty())
            throw rtl::Exception("GetINDLPeriodByDate: unknown period type " + Text(P.at(1)));
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText("select first 1 NUMMER, PI_VAN, PI_TOT from " + table +
                              " where PI_VAN <= :D and PI_TOT >= :D order by NUMMER");
        // The date is floored so that a time of day on the last day of a period still falls within
        // PI_TOT. When periods overlap, the lowest number wins.
        query->ParamByName("D")->SetAsDate(std::floor(Date(P.at(0))));
        query->Open();
        if (query->Eof()) {
            // The bound arguments are cleared, so values from an earlier call do not remain.
            P.at(2) = db::Variant();
            P.at(3) = db::Variant();
            return 0;
        }
        P.at(2) = DateValue(query->FieldByName("PI_VAN")->AsDateTime());
        P.at(3) = DateValue(query->FieldByName("PI_TOT")->AsDateTime());
        return query->FieldByName("NUMMER")->AsInteger();
    }
    // Nothing in any group matched, and the caller decides what an unknown name means.
    Handled = false;
    return {};
}

db::Variant TDMKVDesignReport::DataSetFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled)
{
    // Handled starts true, and each matching branch returns with it. Only the final fall-through
    // clears it.
    Handled = true;
    bool moduleOwned = false;
    if (Name == "DATASETOPEN" || Name == "DATASETFIRST" || Name == "DATASETNEXT" || Name == "DATASETEOF" ||
        Name == "ISDATASETOPEN") {
        db::TDataSet* data = nullptr;
        try {
            // A lookup that throws counts as no dataset, and DataSetStep gets a null pointer.
            data = NamedDataSet(Text(P.at(0)));
        } catch (const std::exception&) {
        }
        // A name without a dataset is not at its end here.
        return reportfn::DataSetStep(Name, data, 0);
    }
    if (Name == "GETFRXDBDATASET" || Name == "GETFRXMEMTABLE") {
        const std::string name = Text(P.at(0));
        // The name is echoed when the dataset exists, and 0 is returned when it does not.
        return NamedDataSet(name) ? db::Variant(name) : db::Variant(0);
    }
    if (Name == "DATASETFINDFIELD") {
        db::TDataSet* data = NamedDataSet(Text(P.at(0)));
        return Bool(data && data->FindField(Text(P.at(1))));
    }
    if (Name == "LOOKUPBDE" || Name == "LOOKUPCOMBINED" || Name == "LOOKUP" || Name == "LOCATE") {
        try {
            db::TDataSet* data = NamedDataSet(Text(P.at(0)), &moduleOwned);
            if (!data)
                return Bool(false);
            const std::string fields = Text(P.at(1));
            // When LOCATE is given a field the dataset lacks, the dataset's field names are
            // written to the log and the result is false.
            if (Name == "LOCATE" && !data->FindField(fields)) {
                std::string names;
                for (int32_t i = 0; i < data->Fields()->Count(); ++i)
                    names += data->Fields()->Fields(i)->FieldName();
                Log("Dataset fieldnames " + names);
                return Bool(false);
            }
            // LOOKUP keys are whole numbers. The other look-ups pass the value as given.
            const db::Variant value = Name == "LOOKUP" ? db::Variant(P.at(2).AsInt64()) : P.at(2);
            // The module's own datasets answer True whatever the look-up found.
            return Bool(reportfn::LookupRow(data, fields, value,
                                            (Name == "LOOKUPCOMBINED" || Name == "LOOKUP") && moduleOwned));
        } catch (const std::exception&) {
            // Any error in a look-up answers false rather than stopping the report.
            return Bool(false);
        }
    }
    if (Name == "FILTER") {
        db::TDataSet* data = NamedDataSet(Text(P.at(0)));
        if (!data)
            return Bool(false);
        // Returns true whenever the dataset exists. How the filter text is applied rests with
        // SetFilterText.
        reportfn::SetFilterText(data, Text(P.at(1)));
        return Bool(true);
    }
    Handled = false;
    return {};
}

db::Variant TDMKVDesignReport::DateFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled)
{
    Handled = true;
    IDesignReportOverview* form = Overview();
    if (Name == "DATEFROM" || Name == "DATEUNTIL") {
        // The reference binds to the module's own field, so the first call fills it from the form
        // and later calls keep that value. DATEFROMUNTIL refreshes it.
        double& date = Name == "DATEFROM" ? DateFrom : DateUntil;
        if (date == 0 && form)
            date = Name == "DATEFROM" ? form->DateFrom() : form->DateUntil();
        // Display form: day-month-year.
        return rtl::FormatDateTime("dd-mm-yyyy", date);
    }
    if (Name == "QRYDATEFROM" || Name == "QRYDATEUNTIL") {
        if (!form)
            return std::string();
        // Without a form this gives an empty text, where SqlFunction gives the SQL literal null.
        return rtl::FormatDateTime("mm/dd/yyyy", Name == "QRYDATEFROM" ? form->DateFrom() : form->DateUntil(),
                                   AlgStatementFormatSettings());
    }
    // The form's period wins over the module's own field.
    if (Name == "PERIODFROM")
        return form ? form->GetPeriodFrom() : PeriodFrom;
    if (Name == "PERIODUNTIL")
        return form ? form->GetPeriodUntil() : PeriodUntil;
    if (Name == "DATEFROMUNTIL") {
        if (form) {
            // Both module dates are taken from the form on every call, and DATEFROM and DATEUNTIL
            // then return these values.
            DateFrom = form->DateFrom();
            DateUntil = form->DateUntil();
        }
        return reportfn::DateFromUntilText(DateFrom, DateUntil);
    }
    if (Name == "PERIODFROMUNTIL") {
        const int32_t from = form ? form->GetPeriodFrom() : PeriodFrom;
        const int32_t until = form ? form->GetPeriodUntil() : PeriodUntil;
        return reportfn::PeriodFromUntilText(from, until);
    }
    if (Name == "INCDATE")
        return DateValue(IncDate(Date(P.at(0)), Int(P.at(1)), Int(P.at(2)), Int(P.at(3))));
    if (Name == "DATEDIFF") {
        int32_t days = 0, months = 0, years = 0;
        DateDiff(Date(P.at(0)), Date(P.at(1)), days, months, years);
        // The three counts go into the var arguments, and the function itself returns null.
        P.at(2) = days, P.at(3) = months, P.at(4) = years;
        return {};
    }
    if (Name == "WEEKOFYEAR")
        return AlgWeekOfYear(Date(P.at(0)));
    if (Name == "WEEKTODATE")
        return DateValue(WeekToDate(Int(P.at(0)), Int(P.at(1))));
    if (Name == "DIFFWEEK")
        return AlgWeeksBetween(Date(P.at(0)), Date(P.at(1)));
    if (Name == "DIFFMONTHS")
        return AlgMonthsBetween(Date(P.at(0)), Date(P.at(1)));
    Handled = false;
    return {};
}

db::Variant TDMKVDesignReport::DebugFunction(const std::string& Name, std::vector<db::Variant>& P, bool& Handled)
{
    Handled = true;
    if (Name == "STARTLOG" || Name == "CLEARLOG") {
        // STARTLOG and CLEARLOG both empty the timing list. They do not touch the report log.
        FTimingLog.clear();
        return {};
    }
    if (Name == "WRITELOG") {
        // The list goes beside the report log. Without a module log file name, the configured name
        // is used.
        WriteBesideReportLog(LogFileName.empty() ? ReportSettings().LogFileName : LogFileName, Text(P.at(0)),
                             FTimingLog);
        return {};
    }
    if (Name == "LOGSTARTTIME") {
        // LogStart is a counter reading shared by all later LOGENDTIME calls until the next
        // LOGSTARTTIME.
        LogStart = TLogClass::GetCounter();
        return {};
    }
    if (Name == "LOGENDTIME") {
        if (static_cast<int32_t>(FTimingLog.size()) < kMaxTimingLines) {
            const int64_t now = TLogClass::GetCounter();
            // Each line holds the label, the start counter and the elapsed counter ticks. Example:
            // "Totals : 5000 : 120".
            FTimingLog.push_back(Text(P.at(0)) + " : " + std::to_string(LogStart) + " : " + std::to_string(now - LogStart));
        }
        return {};
    }
    if (Name == "DELETEMESSAGESCREEN" || Name == "PROGRESMESSAGE" || Name == "SHOWMESSAGESCREEN" ||
        Name == "CAPTIONMESSAGESCREEN") {
        // The first argument, or an empty text when there is none, goes to the progress window set
        // up in the constructor.
        if (ProgressWindow)
            ProgressWindow(Name, P.empty() ? std::string() : Text(P[0]));
        return {};
    }
    Handled = false;
    return {};
}

// ---- the designer

int32_t TDMKVDesignReport::StoreNewTab(const std::string& Caption)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select max(cast(DS_VALUE as integer)) as MAXVALUE \r\n"
                          "from TBL_DESCRIPTIONS where DS_GROUP = \"RPTAB\" ");
    query->Open();
    // The next tab value is one above the highest numeric value, or 1 when there is none.
    const int32_t next = (query->Eof() || query->Fields()->Fields(0)->IsNull() ? 0 : query->Fields()->Fields(0)->AsInteger()) + 1;
    query->Close();
    rtl::Owned<TCoreDataItem> tab(rtl::New<TCoreDataItem>());
    tab->SetTypeGroup("RPTAB");
    tab->SetValue(next);
    // The caption is cut to 255 characters, not bytes, without splitting a multi-byte character.
    tab->SetDescription(FirstCharacters(Caption, 255));
    // Posting in the new state stores the tab. The caller gets the value to use as the report's
    // tab id.
    tab->SetState(rsNew)->Post();
    return next;
}

bool TDMKVDesignReport::SaveDesignedReport(const std::string& Definition)
{
    {
        // If LoadFromText throws on the definition, the function leaves before anything is
        // written.
        rtl::Owned<report::TReport> check(rtl::New<report::TReport>());
        check->LoadFromText(Definition);
    }
    rtl::Owned<report::TReport> named(rtl::New<report::TReport>());
    named->LoadFromText(Definition);
    // The report's own name becomes the stored description, and an empty name is stored as null.
    const std::string title = named->ReportName();
    TUniKvQuery* query = qryKv();
    query->Close();
    // A report already in the catalogue is updated in place under EditedReportId. It keeps its
    // tab, order, filter and parameters.
    if (InCatalogue) {
        query->SQL()->SetText("update TBL_WORKFLOW_DESC \r\nset WFD_REPORT = :REPORT,\r\nWFD_DESCRIPTION = :TITLE ,\r\n"
                              "WFD_DATE_MODIFIED = cast (\"now\" as date)\r\nwhere \r\n  WFD_ID = :ID");
        query->ParamByName("ID")->SetAsInteger(EditedReportId);
        query->ParamByName("REPORT")->SetAsBlob(Definition);
        db::TParam* t = query->ParamByName("TITLE");
        if (title.empty()) {
            t->SetDataType(db::TFieldType::ftString);
            t->Clear();
        } else {
            t->SetAsString(title);
        }
        query->ExecSQL();
        return true;
    }
    // The dialog starts with the definition's own name.
    if (NewTitle.empty())
        NewTitle = title;
    // The properties dialog may be cancelled. Nothing is written then, and the result is false.
    if (!EditProperties(false))
        return false;
    query->SQL()->SetText(
        "insert into TBL_WORKFLOW_DESC \r\n  (WFD_ID, WFD_DESCRIPTION, WFD_KIND, WFD_REPORT, DOCUMENTCLASS,\r\n"
        "   WFD_GROUP, WFD_REPORTORDER, WFD_FILTER, WFD_ORDER, WFD_PARAMS, WFD_SYSTEM,\r\n   WFD_DATE_INSERTED)\r\n"
        "values \r\n  (:ID, :TITLE, :KIND, :REPORT, :DOCUMENTCLASS,\r\n"
        "   :TABID, :REPORTORDER,:FILTER, :SORTORDER, :PARAMS, :SYSTEM, cast (\"now\" as date))");
    // The new id comes from the catalogue's generator before the insert. It is kept in
    // EditedReportId, so later saves update this row.
    EditedReportId = AlgGeneratorValue(0, "KORVANE", "GN_WORKFLOW_DESC", 1);
    query->ParamByName("ID")->SetAsInteger(EditedReportId);
    query->ParamByName("DOCUMENTCLASS")->SetAsString(GetDocumentClass());
    db::TParam* t = query->ParamByName("TITLE");
    if (NewTitle.empty()) {
        t->SetDataType(db::TFieldType::ftString);
        t->Clear();
    } else {
        t->SetAsString(NewTitle);
    }
    query->ParamByName("KIND")->SetAsInteger(Kind);
    query->ParamByName("REPORT")->SetAsBlob(Definition);
    db::TParam* tab = query->ParamByName("TABID");
    // A tab id of 0 or below is stored as null, which means no tab.
    if (NewTabId > 0) {
        tab->SetAsInteger(NewTabId);
    } else {
        tab->SetDataType(db::TFieldType::ftInteger);
        tab->Clear();
    }
    query->ParamByName("REPORTORDER")->SetAsInteger(NewReportOrder);
    query->ParamByName("FILTER")->SetAsMemo(NewFilter);
    query->ParamByName("SORTORDER")->SetAsMemo(NewSortOrder);
    query->ParamByName("PARAMS")->SetAsMemo(NewParams);
    // Designed reports are stored as user reports (system 0).
    query->ParamByName("SYSTEM")->SetAsInteger(0);
    query->ExecSQL();
    // From now on SaveDesignedReport takes the update path.
    InCatalogue = true;
    return true;
}

void TDMKVDesignReport::LoadReportList()
{
    FqryReports->Close();
    // The list is read for the current group.
    FqryReports->ParamByName("REPORTGROUP")->SetAsInteger(Kind);
    FqryReports->Open();
    // Closing and reopening empties the memory table before the copy.
    FkbmReports->Close();
    FkbmReports->Open();
    for (FqryReports->First(); !FqryReports->Eof(); FqryReports->Next()) {
        FkbmReports->Append();
        for (int32_t i = 0; i < FkbmReports->Fields()->Count(); ++i) {
            db::TField* target = FkbmReports->Fields()->Fields(i);
            // Fields are matched by name. A null source, or a field the query lacks, leaves the
            // target empty.
            if (db::TField* source = FqryReports->FindField(target->FieldName()); source && !source->IsNull())
                target->SetAsVariant(source->AsVariant());
        }
        FkbmReports->Post();
    }
    // Both datasets end on the first row, ready for a grid or for browsing.
    FqryReports->First();
    FkbmReports->First();
}
