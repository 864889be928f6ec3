// The base of the payroll library's printed lists, and the launcher of the
// registered selection forms.
//
// TQrp_KvBase is a base form whose report (QrpKorVane, a report::TReport) has
// the same page header and footer on every list: the employer's name, the
// report's name, the print date, the book year and, in administrations with
// more than one user, the printing user; below, "Pagina x van y", the house
// label and the program version. Descendants add their own bands and
// datasets (DataBandsXml, DataSetsXml) and hand their datasets to the report;
// BuildReport puts the definition together before every preparation, so the
// header texts are translated at print time.
#pragma once

#include "Frm_KorVane.h"

#include "DbCommon.h"

#include <cstdint>
#include <memory>
#include <string>

class TReportExport;
class TUniKvQuery;
namespace report {
class TReport;
}

// A label of the header or footer. Positions and sizes are in the form's
// pixels (96 to the inch); a caption may hold report expressions ("[Page#]").
struct TQrKelVESKLabel {
    std::string Name;
    std::string Caption;
    double Left = 0, Top = 0, Width = 100, Height = 12;
    double FontSize = 8;
    bool Bold = false;
    bool AlignRight = false;
    // The caption is a report expression text, not literal text.
    bool Expression = false;
};

struct TQrShape {
    std::string Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

class TQrp_KvBase : public TFrmKorVane {
    Q_OBJECT
public:
    explicit TQrp_KvBase(QWidget* Owner = nullptr);
    ~TQrp_KvBase() override;

    void FormCreate() override;
    // Sets the printing user, translates the title, then prints (Print) or
    // shows the preview (modal when PreviewModal).
    void OutputReport(bool Print) override;
    // Prepares the report and shows the page count in LblVanTotaal ("van n").
    virtual void SetPageTotal();
    // More than one row in TBL_USERS.
    bool HasSeveralUsers();

    // Puts the definition together (header, the descendant's bands, footer)
    // after QrpKorVaneBeforePrint, and loads it into QrpKorVane.
    void BuildReport();
    // The definition BuildReport loads (for tests and descendants).
    std::string ReportXml();

    report::TReport* QrpKorVane() const { return FReport; }
    TUniKvQuery* QryWerkgeverNaw() const { return FQryWerkgeverNaw; }
    TUniKvQuery* QryVersion() const { return FQryVersion; }
    TUniKvQuery* QryBoekjaar() const { return FQryBoekjaar; }
    // The HTML, Excel and RTF filters: asked to export they raise "The <format>
    // export is not available in this program".
    TReportExport* QRHTMLFilter1;
    TReportExport* QRExcelFilter1;
    TReportExport* QRRTFFilter1;

    bool PreviewModal = false;
    bool Landscape = false;
    // The report's title (QuickReport's ReportTitle).
    std::string ReportTitle;

    TQrShape QRShape1, QRShape2;
    double PageHeaderHeight = 45;
    double PageFooterHeight = 24;
    TQrKelVESKLabel QRDBName, QrReportname, QRLabelAfgedruktOp, QRLabelBoekjaar, lblGebruikerNaamStatic, QRSysData2,
        QRDBTextJaar, lblAfgedruktDoor, QRSysData1, LblVanTotaal, QRLabelKorvane, LblVersie;

protected:
    // The descendant's datasets (<dataset>, <query>, <component>) and bands.
    virtual std::string DataSetsXml() const { return {}; }
    virtual std::string DataBandsXml() const { return {}; }
    // Translates the title, the header labels and the page text.
    virtual void QrpKorVaneBeforePrint();
    // The text a user label prints: empty unless the administration has
    // several users.
    std::string lblGebruikerNaamStaticPrint(const std::string& Caption);
    void closeEvent(QCloseEvent* Event) override;
    // The usable page width in pixels.
    double PageWidth() const;

private:
    report::TReport* FReport;
    TUniKvQuery* FQryWerkgeverNaw;
    TUniKvQuery* FQryVersion;
    TUniKvQuery* FQryBoekjaar;
};

// The landscape variant.
class TQrpKvBaseLnd : public TQrp_KvBase {
    Q_OBJECT
public:
    explicit TQrpKvBaseLnd(QWidget* Owner = nullptr) : TQrp_KvBase(Owner) { Landscape = true; }
};

// Opens the selection form registered under SelectionName: made with the
// application as owner, translated, prepared with Value, its registry entry,
// InitialValue and Options, captioned with its translated caption and shown
// modally. On OK the form's result goes to Value, Text and Count and the
// answer is true; Cancel and a name that is not registered (nothing is shown)
// answer false and leave them as they were. The form is freed either way.
bool ExecuteSelection(const std::string& SelectionName, db::Variant& Value, const std::string& InitialValue,
                      std::string& Text, int32_t& Count, int32_t Options);

// Text as literal text of a report definition (XML escaped, "[" doubled).
std::string ReportLiteralText(const std::string& Text);
