/*
 * Builds the shared page header and footer of the payroll reports as report XML and prints or
 * previews the result. The layout is kept in form pixels and converted to millimetres. The
 * constructor sets up the queries and labels with default positions. FormCreate fits them to the
 * page width and opens the employer and year queries. ReportXml translates the captions and joins
 * the header band, the DataSetsXml and DataBandsXml parts and the footer band. BuildReport loads
 * that XML and binds the datasets. SetPageTotal prepares the report once to learn its page count
 * for "van y"; OutputReport then rebuilds it with the user name and prints or previews it.
 * ExecuteSelection runs a registered selection form modally.
 */
#include "QrpKvBase.h"

#include "AlgDatabase.h"
#include "DMKVReport.h"  // ProgramVersionTexts
#include "KvMessages.h"
#include "KvSession.h"
#include "KvSettings.h"  // DefaultTranslator
#include "LispSelection.h"
#include "LispValues.h"  // LispXmlEscape
#include "Report.h"
#include "ReportOutput.h"
#include "SlotGuard.h"
#include "StringList.h"
#include "UniKv.h"
#include "kelComponent.h"
#include "kelTranslator.h"

#include <QCloseEvent>

#include <charconv>

namespace {

// Millimetres of one form pixel (96 to the inch).
constexpr double MmPerPixel = 25.4 / 96.0;
// The usable width of an A4 page with 10 mm margins, in millimetres.
constexpr double PortraitWidthMm = 190;
// The width of an A4 page turned on its side (297 mm) less both 10 mm margins.
constexpr double LandscapeWidthMm = 277;

// Converts form pixels to millimetres with two decimals, e.g. 96 pixels gives "25.40"; a failed
// conversion gives "0".
std::string Mm(double Pixels)
{
    char buffer[32];
    const double mm = Pixels * MmPerPixel;
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, mm, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Formats a font size with one decimal, e.g. 6 gives "6.0"; a failed conversion gives "8".
std::string Number(double Value)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buffer, end) : std::string("8");
}

// An expression label's caption is only XML-escaped, so its brackets stay fields to evaluate. Any
// other caption goes through ReportLiteralText so that it prints as typed. The bold and align
// attributes are written only when set.
std::string TextXml(const TQrKelVESKLabel& Label, const std::string& Caption)
{
    return "<text name=\"" + LispXmlEscape(Label.Name) + "\" x=\"" + Mm(Label.Left) + "\" y=\"" + Mm(Label.Top) +
           "\" width=\"" + Mm(Label.Width) + "\" height=\"" + Mm(Label.Height) + "\" size=\"" +
           Number(Label.FontSize) + "\"" + (Label.Bold ? " bold=\"true\"" : "") +
           (Label.AlignRight ? " align=\"right\"" : "") + ">" +
           (Label.Expression ? LispXmlEscape(Caption) : ReportLiteralText(Caption)) + "</text>\n";
}

std::string TextXml(const TQrKelVESKLabel& Label)
{
    return TextXml(Label, Label.Caption);
}

// The frame of a band, with a fixed line width of 0.2.
std::string RectXml(const TQrShape& Shape)
{
    return "<rect name=\"" + Shape.Name + "\" x=\"" + Mm(Shape.Left) + "\" y=\"" + Mm(Shape.Top) + "\" width=\"" +
           Mm(Shape.Width) + "\" height=\"" + Mm(Shape.Height) + "\" linewidth=\"0.2\"/>\n";
}

// A label in form pixels whose height is twice its font size, e.g. size 12 gives a height of 24.
TQrKelVESKLabel Label(const char* Name, std::string Caption, double Left, double Top, double Width, double Size,
                      bool Expression = false)
{
    TQrKelVESKLabel label;
    label.Name = Name;
    label.Caption = std::move(Caption);
    label.Left = Left;
    label.Top = Top;
    label.Width = Width;
    label.Height = Size * 2;
    label.FontSize = Size;
    label.Expression = Expression;
    return label;
}

}  // namespace

// Doubles each '[', e.g. "a[b" becomes "a[[b", as the captions of non-expression labels and the
// fixed part of the page number need, then XML-escapes the result.
std::string ReportLiteralText(const std::string& Text)
{
    std::string doubled;
    for (char c : Text) {
        doubled += c;
        if (c == '[')
            doubled += '[';
    }
    return LispXmlEscape(doubled);
}

