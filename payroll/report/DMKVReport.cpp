/*
 * Implements the base report data module and its helpers. The report log takes sanitised,
 * timestamped lines appended to a file and falls back to standard error when the file cannot be
 * written. Other helpers write files beside that log, and the export components are defined here
 * alongside TDMKVReport. The constructor creates the exporters and a one-row general dataset
 * filled from the employer tables; LoadCatalogueDefinition attaches that dataset to each loaded
 * report as "General". A run goes through RequireReport, then Prepare, then preview, print or PDF
 * export. Catalogue helpers read and update TBL_WORKFLOW_DESC, and the parameter helpers record
 * which JSON filter names a run has read.
 */
#include "DMKVReport.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DateUtils.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMemTable.h"
#include "KvMessages.h"
#include "Report.h"
#include "ReportSql.h"
#include "ReportOutput.h"
#include "ReportRender.h"
#include "FbClient.h"
#include "frxBDEComponents.h"
#include "Streams.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TextCodec.h"
#include "UniKv.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RTL_IMPLEMENT_CLASS(TReportExport, rtl::TComponent)
RTL_IMPLEMENT_CLASS(TReportPdfExport, TReportExport)
RTL_IMPLEMENT_CLASS(TDMKVReport, TDMKorVane)

// ---------------------------------------------------------------- settings and log

TProgramVersionTexts& ProgramVersionTexts()
{
    // Function-local static: one shared instance, created on first use, so version texts set at
    // start-up are the ones VersionText shows.
    static TProgramVersionTexts texts;
    return texts;
}

void SetTextOrNull(db::TParam* Param, const std::string& Value)
{
    // An empty value is stored as SQL NULL rather than as an empty text. The type is set first so
    // that the cleared parameter still has one.
    if (!Value.empty()) {
        Param->SetAsString(Value);
        return;
    }
    Param->SetDataType(db::TFieldType::ftString);
    Param->Clear();
}

namespace {

// The length of the UTF-8 character at Text[At]; 0 when the bytes there are
// no UTF-8 (a stray continuation byte, an overlong or cut sequence, a
// surrogate, past U+10FFFF).
size_t Utf8Length(const std::string& Text, size_t At)
{
    // Only the byte count that DecodeUtf8 returns is used; the decoded code point is ignored.
    char32_t code = 0;
    return rtl::DecodeUtf8(Text, At, code);
}

// Whether the UTF-8 character of Length bytes at Text[At] breaks, ends or
// turns a line round when shown: the C1 controls (with U+0085, the next
// line), the line and paragraph separators, and the bidirectional controls
// and marks (the Arabic letter mark, the left-to-right and right-to-left
// marks, the embeddings, overrides and isolates).
bool BreaksLine(const std::string& Text, size_t At, size_t Length)
{
    // Relies on the caller's Length coming from Utf8Length, so every byte indexed here exists. For
    // example, U+2028 arrives as E2 80 A8 and is caught by the 0x80 branch.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(Text[At + i]); };
    if (Length == 2)
        return (byte(0) == 0xC2 && byte(1) < 0xA0) ||  // U+0080..U+009F
               (byte(0) == 0xD8 && byte(1) == 0x9C);   // U+061C
    if (Length != 3 || byte(0) != 0xE2)
        return false;
    if (byte(1) == 0x80)
        return byte(2) == 0x8E || byte(2) == 0x8F ||  // U+200E, U+200F
               (byte(2) >= 0xA8 && byte(2) <= 0xAE);  // U+2028..U+202E
    return byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9;  // U+2066..U+2069
}

// Appends Text to the file FileName, making its folder when missing: empty
// when done, else why not (the system's words).
std::string AppendToFile(const std::string& FileName, const std::string& Text)
{
    const std::filesystem::path path(FileName);
    std::error_code folder;
    // A failure to create the folder is kept in folder rather than raised, so that open can still
    // be tried.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), folder);
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // When open fails, a failed folder creation is reported in preference to the open error,
    // because it is the cause.
    if (fd < 0)
        return folder ? folder.message() : std::strerror(errno);
    // One write per line: lines of processes that share the log stay whole.
    const bool written = rtl::WriteAll(fd, Text);
    // errno is saved before close, which could overwrite it.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written)
        return std::strerror(writeError);
    // A failed close is reported as well, even after a full write.
    return closed ? std::string() : std::strerror(errno);
}

}  // namespace

