// The report overview form: the reports of one report group as check boxes on
// tabs with their parameter controls, the filter panels with the selection
// grid, the period grid, the date and print ranges, the global options and
// the sort-order tree. The rules and the state live in TReportOverview
// (ReportOverview.h); this form shows them and passes the user's clicks on.
#pragma once

#include "Frm_KorVane.h"
#include "Handles.h"
#include "ReportOverview.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class TFrmovzSelFilter;
class TwobRangeEdit;
namespace gui {
class TDateField;
}
namespace report {
class TReport;
}

// Parameter controls that carry their parameter.
class TKvRPCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TKvRPCheckBox(QWidget* Parent = nullptr) : QCheckBox(Parent) {}
    TReportParam* Param = nullptr;
};
class TKvRPRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TKvRPRadioGroup(QWidget* Parent = nullptr);
    TReportParam* Param = nullptr;
    QButtonGroup* Buttons;
    // Shows Param's items in its columns; answers the height the group takes.
    int Build(int Width);
};
class TKvRPEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKvRPEdit(QWidget* Parent = nullptr) : QLineEdit(Parent) {}
    TReportParam* Param = nullptr;
};

class TFrmKvOverzichten : public TFrmKorVane {
    Q_OBJECT
    // The report group, for the host's form scripts.
    Q_PROPERTY(int REPORTCLASS READ ReportClass WRITE SetReportClass)
public:
    explicit TFrmKvOverzichten(QWidget* Owner = nullptr);
    ~TFrmKvOverzichten() override;

    void FormCreate() override;
    // Captions of the print range from SelectionCaption and NumbersCaption;
    // more than one selected id chooses "Geselecteerde items".
    void FormShow() override;
    void BeforeFormDestroy() override;

    TReportOverview& Overview() { return *FOverview; }
    int ReportClass() const { return FOverview->ReportGroup; }
    void SetReportClass(int Value) { SetReportGroup(Value); }
    // Rebuilds tabs, lists and panels when Kind differs.
    void SetReportGroup(int32_t Kind);

    // Where a PDF goes; FileName holds the proposed name (the report's
    // description and ".pdf") on entry. By default a save dialog that
    // proposes it. Tests answer it.
    std::function<bool(std::string& FileName)> AskPdfFileName;
    // Opens a written PDF and answers whether it could; when not, a message
    // tells the clerk where the file is. By default the desktop's launcher
    // (OpenWithDesktop), whose failure is told when it ends.
    std::function<bool(const std::string& FileName)> OpenPdf;

    // 0 preview, 1 print, 2 PDF.
    virtual void Run(int32_t OutputKind);
    int32_t GetPeriodFrom() override;
    int32_t GetPeriodUntil() override;

    // Stores Object under its class name (replacing an earlier one) and makes
    // it the current object; the form takes it over.
    void RegisterObject(rtl::TObject* Object);
    rtl::TObject* CurrentObject() const { return FCurrentObject; }

    // Opens (Close false) or closes a filter panel's selection.
    void SelectionPanelRequest(bool Close, const std::string& FilterCaption) override;
    void SetSelectedIds(const std::string& Ids);

    // Widgets by their form names.
    QTabWidget* pcReports;
    QWidget* pnlFilter;
    QVBoxLayout* FilterLayout;
    QWidget* pnlSelection;
    QLabel* lblSelection;
    QStackedWidget* SelectionPages;
    QTableWidget* dxDBGSelFilter;
    QTableWidget* wobDBGPeriode;
    QWidget* pnlOptions;
    QComboBox* DBLCPeriode;
    QRadioButton* rbAllItems;
    QRadioButton* rbDateFrom;
    gui::TDateField* DBEFrom;
    gui::TDateField* DBEUntil;
    QRadioButton* rbAdvanced;
    QRadioButton* rbSelected;
    QRadioButton* rbNumbers;
    TwobRangeEdit* edtNummers;
    QTreeWidget* dxTrLstSorteerVolgorde;
    QPushButton* btnPreview;
    QPushButton* btnPrint;
    QPushButton* btnPdf;
    std::map<std::string, TFrmovzSelFilter*> Panels;

    // The check box of a report item (by its key) and of a parameter.
    QCheckBox* ItemBox(const std::string& Key) const;
    QWidget* ParamControl(const TReportParam* Param) const;

protected:
    // Grids and the tree take the focused band colour on entry.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The print data module's road and the report forms' road of a run.
    void PrintWithModule(rtl::TComponent& Module, TReportItem& Item, int32_t OutputKind);
    bool RunReportForm(TReportItem& Item, int32_t OutputKind);
    // Writes Report's prepared pages as a PDF, as the overview's PDF button
    // does on every row: output kind 3 into the overview's PdfStream, kind 2
    // into the file that the save dialog names (proposed: the report's
    // Description), which is then opened.
    void SavePdf(const report::TReport& Report, const std::string& Description, int32_t OutputKind);
    void BuildTabs();
    // "Alle items in" and the chosen period type (of the period source that
    // offers the choice), else "Alle items in Periodes": as the tabs are
    // built and whenever the type is chosen.
    void SetAllItemsCaption();
    void LayoutTab(QWidget* Content, TReportList& List, int Width);
    int AddItem(QWidget* Content, TReportItem& Item, int Y, int Width);
    int AddParams(QWidget* Parent, TReportParamList& Params, int Y, int Width, int Left);
    void SyncParams(TReportParamList& Params);
    // Shows each filter panel as its state says, then fits the middle column.
    void SyncPanels();
    // Gives the middle column the width its captions need, 250 pixels at
    // least: they change with the report group, the selection's name and a
    // panel's adjusted state.
    void FitMiddleColumn();
    void SyncSortTree();
    void ReadSortTree();
    void FillSelectionGrid();
    void FillPeriodGrid();
    void ReadGrids();
    void Mark(int32_t Operation);
    void OnItemClicked(QCheckBox* Box, TReportItem& Item);
    // Hides the selection pane, gives every panel its buttons back and marks
    // every panel closed.
    void HideSelectionPane();

    std::unique_ptr<TReportOverview> FOverview;
    std::map<std::string, QCheckBox*> FItemBoxes;
    std::map<const TReportParam*, QWidget*> FParamControls;
    std::map<std::string, rtl::Owned<rtl::TObject>> FRegisteredObjects;
    rtl::TObject* FCurrentObject = nullptr;
    QLabel* FPeriodTypeLabel = nullptr;
    QLabel* FUntilLabel = nullptr;
    QGroupBox* FPrintRangeBox = nullptr;
    QGroupBox* FDateRangeBox = nullptr;
    QWidget* FMiddleColumn = nullptr;
    bool FSelectionShown = false;
};