// ---------------------------------------------------------------- TQrp_KvBase

TQrp_KvBase::TQrp_KvBase(QWidget* Owner)
    : TFrmKorVane(Owner),
      FReport(rtl::New<report::TReport>()),
      FQryWerkgeverNaw(AlgCreateQuery(DefaultDatabaseName)),
      FQryVersion(AlgCreateQuery(DefaultDatabaseName)),
      FQryBoekjaar(AlgCreateQuery(DefaultDatabaseName))
{
    setObjectName("Qrp_KvBase");
    FQryWerkgeverNaw->SetName("QryWerkgeverNaw");
    FQryWerkgeverNaw->SQL()->SetText("select * from tbl_werkgever_naw");
    FQryVersion->SetName("QryVersion");
    FQryBoekjaar->SetName("QryBoekjaar");
    FQryBoekjaar->SQL()->SetText("Select Jaartal from zzz_bijsluittabel");
    FReport->SetName("QrpKorVane");
    // Three exports, HTML, XLS and RTF, created with FReport, each given its format name.
    const std::pair<TReportExport**, const char*> filters[] = {
        {&QRHTMLFilter1, "HTML"}, {&QRExcelFilter1, "XLS"}, {&QRRTFFilter1, "RTF"}};
    for (const auto& [filter, format] : filters) {
        *filter = rtl::New<TReportExport>(FReport);
        (*filter)->Format = format;
    }
    QRHTMLFilter1->SetName("QRHTMLFilter1");
    QRExcelFilter1->SetName("QRExcelFilter1");
    QRRTFFilter1->SetName("QRRTFFilter1");

    // Header frame 45 pixels high and footer frame 24; their widths are set in FormCreate from
    // PageWidth.
    QRShape1 = {"QRShape1", 0, 0, 0, 45};
    QRShape2 = {"QRShape2", 0, 0, 0, 24};
    // The employer name is an expression on the QryWerkgeverNaw field, which the report reads from
    // the dataset bound in BuildReport.
    QRDBName = Label("QRDBName", "[QryWerkgeverNaw.WG_NAAM]", 8, 4, 400, 12, true);
    QRDBName.Bold = true;
    QrReportname = Label("QrReportname", "", 8, 24, 400, 9);
    QRLabelAfgedruktOp = Label("QRLabelAfgedruktOp", "Afgedrukt op:", 0, 2, 60, 6);
    QRLabelBoekjaar = Label("QRLabelBoekjaar", "Boekjaar :", 0, 14, 60, 6);
    lblGebruikerNaamStatic = Label("lblGebruikerNaamStatic", "Gebruiker:", 0, 26, 60, 6);
    // The date and the year are expressions; the user's name and the page total are filled in
    // later by OutputReport and SetPageTotal.
    QRSysData2 = Label("QRSysData2", "[DateToStr(Date)]", 0, 2, 100, 6, true);
    QRDBTextJaar = Label("QRDBTextJaar", "[QryBoekjaar.JAARTAL]", 0, 14, 100, 6, true);
    lblAfgedruktDoor = Label("lblAfgedruktDoor", "", 0, 26, 100, 6);
    QRSysData1 = Label("QRSysData1", "Pagina ", 0, 6, 68, 6);
    QRSysData1.AlignRight = true;
    LblVanTotaal = Label("LblVanTotaal", "", 0, 6, 30, 6);
    QRLabelKorvane = Label("QRLabelKorvane", "", 8, 6, 120, 6);
    LblVersie = Label("LblVersie", "", 200, 6, 250, 6);
}

TQrp_KvBase::~TQrp_KvBase()
{
    rtl::Free(FQryBoekjaar);
    rtl::Free(FQryVersion);
    rtl::Free(FQryWerkgeverNaw);
    rtl::Free(FReport);
}

// The usable page width in form pixels: 190 / (25.4/96) is about 718.1 in portrait, 277 mm about
// 1046.9 in landscape.
double TQrp_KvBase::PageWidth() const
{
    return (Landscape ? LandscapeWidthMm : PortraitWidthMm) / MmPerPixel;
}