// Counts characters, not bytes. Each byte that is not UTF-8, each ASCII control character and each
// line-breaking character becomes one "?" and counts as one character. For example, MaxChars 3
// turns "ab\ncd" into "ab?...".
std::string ReportLogText(const std::string& Text, size_t MaxChars)
{
    std::string shown;
    // No character takes more than 4 bytes, hence the reservation.
    shown.reserve(std::min(Text.size(), MaxChars * 4));
    size_t chars = 0;
    for (size_t at = 0; at < Text.size();) {
        // Checked before the next character is taken, so a text of exactly MaxChars characters
        // gets no "...".
        if (chars == MaxChars)
            return shown + "...";
        ++chars;
        const size_t length = Utf8Length(Text, at);
        const unsigned char c = static_cast<unsigned char>(Text[at]);
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F)) || BreaksLine(Text, at, length)) {
            shown += '?';
            // A byte that is not UTF-8 is skipped on its own, so decoding resumes at the next
            // byte.
            at += length == 0 ? 1 : length;
            continue;
        }
        shown.append(Text, at, length);
        at += length;
    }
    return shown;
}

std::string ReportLogQuoted(const std::string& Text, size_t MaxChars)
{
    return "\"" + ReportLogText(Text, MaxChars) + "\"";
}

void AppendReportLog(const std::string& FileName, const std::string& Line)
{
    // A line without a word says nothing.
    if (FileName.empty() || rtl::Trim(Line).empty())
        return;
    // The timestamp is added after sanitising, and the newline after that, so the newline is the
    // only line break in what is written.
    const std::string line = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now()) + " " + ReportLogText(Line);
    const std::string why = AppendToFile(FileName, line + "\n");
    if (why.empty())
        return;
    // The line is not lost without a word: it goes to standard error, the
    // first of each log with the reason. The name comes from the
    // configuration and passes the same gate as the line.
    static std::mutex guard;
    static std::set<std::string> said;
    const std::lock_guard<std::mutex> lock(guard);
    std::string text;
    if (said.insert(FileName).second)
        text = "Het rapportlog " + ReportLogQuoted(FileName, MaxReportLogLine) + " kan niet worden geschreven (" +
               ReportLogText(why) + "); zijn regels volgen hier.\n";
    text += "Rapportlog: " + line + "\n";
    rtl::WriteAll(STDERR_FILENO, text);
}

void WriteBesideReportLog(const std::string& ReportLog, const std::string& FileName,
                          const std::vector<std::string>& Lines)
{
    // Only a bare name is accepted. "out.txt" passes, while "sub/out.txt", "." and ".." are
    // refused, as is a name with an embedded NUL.
    const std::filesystem::path plain(FileName);
    if (FileName.empty() || FileName == "." || FileName == ".." || plain.has_parent_path() ||
        plain.filename() != plain || FileName.find('\0') != std::string::npos)
        throw rtl::Exception("WriteLog takes a plain file name, not '" + FileName + "'");
    if (ReportLog.empty())
        throw rtl::Exception("WriteLog has no report log beside which to write " + FileName);
    const std::filesystem::path log(ReportLog);
    // A target with the report log's own name is refused before anything is opened.
    if (plain == log.filename())
        throw rtl::Exception("WriteLog cannot write over the report log " + ReportLog);
    // A log name without a folder puts the file in the current directory.
    const std::filesystem::path folder = log.has_parent_path() ? log.parent_path() : std::filesystem::path(".");
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string target = (folder / plain).string();
    // Opened without following a link and without truncating: what it is
    // decides whether it may be written.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw rtl::Exception("WriteLog cannot write " + target + ": " + std::strerror(errno));
    // Closes the descriptor on every path out, including each throw below.
    struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closeFile{fd};
    struct stat file {};
    struct stat reportLog {};
    // The target must be a regular file with a single link and must not be the report log's inode.
    // When the report log cannot be stat'ed, that last comparison is skipped.
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_nlink > 1 ||
        (::stat(ReportLog.c_str(), &reportLog) == 0 && reportLog.st_dev == file.st_dev &&
         reportLog.st_ino == file.st_ino))
        throw rtl::Exception("WriteLog writes only a file of its own, not " + target);
    std::string text;
    for (const std::string& line : Lines)
        text += line + "\n";
    // Truncation happens only after the checks, so a refused file keeps its content.
    if (::ftruncate(fd, 0) != 0)
        throw rtl::Exception("WriteLog cannot write " + target + ": " + std::strerror(errno));
    if (!rtl::WriteAll(fd, text))
        throw rtl::Exception("WriteLog cannot write " + target + ": " + std::strerror(errno));
}