void TQrp_KvBase::FormCreate()
{
    TFrmKorVane::FormCreate();
    LblVersie.Caption = TranslateText("Versie") + " " + ProgramVersionTexts().Version;
    QRLabelKorvane.Caption = "Korvane \u00ae";
    lblAfgedruktDoor.Caption.clear();

    // The header: the labels right of the employer, their values beside them.
    QRShape1.Width = PageWidth();
    // In portrait, with w about 718.1, the labels start at about 553.1 and the values at about
    // 613.1. A value is 100 wide, so it ends 5 pixels before the frame's edge.
    const double w = QRShape1.Width;
    const double tops[] = {2, 14, 26};
    TQrKelVESKLabel* labels[] = {&QRLabelAfgedruktOp, &QRLabelBoekjaar, &lblGebruikerNaamStatic};
    TQrKelVESKLabel* values[] = {&QRSysData2, &QRDBTextJaar, &lblAfgedruktDoor};
    for (int i = 0; i < 3; ++i) {
        labels[i]->Left = w - 165;
        labels[i]->Top = tops[i];
        values[i]->Left = w - 105;
        values[i]->Top = tops[i];
        values[i]->Width = 100;
        values[i]->FontSize = 6;
    }

    // The footer: "Pagina x" and "van y" at the right.
    QRShape2.Width = PageWidth();
    // The right-aligned "Pagina x" runs from footer - 105 to footer - 37, and "van y" ends 5
    // pixels before the edge.
    const double footer = QRShape2.Width;
    QRSysData1.Left = footer - 105;
    QRSysData1.Top = 6;
    QRSysData1.FontSize = 6;
    LblVanTotaal.Left = footer - 5 - LblVanTotaal.Width;
    LblVanTotaal.Top = 6;

    QRShape1.Left = 0;
    QRShape1.Top = 0;
    // The header never gets lower than 45 pixels, so the frame and its three rows (tops 2, 14 and
    // 26) fit in it.
    QRShape1.Height = std::max(QRShape1.Height, 45.0);
    PageHeaderHeight = std::max(PageHeaderHeight, 45.0);

    // Opened here so that the header's expressions can read the employer and year rows when the
    // report is prepared.
    FQryWerkgeverNaw->Open();
    FQryBoekjaar->Open();
}

void TQrp_KvBase::closeEvent(QCloseEvent* Event)
{
    TFrmKorVane::closeEvent(Event);
    // Only a close that the base accepted closes the employer query.
    if (Event->isAccepted())
        gui::Guarded([this] { FQryWerkgeverNaw->Close(); })();
}

void TQrp_KvBase::QrpKorVaneBeforePrint()
{
    // Translated at each build of the XML; the page caption is set from its fixed Dutch text
    // instead of translating what it holds.
    ReportTitle = TranslateText(ReportTitle);
    QRLabelAfgedruktOp.Caption = TranslateText(QRLabelAfgedruktOp.Caption);
    QRLabelBoekjaar.Caption = TranslateText(QRLabelBoekjaar.Caption);
    lblGebruikerNaamStatic.Caption = TranslateText(lblGebruikerNaamStatic.Caption);
    QRSysData1.Caption = TranslateText("Pagina") + " ";
}

std::string TQrp_KvBase::lblGebruikerNaamStaticPrint(const std::string& Caption)
{
    // The user label and the user's name print only when more than one user exists; otherwise both
    // are empty.
    return HasSeveralUsers() ? Caption : std::string();
}

// Reuses FQryVersion with new SQL and reads at most two rows: no row or one row gives false, a
// second row gives true. The query is closed again afterwards.
bool TQrp_KvBase::HasSeveralUsers()
{
    FQryVersion->Close();
    FQryVersion->SQL()->SetText("select US_ID from TBL_USERS");
    FQryVersion->Open();
    bool several = false;
    if (!FQryVersion->Eof()) {
        FQryVersion->Next();
        several = !FQryVersion->Eof();
    }
    FQryVersion->Close();
    return several;
}