// ---------------------------------------------------------------- exports

bool TReportExport::Export(const report::TReport& /*Report*/)
{
    // The base exporter always refuses, naming its Format; TReportPdfExport overrides this.
    throw report::EReportError("The " + Format + " export is not available in this program");
}

TReportPdfExport::TReportPdfExport(rtl::TComponent* AOwner) : TReportExport(AOwner) { Format = "PDF"; }

bool TReportPdfExport::Export(const report::TReport& Report)
{
    // When a stream is set, the PDF goes there: no dialog is shown and FileName stays unchanged.
    if (Stream()) {
        Report.ExportPdf(Stream());
        return true;
    }
    std::string target = FileName;
    // FileNameQuery may change target; when it answers false, nothing is written and the export
    // answers false.
    if (ShowDialog && FileNameQuery && !FileNameQuery(target))
        return false;
    if (target.empty())
        throw report::EReportError(TranslateText("Er is geen bestand gekozen om het PDF-bestand in te schrijven."));
    const std::string bytes = Report.ExportPdf();
    // An existing file is overwritten. A failed open leaves the stream failed, so it is reported
    // by the flush check below.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw report::EReportError(rtl::Format(TranslateText("Het PDF-bestand \"%s\" kan niet worden geschreven. "
                                                             "Kies een andere map of bestandsnaam."),
                                               {target}));
    // The chosen name is kept for the next export.
    FileName = target;
    return true;
}

// ---------------------------------------------------------------- TDMKVReport

namespace {

template <class T>
T* NewNamed(rtl::TComponent* Owner, const char* Name)
{
    // The component is created with Owner and gets the given name.
    auto* component = rtl::New<T>(Owner);
    component->SetName(Name);
    return component;
}

TReportExport* NewExport(rtl::TComponent* Owner, const char* Name, const char* Format,
                         std::initializer_list<std::pair<const char*, const char*>> Options)
{
    auto* exporter = NewNamed<TReportExport>(Owner, Name);
    exporter->Format = Format;
    for (const auto& [name, value] : Options)
        exporter->Options[name] = value;
    return exporter;
}

// A null Column marks a field that FillGeneralReport fills from elsewhere: the book year, the
// user, the version or an employer number.
struct TGeneralField {
    const char* Name;
    db::TFieldType Type;
    int32_t Size;
    const char* Column;  // employer column, or nil
};

// Field definitions are added in this order in the constructor.
constexpr TGeneralField GeneralFields[] = {
    {"EmployerName", db::TFieldType::ftString, 100, "WG_NAAM"},
    {"Address", db::TFieldType::ftString, 100, "WG_ADRES"},
    {"HouseNumber", db::TFieldType::ftString, 20, "WG_HUISNUMMER"},
    {"ZipCode", db::TFieldType::ftString, 10, "WG_POSTCODE"},
    {"City", db::TFieldType::ftString, 100, "WG_PLAATS"},
    {"PostAddress", db::TFieldType::ftString, 100, "WG_POSTADRES"},
    {"PostHouseNumber", db::TFieldType::ftString, 20, "WG_POSTHUISNUMMER"},
    {"PostZipCode", db::TFieldType::ftString, 10, "WG_POSTPOSTCODE"},
    {"PostCity", db::TFieldType::ftString, 100, "WG_POSTPLAATS"},
    {"BookYear", db::TFieldType::ftInteger, 0, nullptr},
    {"User", db::TFieldType::ftString, 100, nullptr},
    {"Version", db::TFieldType::ftString, 100, nullptr},
    {"Phone", db::TFieldType::ftString, 50, "WG_TELEFOON"},
    {"Fax", db::TFieldType::ftString, 50, "WG_TELEFAX"},
    {"Ape", db::TFieldType::ftString, 20, nullptr},
    {"Siret", db::TFieldType::ftString, 20, nullptr},
    {"Urssaf", db::TFieldType::ftString, 20, nullptr},
    {"OPCA", db::TFieldType::ftString, 20, nullptr},
};

// The engine's codes for a value that does not fit its column or parameter.
constexpr int64_t kArithmeticOrTruncation = 335544321;  // isc_arith_except
constexpr int64_t kStringTruncation = 335544914;        // isc_string_truncation
constexpr int32_t kValueDoesNotFit = -303;              // a parameter longer than its column
constexpr int32_t kValueOverflow = -802;                // the same found while executing
constexpr size_t kLongestColumnText = 32765;            // bytes of the longest varchar

// The communication numbers of the employer (relation kind 19, kind 22).
struct TEmployerNumber {
    const char* Field;
    int32_t MoreId;
};
// Each entry gives the general field filled by CommunicationNumber with that CN_MORE_ID.
constexpr TEmployerNumber EmployerNumbers[] = {{"Ape", 6}, {"Siret", 7}, {"Urssaf", 1}, {"OPCA", 12}};

// Text cut to the size of Field (in bytes, never inside a UTF-8 character):
// the general data shows what fits rather than failing the report.
void SetCut(db::TField* Field, const std::string& Text)
{
    // A field without a positive size takes the whole text.
    size_t size = Field->Size() > 0 ? static_cast<size_t>(Field->Size()) : Text.size();
    if (Text.size() <= size) {
        Field->SetAsString(Text);
        return;
    }
    // Text[size] is the first byte left out; while it is a continuation byte, the cut moves back.
    // For example, size 5 with "abcdé", where é is C3 A9 at bytes 4 and 5: Text[5] is A9, so size
    // becomes 4, Text[4] is C3, and "abcd" is stored.
    while (size > 0 && (static_cast<unsigned char>(Text[size]) & 0xC0) == 0x80)
        --size;
    Field->SetAsString(Text.substr(0, size));
}

std::string VersionText()
{
    const TProgramVersionTexts& texts = ProgramVersionTexts();
    return TranslateText("Versie") + " " + texts.Version + ", " + TranslateText("build") + " " + texts.Build + ", " +
           TranslateText("release") + " " + texts.Release + ".";
}

}  // namespace