std::string TQrp_KvBase::ReportXml()
{
    QrpKorVaneBeforePrint();
    QrReportname.Caption = ReportTitle;
    // The footer band is at least PageFooterHeight high, and the frame takes the same height.
    QRShape2.Height = std::max(QRShape2.Height, PageFooterHeight);

    std::string xml = "<report format=\"1\" name=\"" + LispXmlEscape(ReportTitle) + "\">\n<datasets>\n";
    xml += "<dataset name=\"QryWerkgeverNaw\"/>\n<dataset name=\"QryBoekjaar\"/>\n";
    xml += DataSetsXml();
    xml += "</datasets>\n<page paper=\"A4\" orientation=\"" + std::string(Landscape ? "landscape" : "portrait") +
           "\" margins=\"10 10 10 10\">\n";
    xml += "<band kind=\"pageheader\" name=\"QRPageHeader\" height=\"" + Mm(PageHeaderHeight) + "\">\n";
    xml += RectXml(QRShape1);
    xml += TextXml(QRDBName) + TextXml(QrReportname);
    xml += TextXml(QRLabelAfgedruktOp) + TextXml(QRSysData2);
    xml += TextXml(QRLabelBoekjaar) + TextXml(QRDBTextJaar);
    xml += TextXml(lblGebruikerNaamStatic, lblGebruikerNaamStaticPrint(lblGebruikerNaamStatic.Caption));
    xml += TextXml(lblAfgedruktDoor, lblGebruikerNaamStaticPrint(lblAfgedruktDoor.Caption));
    xml += "</band>\n";
    xml += DataBandsXml();
    xml += "<band kind=\"pagefooter\" name=\"QRPageFooter\" height=\"" + Mm(QRShape2.Height) + "\">\n";
    xml += RectXml(QRShape2);
    xml += TextXml(QRLabelKorvane) + TextXml(LblVersie);
    // A copy, so QRSysData1 keeps its plain caption. The fixed text gets its brackets doubled and
    // the page number is added as the expression "[Page#]", e.g. "Pagina [Page#]".
    TQrKelVESKLabel page = QRSysData1;
    page.Caption = ReportLiteralText(QRSysData1.Caption) + "[Page#]";
    page.Expression = true;
    xml += TextXml(page) + TextXml(LblVanTotaal);
    xml += "</band>\n</page>\n</report>\n";
    return xml;
}

void TQrp_KvBase::BuildReport()
{
    // The dataset names match the two dataset elements that ReportXml declares; a connection is
    // set only when one is found.
    FReport->LoadFromText(ReportXml());
    FReport->SetDataSet("QryWerkgeverNaw", FQryWerkgeverNaw);
    FReport->SetDataSet("QryBoekjaar", FQryBoekjaar);
    if (TUniKvConnection* connection = FindKvConnection(DefaultDatabaseName))
        FReport->SetConnection(connection);
}

void TQrp_KvBase::SetPageTotal()
{
    // Prepares the report once only to count its pages, e.g. 3 pages give "van 3"; a later
    // OutputReport rebuilds it with that total in the footer.
    BuildReport();
    FReport->PrepareReport();
    LblVanTotaal.Caption = TranslateText("van") + " " + std::to_string(FReport->PageCount());
}

void TQrp_KvBase::OutputReport(bool Print)
{
    TKVSession* session = Session();
    // Without a session the user's name stays empty.
    lblAfgedruktDoor.Caption = session ? session->Username : std::string();
    BuildReport();
    FReport->PrepareReport();
    if (Print)
        OutputPreparedReport(*FReport, TReportOutputKind::Print);
    else
        OutputPreparedReport(*FReport, PreviewModal ? TReportOutputKind::ModalPreview : TReportOutputKind::Preview);
}

// ---------------------------------------------------------------- ExecuteSelection

bool ExecuteSelection(const std::string& SelectionName, db::Variant& Value, const std::string& InitialValue,
                      std::string& Text, int32_t& Count, int32_t Options)
{
    // Answers false, leaving the outputs untouched, when the name is unknown, has no form class,
    // or the form closes with a result other than 1.
    const TSelectionObject* entry = SelectionForms().Find(SelectionName);
    if (!entry || !entry->FormClass)
        return false;
    // The translator runs on the form as it is created, before Prepare and before its caption is
    // translated.
    rtl::Owned<TSelectionForm> form(CreateSelectionForm(entry->FormClass, nullptr, [](TSelectionForm* Form) {
        if (IkelTranslator* translator = DefaultTranslator())
            translator->Translate(TkelComponent(Form));
    }));
    form->SetSelectionName(SelectionName);
    form->Prepare(Value, *entry, db::Variant(InitialValue), Options);
    form->SetCaption(TranslateText(form->Caption()));
    if (form->ShowModal() != 1)
        return false;
    // The result is gathered into copies and moved out only once GetResult has returned, so the
    // caller's values change only on acceptance.
    db::Variant value = Value;
    std::string text = Text;
    int32_t count = Count;
    form->GetResult(value, text, count);
    Value = std::move(value);
    Text = std::move(text);
    Count = count;
    return true;
}