TDMKVReport::TDMKVReport(rtl::TComponent* AOwner)
    : TDMKorVane(AOwner),
      FPdfExport(NewNamed<TReportPdfExport>(this, "frxPDFExport1")),
      FRtfExport(NewExport(this, "frxRTFExport1", "RTF", {{"Wysiwyg", "True"}, {"HeaderFooterMode", "Text"}})),
      FXmlExport(NewExport(this, "frxXMLExport1", "XML", {{"Background", "True"}, {"EmptyLines", "True"}})),
      FXlsExport(NewExport(this, "frxXLSExport1", "XLS",
                           {{"FastExport", "True"}, {"PageBreaks", "True"}, {"AsText", "False"}})),
      FHtmlExport(NewExport(this, "frxHTMLExport1", "HTML", {{"FixedWidth", "True"}, {"Centered", "False"}})),
      FTxtExport(NewExport(this, "frxTXTExport1", "TXT",
                           {{"ScaleX", "1.0"}, {"ScaleY", "1.0"}, {"Borders", "True"}, {"PageBreaks", "True"},
                            {"PrinterDialog", "True"}})),
      FGeneralReport(NewNamed<TKvkbmMemTable>(this, "kbmGeneralReport")),
      FDatabaseComponents(NewNamed<TfrxBDEComponents>(this, "frxBDEComponents"))
{
    // This default database is what Prepare uses for a report that has no connection.
    FDatabaseComponents->SetDefaultDatabase("korvane");
    FDatabaseComponents->SetDefaultSession("Default");
    // The field definitions must exist before DataModuleCreate, because FillGeneralReport opens
    // and fills the table.
    for (const TGeneralField& field : GeneralFields)
        FGeneralReport->FieldDefs()->Add(field.Name, field.Type, field.Size, false);
    // Construction therefore already queries the database through qryKv.
    DataModuleCreate();
}

void TDMKVReport::DataModuleCreate()
{
    CachedReport = nullptr;
    Aborted = false;
    FillGeneralReport();
    FromValue = 0;
    ReportId = 0;
    ToValue = 0;
}

void TDMKVReport::FillGeneralReport()
{
    TUniKvQuery* query = qryKv();
    query->Close();
    query->SQL()->SetText("select JAARTAL from ZZZ_BIJSLUITTABEL");
    query->Open();
    // With no row, the book year is 0.
    const int32_t bookYear = query->Eof() ? 0 : query->FieldByName("JAARTAL")->AsInteger();
    query->Close();
    query->SQL()->SetText("select * from TBL_WERKGEVER_NAW");
    query->Open();

    FGeneralReport->Open();
    FGeneralReport->Append();
    // Only the first employer row is read. Without one, the employer columns stay null.
    for (const TGeneralField& field : GeneralFields)
        if (field.Column && !query->Eof())
            SetCut(FGeneralReport->FieldByName(field.Name), query->FieldByName(field.Column)->AsString());
    query->Close();
    FGeneralReport->FieldByName("BookYear")->SetAsInteger(bookYear);
    if (Session())
        SetCut(FGeneralReport->FieldByName("User"), Session()->Username);
    SetCut(FGeneralReport->FieldByName("Version"), VersionText());
    for (const TEmployerNumber& number : EmployerNumbers)
        SetCut(FGeneralReport->FieldByName(number.Field), CommunicationNumber(19, 22, number.MoreId));
    FGeneralReport->Post();
}

std::string TDMKVReport::CommunicationNumber(int32_t RelationKind, int32_t CommunicationKind, int32_t MoreId)
{
    // The shared qryKv is closed first, and its SQL is cleared afterwards for the next user. The
    // three ids are integers written into the text.
    TUniKvQuery* query = qryKv();
    query->Close();
    rtl::TStringList* sql = query->SQL();
    sql->Clear();
    sql->Add("select COM_NUMBER from VW_RELATION REL");
    sql->Add("inner join VW_REL_COMMUNICATION RELCOM on REL.rel_id = RELCOM.rel_id");
    sql->Add("where REL_KIND_ID = " + std::to_string(RelationKind));
    sql->Add("and COM_KIND_ID = " + std::to_string(CommunicationKind));
    sql->Add("and RELCOM.CN_MORE_ID = " + std::to_string(MoreId));
    query->Open();
    std::string number = query->Eof() ? std::string() : query->FieldByName("COM_NUMBER")->AsString();
    query->Close();
    sql->Clear();
    return number;
}

report::TReport* TDMKVReport::GetReport()
{
    // A cached report wins. Otherwise the last TReport among the components is taken, since the
    // loop keeps overwriting found. The result is not cached here.
    if (CachedReport)
        return CachedReport;
    report::TReport* found = nullptr;
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* candidate = dynamic_cast<report::TReport*>(Components(i)))
            found = candidate;
    return found;
}

void TDMKVReport::SaveCatalogueEntry(int32_t Id, int32_t TabId, int32_t ReportOrder, const std::string& Description,
                                     const std::string& Filter, const std::string& SortOrder,
                                     const std::string& Params, const std::string& Owner)
{
    TUniKvQuery* query = qryKv();
    query->Close();
    query->SQL()->SetText("update TBL_WORKFLOW_DESC \r\nset WFD_GROUP = :TABID,\r\nWFD_REPORTORDER = :REPORTORDER,\r\n"
                          "WFD_DESCRIPTION = :DESCRIPTION, \r\nWFD_FILTER = :FILTER,\r\nWFD_ORDER = :SORTORDER,\r\n"
                          "WFD_PARAMS = :PARAMS,\r\nWFD_OWNED_BY = :OWNER \r\nwhere \r\n  WFD_ID = :ID");
    query->ParamByName("ID")->SetAsInteger(Id);
    db::TParam* tab = query->ParamByName("TABID");
    // A tab id of 0 or below stores NULL in WFD_GROUP.
    if (TabId > 0) {
        tab->SetAsInteger(TabId);
    } else {
        tab->SetDataType(db::TFieldType::ftInteger);
        tab->Clear();
    }
    query->ParamByName("REPORTORDER")->SetAsInteger(ReportOrder);
    query->ParamByName("DESCRIPTION")->SetAsString(Description);
    query->ParamByName("FILTER")->SetAsMemo(Filter);
    query->ParamByName("SORTORDER")->SetAsMemo(SortOrder);
    query->ParamByName("PARAMS")->SetAsMemo(Params);
    // An empty owner is stored as NULL.
    SetTextOrNull(query->ParamByName("OWNER"), Owner);
    query->ExecSQL();
}

// Until Setup runs, LogFileName is empty and Log writes nothing.
void TDMKVReport::Setup() { LogFileName = ReportSettings().LogFileName; }

void TDMKVReport::Log(const std::string& Line) const { AppendReportLog(LogFileName, Line); }

report::TReport& TDMKVReport::RequireReport()
{
    report::TReport* report = GetReport();
    // A missing report is reported before a missing definition.
    if (!report)
        throw report::EReportError(rtl::Format(TranslateText("De rapportmodule %s heeft geen rapport."), {ClassName()}));
    // A report without its stored definition would print an empty page.
    if (!FMissingDefinition.empty())
        throw report::EReportError(FMissingDefinition);
    return *report;
}

bool TDMKVReport::LoadCatalogueDefinition(report::TReport& Report, int32_t Id)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select WFD_REPORT, WFD_DESCRIPTION from TBL_WORKFLOW_DESC where WFD_ID = :ID");
    query->ParamByName("ID")->SetAsInteger(Id);
    query->Open();
    const std::string id = std::to_string(Id);
    // No row: the message is stored, false is answered and the report is left as it was.
    if (query->Eof()) {
        SetMissingDefinition(rtl::Format(
            TranslateText("Rapport %s staat niet in de rapportcatalogus: er is niets af te drukken."), {id}));
        return false;
    }
    const std::string definition = query->Fields()->Fields(0)->AsString();
    // Fields(0) is WFD_REPORT. A null or whitespace-only definition is refused in the same way,
    // naming the row's description.
    if (query->Fields()->Fields(0)->IsNull() || rtl::Trim(definition).empty()) {
        SetMissingDefinition(rtl::Format(TranslateText("Regel %s van de rapportcatalogus bevat geen rapportdefinitie: "
                                                       "\"%s\" heeft niets om af te drukken."),
                                         {id, query->Fields()->Fields(1)->AsString()}));
        return false;
    }
    Report.LoadFromText(definition);
    // After loading, the one-row general dataset is attached under the name "General".
    Report.SetDataSet("General", FGeneralReport);
    // A successful load clears an earlier refusal, so RequireReport accepts the module again.
    FMissingDefinition.clear();
    return true;
}

void TDMKVReport::Prepare(report::TReport& Report, bool ClearLastReport)
{
    // Only a report without a connection gets one: the connection of the default database set in
    // the constructor.
    if (!Report.Connection())
        Report.SetConnection(FindKvConnection(FDatabaseComponents->DefaultDatabase()));
    Report.PrepareReport(ClearLastReport);
}

void TDMKVReport::Preview(report::TReport& Report)
{
    OutputPreparedReport(Report, TReportOutputKind::Preview);
}

void TDMKVReport::PrintPrepared(report::TReport& Report)
{
    OutputPreparedReport(Report, TReportOutputKind::Print, PrinterSetup);
}

void TDMKVReport::ShowOrPrint(bool Print)
{
    report::TReport& report = RequireReport();
    // The print road goes straight to PrintPrepared; only the preview road prepares here, clearing
    // the last report.
    if (Print) {
        PrintPrepared(report);
        return;
    }
    Prepare(report, true);
    Preview(report);
}

void TDMKVReport::Output(int32_t OutputKind)
{
    // Kinds: 0 preview, 1 print, 2 PDF with the exporter's dialog settings, 3 PDF without dialog
    // or progress. Any other value returns before RequireReport, so it raises nothing.
    if (OutputKind < 0 || OutputKind > 3)
        return;
    report::TReport& report = RequireReport();
    switch (OutputKind) {
    case 0:
        Prepare(report, true);
        Preview(report);
        return;
    case 1:
        // Prepared without clearing the last report before printing.
        Prepare(report, false);
        PrintPrepared(report);
        return;
    case 3:
        // These flags stay off for later kind 2 exports on this module.
        FPdfExport->ShowDialog = false;
        FPdfExport->ShowProgress = false;
        [[fallthrough]];
    case 2:
        Prepare(report, true);
        FPdfExport->Export(report);
        return;
    }
}

namespace {

// A filter's name as the report log shows it.
std::string Shown(const std::string& Name) { return ReportLogName(Name); }

}  // namespace

std::optional<std::vector<std::string>> TDMKVReport::ParamFilterValues(const std::string& FilterName) const
{
    // A run asks for the names its definition and its selection know; a
    // definition that makes names of its own is bounded here.
    constexpr size_t maxNames = 4096;
    // Names are recorded before the refusal check, so a name that stops the run still counts as
    // read. After 4096 names, further names are no longer recorded.
    if (ReportParams && FReadParamFilters.size() < maxNames)
        FReadParamFilters.insert(FilterName);
    // A value that selects no key, or a part of the wrong shape, stops the
    // run in every report module: the export road refuses such parameters
    // before, a caller that sets ReportParams itself meets it here.
    if (ReportParams)
        if (const std::vector<std::string> refused = ReportParamsRefused(*ReportParams, &FilterName); !refused.empty())
            throw report::EReportError("The report parameters select no key: " + refused.front());
    // Without ReportParams, the answer is ReportParamFilterValues of a null pointer.
    return ReportParamFilterValues(ReportParams, FilterName);
}

std::vector<std::string> TDMKVReport::UnreadReportParams() const
{
    // A run without parameters has nothing unread.
    if (!ReportParams)
        return {};
    return ReportParamsNotRead(*ReportParams, FReadParamFilters);
}

void TDMKVReport::LogEmptyEmployeeSelection(const std::string& FilterName, const std::vector<std::string>& Numbers,
                                            const std::string& Why) const
{
    // A report may ask for its filter once per row: the check runs once.
    if (LogFileName.empty() || !FCheckedEmployeeSelections.insert(rtl::UpperCase(FilterName)).second)
        return;
    // An empty list is logged straight away without a query.
    if (!Numbers.empty()) {
        // Employee numbers are whole numbers: "+1001" and " 1001" name 1001.
        std::set<std::string> wanted;
        // Texts that are not whole numbers are dropped, so a list such as {"abc"} is logged as
        // holding no employee.
        for (const std::string& number : Numbers)
            if (report::IsWholeNumberText(number))
                try {
                    wanted.insert(report::SqlInteger(number));
                } catch (const report::EReportError&) {  // past 64 bits: no employee's
                }
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText("select WE_WERKNEMERNUMMER from TBL_WERKNEMER_LOONTECHNISCH");
        // Every employee number is scanned; the first match in the normalised set ends the check
        // without a log line.
        for (query->Open(); !query->Eof(); query->Next())
            if (wanted.count(query->Fields()->Fields(0)->AsString()))
                return;
    }
    Log(ReportDescription() + ": the selection " + Shown(FilterName) + " holds no employee" +
        (Why.empty() ? "" : " (" + Why + ")"));
}

std::string TDMKVReport::ReportDescription() const
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select WFD_DESCRIPTION from TBL_WORKFLOW_DESC where WFD_ID = :ID");
    query->ParamByName("ID")->SetAsInteger(ReportId);
    query->Open();
    // Without a catalogue row, the text is "report " followed by the id, for example "report 12".
    return query->Eof() ? "report " + std::to_string(ReportId) : query->Fields()->Fields(0)->AsString();
}

void TDMKVReport::DropUnassignedDataSets()
{
    report::TReport* report = GetReport();
    if (!report)
        return;
    int32_t index = 0;
    // The index is not advanced after a delete, because the next dataset moves into that slot.
    while (index < report->DataSetCount()) {
        if (report->DataSet(index)) {
            ++index;
            continue;
        }
        const int32_t before = report->DataSetCount();
        report->DeleteDataSet(index);
        // When a delete does not lower the count, the loop stops instead of running forever.
        if (report->DataSetCount() >= before)
            return;
    }
}

int32_t TDMKVReport::GetReportId(const std::string& Description, int32_t AKind)
{
    // The description is a parameter: a quote in it is text, never SQL.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // A kind of -1 matches every kind. Ordering by id makes the lowest matching WFD_ID the answer.
    query->SQL()->SetText("select \r\nWFD_ID as ID \r\nfrom tbl_workflow_desc \r\nwhere\r\n"
                          "WFD_DESCRIPTION=:DESCRIPTION\r\nand ((" +
                          std::to_string(AKind) + "=-1) or (WFD_KIND=" + std::to_string(AKind) +
                          "))\r\norder by wfd_id");
    // Reset first, so every early return answers 0 and leaves ReportId at 0.
    ReportId = 0;
    // Longer than any text column can be: no row has it (and the engine takes
    // no such value outside a blob).
    if (Description.size() > kLongestColumnText)
        return ReportId;
    query->ParamByName("DESCRIPTION")->SetAsString(Description);
    try {
        query->Open();
    } catch (const db::EFbError& E) {
        // The description is the statement's only value: one that does not
        // fit the column names no row.
        if (E.SQLCode() == kValueDoesNotFit || E.SQLCode() == kValueOverflow ||
            E.ErrorCode() == kArithmeticOrTruncation || E.ErrorCode() == kStringTruncation)
            return ReportId;
        // Any other database error is raised to the caller.
        throw;
    }
    ReportId = query->Eof() ? 0 : query->FieldByName("ID")->AsInteger();
    return ReportId;
}

std::string TDMKVReport::GetReportClass(int32_t Id, int32_t& AKind)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // Id is an integer written into the text.
    query->SQL()->SetText("select \r\nDOCUMENTCLASS as ID,wfd_kind \r\nfrom tbl_workflow_desc \r\nwhere\r\nWFD_ID=" +
                          std::to_string(Id));
    query->Open();
    if (query->Eof()) {
        // Without a row, the kind is 0 and the class is empty.
        AKind = 0;
        return {};
    }
    AKind = query->FieldByName("wfd_kind")->AsInteger();
    return query->FieldByName("ID")->AsString();
}
