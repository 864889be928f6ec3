/*
 * Lets a clerk tick reports on tabs, narrow them by print range, period, filter panels and sort
 * order, and run them as preview, print or PDF. The state lives in a TReportOverview (FOverview):
 * the form mirrors it into widgets, and ReadGrids and ReadSortTree copy the widgets back into it
 * before FOverview->Run. FormCreate installs the callbacks the overview holds for reading periods,
 * asking PDF names, printing through a module, running a report form and opening a saved file.
 * SetReportGroup rebuilds everything through BuildTabs. SelectionPanelRequest opens the right-hand
 * selection pane, widening the form by SelectionWidth, and closes it again, storing the choice.
 */
#include "Frm_KvOverzichten.h"

#include "DMKVReport.h"
#include "DM_Reporting.h"
#include "DateField.h"
#include "DesktopLauncher.h"
#include "DateUtils.h"
#include "Frm_ovzSelFilter.h"
#include "GuiText.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "PdfSaveDialog.h"
#include "QrpKvBase.h"
#include "Report.h"
#include "SlotGuard.h"
#include "SysUtils.h"
#include "un_wobRangeEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// Fixed width of the selection pane; opening and closing it resize the form by exactly this much,
// and the options page is laid out 10 pixels narrower.
constexpr int SelectionWidth = 230;
// Pixel geometry that TKvRPRadioGroup::Build uses for each button row and for the group's inner
// margin.
constexpr int RadioItemHeight = 17, RadioSpacing = 2, RadioMargin = 4;

QString Tr(const char* Text)
{
    return QtStr(TranslateText(Text));
}

// A value of 0 stands for "no date" and becomes an invalid QDate; FromQDate maps an invalid QDate
// back to 0, so "no date" survives the round trip.
QDate ToQDate(double Value)
{
    if (Value == 0)
        return {};
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(Value, y, m, d);
    return QDate(y, m, d);
}

double FromQDate(const QDate& Date)
{
    return Date.isValid() ? rtl::EncodeDate(Date.year(), Date.month(), Date.day()) : 0;
}

// An invalid QDate formats as an empty string, so a 0 value shows as an empty cell in the period
// grid.
QString DateText(double Value)
{
    return ToQDate(Value).toString(QStringLiteral("dd-MM-yyyy"));
}

// A tab's scroll area: the wheel scrolls it by the wheel's distance.
class TTabScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // One wheel notch of 120 units moves 30 pixels; a positive delta (wheel away from the user)
    // lowers the value and scrolls toward the top. Accepting the event stops it from reaching the
    // parent as well.
    void wheelEvent(QWheelEvent* Event) override
    {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - Event->angleDelta().y() / 4);
        Event->accept();
    }
};

// The sort-order tree: nodes are dragged onto other nodes of the same tree.
class TSortTree : public QTreeWidget {
public:
    // Called after every drop, once the nodes have been flattened; the form sets it to
    // ReadSortTree so the new order goes straight into the overview.
    std::function<void()> Dropped;
    using QTreeWidget::QTreeWidget;

protected:
    void dropEvent(QDropEvent* Event) override
    {
        // With InternalMove the base handler may place the dragged node under the node it was
        // dropped on, which is undone below.
        QTreeWidget::dropEvent(Event);
        // A node dropped onto another becomes its sibling, not its child.
        for (int i = 0; i < topLevelItemCount(); ++i) {
            // Children are moved out one at a time to just after their former parent; a moved node
            // takes its own children along, and those are flattened when the loop reaches it.
            QTreeWidgetItem* top = topLevelItem(i);
            while (top->childCount() > 0)
                insertTopLevelItem(i + 1, top->takeChild(0));
        }
        if (Dropped)
            Dropped();
    }
};

// Column 0 only: checkable but with no editable text, so a click just toggles the tick and fires
// itemChanged.
void PutCheck(QTableWidget* Grid, int Row, bool Checked)
{
    auto* cell = new QTableWidgetItem();
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    cell->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    Grid->setItem(Row, 0, cell);
}

// No ItemIsEditable flag, so number and description cells are read-only.
void PutText(QTableWidget* Grid, int Row, int Column, const QString& Text)
{
    auto* cell = new QTableWidgetItem(Text);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Grid->setItem(Row, Column, cell);
}

// Column 0 is kept narrow for the tick box, the last column stretches over the remaining width,
// and clicking selects the whole row.
QTableWidget* MakeGrid(QWidget* Parent, const QStringList& Headers, const char* Name)
{
    auto* grid = new QTableWidget(0, static_cast<int>(Headers.size()), Parent);
    grid->setObjectName(QLatin1String(Name));
    grid->setHorizontalHeaderLabels(Headers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 26);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

// The colour goes into a stylesheet on the header section; widgets that are neither a table nor a
// tree, including a null pointer, are left alone.
void PaintHeader(QWidget* Widget, TColor Color)
{
    const QString style = QStringLiteral("QHeaderView::section { background-color: %1; }").arg(ToQColor(Color).name());
    if (auto* table = qobject_cast<QTableWidget*>(Widget))
        table->horizontalHeader()->setStyleSheet(style);
    else if (auto* tree = qobject_cast<QTreeWidget*>(Widget))
        tree->header()->setStyleSheet(style);
}

}  // namespace

// The button group is owned by the box; each radio button's id is its item index, which idClicked
// hands to ParamRadioClick.
TKvRPRadioGroup::TKvRPRadioGroup(QWidget* Parent) : QGroupBox(Parent), Buttons(new QButtonGroup(this)) {}

// Lays the items out column by column and returns the height it gave itself. Example: 5 items in 2
// columns give 3 rows; item 3 lands in column 1 (3/3), row 0 (3%3). With a title, top is 18 and
// the height is 3*19 + 8 - 2 + 14 = 77. Without Param nothing is built and the current height is
// returned.
int TKvRPRadioGroup::Build(int Width)
{
    if (!Param)
        return height();
    setTitle(Param->ShowCaption ? QtStr(Param->Caption) : QString());
    // A Columns value of 0 or less is treated as 1, which keeps the divisions below from dividing
    // by zero.
    const int columns = std::max(1, Param->Columns);
    const int count = static_cast<int>(Param->Items.size());
    const int rows = (count + columns - 1) / columns;
    const int top = title().isEmpty() ? RadioMargin : RadioMargin + 14;
    // Example: Width 200 and 2 columns give (200 - 8) / 2 = 96 pixels per column, of which each
    // button takes 92.
    const int columnWidth = (Width - 2 * RadioMargin) / columns;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(QtStr(Param->Items[static_cast<size_t>(i)]), this);
        button->setObjectName(QStringLiteral("rb%1").arg(i));
        button->setGeometry(RadioMargin + (i / std::max(1, rows)) * columnWidth,
                            top + (i % std::max(1, rows)) * (RadioItemHeight + RadioSpacing), columnWidth - 4,
                            RadioItemHeight);
        // An ItemIndex outside 0..count-1 leaves every button unticked.
        button->setChecked(i == Param->ItemIndex);
        Buttons->addButton(button, i);
    }
    const int height = rows * (RadioItemHeight + RadioSpacing) + 2 * RadioMargin - RadioSpacing -
                       (title().isEmpty() ? 5 : 0) + 14;
    resize(Width, height);
    return height;
}

// Builds three side-by-side columns: reports with the run buttons, the middle column of ranges,
// filter panels and sort tree, and the hidden selection pane. Tabs, filter panels, period types
// and options stay empty until BuildTabs fills them from the overview.
TFrmKvOverzichten::TFrmKvOverzichten(QWidget* Owner) : TFrmKorVane(Owner), FOverview(std::make_unique<TReportOverview>())
{
    setObjectName(QStringLiteral("FrmKvOverzichten"));
    setWindowTitle(Tr("Overzichten"));
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    // No spacing between the columns: the selection column adds exactly its
    // width to the form's.
    main->setSpacing(0);

    // Reports and the run buttons.
    auto* left = new QVBoxLayout();
    pcReports = new QTabWidget(this);
    pcReports->setObjectName(QStringLiteral("pcReports"));
    // BuildTabs also uses this minimum as the tab width while the widget has not been sized yet.
    pcReports->setMinimumWidth(290);
    // The active tab's caption is bold, all captions black.
    pcReports->setStyleSheet(QStringLiteral("QTabBar::tab { color: black; } QTabBar::tab:selected { font-weight: bold; }"));
    left->addWidget(pcReports, 1);
    auto* buttons = new QHBoxLayout();
    btnPreview = new QPushButton(Tr("A&fdrukvoorbeeld"), this);
    btnPrint = new QPushButton(Tr("Af&drukken"), this);
    btnPdf = new QPushButton(Tr("PDF"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnPdf);
    buttons->addStretch();
    left->addLayout(buttons);
    main->addLayout(left, 1);

    // Ranges, filter panels and the sort order.
    auto* middle = new QVBoxLayout();
    auto* printRange = new QGroupBox(Tr("Afdrukbereik"), this);
    FPrintRangeBox = printRange;
    auto* printLayout = new QGridLayout(printRange);
    rbAdvanced = new QRadioButton(Tr("Geavanceerd filter"), printRange);
    rbSelected = new QRadioButton(Tr("Geselecteerde items"), printRange);
    rbNumbers = new QRadioButton(Tr("Nummers"), printRange);
    edtNummers = new TwobRangeEdit(printRange);
    edtNummers->setObjectName(QStringLiteral("edtNummers"));
    edtNummers->setToolTip(Tr("Typ de nummers gescheiden door komma's, bijvoorbeeld 1,3,56,200"));
    // Advanced filter is the default; Selected stays disabled until SetSelectedIds supplies ids.
    rbAdvanced->setChecked(true);
    rbSelected->setEnabled(false);
    printLayout->addWidget(rbAdvanced, 0, 0, 1, 2);
    printLayout->addWidget(rbSelected, 1, 0, 1, 2);
    printLayout->addWidget(rbNumbers, 2, 0);
    printLayout->addWidget(edtNummers, 2, 1);
    middle->addWidget(printRange);

    auto* dateRange = new QGroupBox(Tr("Periode"), this);
    FDateRangeBox = dateRange;
    auto* dateLayout = new QGridLayout(dateRange);
    FPeriodTypeLabel = new QLabel(Tr("Periodetype"), dateRange);
    DBLCPeriode = new QComboBox(dateRange);
    DBLCPeriode->setObjectName(QStringLiteral("DBLCPeriode"));
    rbAllItems = new QRadioButton(dateRange);
    rbDateFrom = new QRadioButton(Tr("Datum vanaf"), dateRange);
    DBEFrom = new gui::TDateField(dateRange);
    DBEUntil = new gui::TDateField(dateRange);
    for (gui::TDateField* edit : {DBEFrom, DBEUntil})
        edit->SetDate(QDate::currentDate());
    DBEFrom->setObjectName(QStringLiteral("DBEFrom"));
    DBEUntil->setObjectName(QStringLiteral("DBEUntil"));
    rbAllItems->setChecked(true);
    dateLayout->addWidget(FPeriodTypeLabel, 0, 0);
    dateLayout->addWidget(DBLCPeriode, 0, 1, 1, 2);
    dateLayout->addWidget(rbAllItems, 1, 0, 1, 3);
    dateLayout->addWidget(rbDateFrom, 2, 0);
    dateLayout->addWidget(DBEFrom, 2, 1, 1, 2);
    FUntilLabel = new QLabel(Tr("tot en met"), dateRange);
    dateLayout->addWidget(FUntilLabel, 3, 0);
    dateLayout->addWidget(DBEUntil, 3, 1, 1, 2);
    middle->addWidget(dateRange);

    pnlFilter = new QWidget(this);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    FilterLayout = new QVBoxLayout(pnlFilter);
    FilterLayout->setContentsMargins(0, 0, 0, 0);
    FilterLayout->setSpacing(2);
    middle->addWidget(pnlFilter);

    auto* sortTree = new TSortTree(this);
    dxTrLstSorteerVolgorde = sortTree;
    dxTrLstSorteerVolgorde->setObjectName(QStringLiteral("dxTrLstSorteerVolgorde"));
    dxTrLstSorteerVolgorde->setHeaderLabel(Tr("Sorteervolgorde"));
    dxTrLstSorteerVolgorde->setToolTip(
        Tr("U kunt de sorteervolgorde wijzigen door items te verslepen \r\nnaar de gewenste plaats"));
    dxTrLstSorteerVolgorde->setDragDropMode(QAbstractItemView::InternalMove);
    dxTrLstSorteerVolgorde->setRootIsDecorated(false);
    sortTree->Dropped = [this] { gui::Guarded([this] { ReadSortTree(); })(); };
    middle->addWidget(dxTrLstSorteerVolgorde, 1);
    FMiddleColumn = new QWidget(this);
    middle->setContentsMargins(6, 0, 6, 0);
    FMiddleColumn->setLayout(middle);
    FitMiddleColumn();
    main->addWidget(FMiddleColumn);

    // The open selection: its grid, the period grid or the options.
    pnlSelection = new QWidget(this);
    pnlSelection->setObjectName(QStringLiteral("pnlSelection"));
    pnlSelection->setFixedWidth(SelectionWidth);
    auto* selection = new QVBoxLayout(pnlSelection);
    selection->setContentsMargins(0, 0, 0, 0);
    lblSelection = new QLabel(pnlSelection);
    QFont bold = lblSelection->font();
    bold.setBold(true);
    lblSelection->setFont(bold);
    selection->addWidget(lblSelection);
    auto* marks = new QGridLayout();
    // The number is the Mark operation; 3 ("Kleiner dan") only acts on the period grid.
    const std::pair<const char*, int> markButtons[] = {
        {"&Alles", 0}, {"&Geen selectie", 1}, {"&Selectie omdraaien", 2}, {"&Kleiner dan", 3}};
    int at = 0;
    for (const auto& [caption, operation] : markButtons) {
        auto* button = new QPushButton(Tr(caption), pnlSelection);
        // Four buttons in a 2 by 2 grid: at/2 is the row, at%2 the column.
        marks->addWidget(button, at / 2, at % 2);
        ++at;
        const int op = operation;
        gui::GuardedConnect(button, &QPushButton::clicked, this, [this, op] { Mark(op); });
    }
    selection->addLayout(marks);
    // Three pages, selection grid, period grid and options; SelectionPanelRequest chooses which
    // one shows.
    SelectionPages = new QStackedWidget(pnlSelection);
    dxDBGSelFilter = MakeGrid(SelectionPages, {QString(), Tr("Nummer"), Tr("Num 2"), Tr("Omschrijving")}, "dxDBGSelFilter");
    dxDBGSelFilter->setColumnWidth(1, 60);
    wobDBGPeriode = MakeGrid(SelectionPages, {QString(), Tr("Nr"), Tr("Van"), Tr("Tot")}, "wobDBGPeriode");
    wobDBGPeriode->setColumnWidth(1, 34);
    wobDBGPeriode->setColumnWidth(2, 78);
    pnlOptions = new QWidget(SelectionPages);
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    SelectionPages->addWidget(dxDBGSelFilter);
    SelectionPages->addWidget(wobDBGPeriode);
    SelectionPages->addWidget(pnlOptions);
    selection->addWidget(SelectionPages, 1);
    pnlSelection->hide();
    main->addWidget(pnlSelection);
    // These three widgets get their header repainted on focus changes through eventFilter; they
    // start in the unfocused colour.
    for (QWidget* watched : std::initializer_list<QWidget*>{dxDBGSelFilter, wobDBGPeriode, dxTrLstSorteerVolgorde}) {
        watched->installEventFilter(this);
        PaintHeader(watched, 14340034);
    }

    gui::GuardedConnect(btnPreview, &QPushButton::clicked, this, [this] { Run(0); });
    gui::GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { Run(1); });
    gui::GuardedConnect(btnPdf, &QPushButton::clicked, this, [this] { Run(2); });
    // Tab index i matches ReportLists()[i] because BuildTabs adds tabs in that order; the bounds
    // test covers the -1 sent while the tabs are cleared.
    gui::GuardedConnect(pcReports, &QTabWidget::currentChanged, this, [this](int Index) {
        auto& lists = FOverview->ReportLists();
        if (Index >= 0 && Index < static_cast<int>(lists.size()))
            FOverview->CurrentList = lists[static_cast<size_t>(Index)].get();
    });
    // The three print-range radio buttons share a parent and so exclude each other; only Advanced
    // shows the filter panels.
    gui::GuardedConnect(rbAdvanced, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            pnlFilter->show();
    });
    for (QRadioButton* hiding : {rbSelected, rbNumbers})
        gui::GuardedConnect(hiding, &QRadioButton::toggled, this, [this](bool On) {
            if (On)
                pnlFilter->hide();
        });
    // activated fires only on a user's choice, not on BuildTabs' setCurrentIndex. The item data is
    // the period type number; choosing one resets the period to all items and refills the period
    // grid.
    gui::GuardedConnect(DBLCPeriode, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        rbAllItems->setChecked(true);
        FOverview->SetPeriodType(DBLCPeriode->itemData(Index).toInt());
        SetAllItemsCaption();
        FillPeriodGrid();
    });
    // A date typed or chosen chooses the date range.
    for (gui::TDateField* edit : {DBEFrom, DBEUntil}) {
        // The field's own Edited signal and plain typing in its line edit both switch to the date
        // range.
        gui::GuardedConnect(edit, &gui::TDateField::Edited, this, [this] { rbDateFrom->setChecked(true); });
        gui::GuardedConnect(edit->LineEdit(), &QLineEdit::textEdited, this, [this] { rbDateFrom->setChecked(true); });
    }
    // Writes the tick back to the matching row; FillSelectionGrid blocks signals, so its own
    // refill is not echoed here.
    gui::GuardedConnect(dxDBGSelFilter, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Cell) {
        const auto row = static_cast<size_t>(Cell->row());
        if (Cell->column() == 0 && row < FOverview->SelectionRows.size())
            FOverview->SelectionRows[row].Checked = Cell->checkState() == Qt::Checked;
    });
    gui::GuardedConnect(wobDBGPeriode, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Cell) {
        const auto row = static_cast<size_t>(Cell->row());
        if (Cell->column() == 0 && row < FOverview->Periods.size())
            FOverview->Periods[row].Checked = Cell->checkState() == Qt::Checked;
    });
}

TFrmKvOverzichten::~TFrmKvOverzichten() = default;

// Only repaints; the event always goes on to the base class and is never consumed.
bool TFrmKvOverzichten::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)
        PaintHeader(qobject_cast<QWidget*>(Watched), Event->type() == QEvent::FocusIn ? 6730751 : 14340034);
    return TFrmKorVane::eventFilter(Watched, Event);
}

void TFrmKvOverzichten::FormShow()
{
    TFrmKorVane::FormShow();
    const std::string& selection = FOverview->SelectionCaption;
    if (!selection.empty()) {
        // Example: a selection caption such as employees turns the radio captions into "Alle ..."
        // and "Geselecteerde ..." with that word translated.
        rbAdvanced->setText(QtStr(rtl::Format(TranslateText("Alle %s"), {TranslateText(selection)})));
        rbSelected->setText(QtStr(rtl::Format(TranslateText("Geselecteerde %s"), {TranslateText(selection)})));
    }
    if (!FOverview->NumbersCaption.empty()) {
        rbNumbers->setText(QtStr(FOverview->NumbersCaption));
        edtNummers->setContentsMargins(5, 0, 0, 0);
    }
    // A comma means more than one id, so "12,15" preselects Selected items while "12" alone does
    // not.
    if (FOverview->SelectedIds.find(',') != std::string::npos && rbSelected->isEnabled())
        rbSelected->setChecked(true);
    FitMiddleColumn();
}

// Sizes the form, reads rights and country, and installs the overview's callbacks; any
// std::exception ends in a warning, and the form stays open with whatever was set before it.
void TFrmKvOverzichten::FormCreate()
{
    TFrmKorVane::FormCreate();
    try {
        // At least 520 wide (or the layout's minimum), at most 600 high and always 50 pixels short
        // of the screen's available height.
        if (QScreen* screen = this->screen())
            resize(std::max(520, minimumSizeHint().width()), std::min(600, screen->availableGeometry().height() - 50));
        FOverview->Rights = TOverviewRights::FromSession();
        FOverview->ShowPayslipTypeFilter = FOverview->Rights.Activity(25440);
        btnPdf->setVisible(FOverview->Rights.Activity(910));
        try {
            // A failing country lookup just leaves the code empty rather than failing the whole
            // creation.
            FOverview->CountryCode = IsEmployerCountry("NL") ? "NL" : IsEmployerCountry("FR") ? "FR" : "";
        } catch (const std::exception&) {
            FOverview->CountryCode.clear();
        }
        FOverview->OnPeriodRead = [this](bool Until, int32_t Period) {
            if (Until)
                SetPeriodUntil(Period);
            else
                SetPeriodFrom(Period);
        };
        // Returns whether a name was given; the callee may change FileName. AskPdfFileName, when
        // set, replaces the save dialog.
        FOverview->PdfFileName = [this](std::string& FileName) {
            if (AskPdfFileName)
                return AskPdfFileName(FileName);
            // FileName holds the proposed name: the report's description.
            return AskPdfSaveFileName(this, FileName);
        };
        FOverview->PrintModule = [this](rtl::TComponent& Module, TReportItem& Item, int32_t OutputKind) {
            PrintWithModule(Module, Item, OutputKind);
        };
        FOverview->RunReportForm = [this](TReportItem& Item, int32_t OutputKind) { return RunReportForm(Item, OutputKind); };
        // OpenPdf, when set, answers at once; otherwise the desktop launcher answers later from
        // the event loop. tell holds its own copy of FileName, so it stays usable after this call
        // returns.
        FOverview->OpenDocument = [this](const std::string& FileName) {
            // Where no program opens the file, the clerk is told where it is:
            // no launcher, or one that ends with an error (it found no viewer).
            const auto tell = [FileName] {
                rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtInformation,
                                       rtl::Format(TranslateText("Het PDF-bestand is opgeslagen als %s. Er is geen "
                                                                 "programma gevonden dat het opent."),
                                                   {FileName}));
            };
            if (OpenPdf) {
                if (!OpenPdf(FileName))
                    tell();
                return;
            }
            OpenWithDesktop(FileName, [tell](bool Opened) {
                if (!Opened)
                    tell();
            });
        };
    } catch (const std::exception&) {
        ShowUserMessage(UserMessaging(), "", TranslateText("Error creating"), rtl::TMsgDlgType::mtWarning,
                        TkelButtons{mbtnOK}, mbtnOK, 0, "TFrmKvOverzichten");
    }
}

void TFrmKvOverzichten::BeforeFormDestroy()
{
    // Clears the owned objects before the form goes; FCurrentObject pointed at one of them and is
    // reset so nothing reads it afterwards.
    FRegisteredObjects.clear();
    FCurrentObject = nullptr;
}

// Takes ownership of Object. Entries are keyed by class name, so a second object of the same class
// replaces the first; the last one registered becomes FCurrentObject, which RunReportForm hands
// on. Null is ignored.
void TFrmKvOverzichten::RegisterObject(rtl::TObject* Object)
{
    if (!Object)
        return;
    rtl::Owned<rtl::TObject> owned(Object);
    FCurrentObject = Object;
    FRegisteredObjects[Object->ClassName()] = std::move(owned);
}

void TFrmKvOverzichten::SetReportGroup(int32_t Kind)
{
    // Asking for the group already shown keeps the built tabs and their ticks.
    if (Kind == FOverview->ReportGroup)
        return;
    FOverview->SetReportGroup(Kind);
    BuildTabs();
}

QCheckBox* TFrmKvOverzichten::ItemBox(const std::string& Key) const
{
    auto it = FItemBoxes.find(Key);
    return it == FItemBoxes.end() ? nullptr : it->second;
}

QWidget* TFrmKvOverzichten::ParamControl(const TReportParam* Param) const
{
    auto it = FParamControls.find(Param);
    return it == FParamControls.end() ? nullptr : it->second;
}

// Throws away every tab, item box, parameter control and filter panel and rebuilds them from the
// overview's current group, then refreshes the period chooser, options, period grid, panels and
// sort tree.
void TFrmKvOverzichten::BuildTabs()
{
    pcReports->clear();
    FItemBoxes.clear();
    FParamControls.clear();
    for (auto& [name, panel] : Panels)
        delete panel;
    Panels.clear();
    auto& lists = FOverview->ReportLists();
    for (size_t i = 0; i < lists.size(); ++i) {
        const std::string group = FOverview->TabCaptions[i].first;
        // The tab's object name is "tbs" plus its group caption without blanks, e.g. "Loon
        // lijsten" becomes "tbsLoonlijsten"; each occurrence of the two-byte sequence below
        // becomes a single "e".
        std::string name = "tbs";
        for (char c : group)
            if (c != ' ')
                name += c;
        for (size_t at = name.find("\xC3\xAB"); at != std::string::npos; at = name.find("\xC3\xAB", at))
            name.replace(at, 2, "e");
        auto* scroll = new TTabScrollArea(pcReports);
        scroll->setObjectName(QtStr(name));
        scroll->setFrameShape(QFrame::NoFrame);
        // The content keeps the size LayoutTab gives it, so the scroll area scrolls it vertically
        // instead of squeezing it.
        scroll->setWidgetResizable(false);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget();
        // The tab's width less a vertical scroll bar.
        const int width = std::max(pcReports->minimumWidth(), pcReports->width()) - 24;
        LayoutTab(content, *lists[i], width);
        scroll->setWidget(content);
        pcReports->addTab(scroll, QtStr(FOverview->TabCaptions[i].second));
    }
    // Filter panels, in name order; the periods and options panels first.
    for (const auto& [name, state] : FOverview->FilterPanels) {
        auto* panel = new TFrmovzSelFilter(pnlFilter);
        panel->setWindowTitle(QtStr(name));
        panel->SetFilterName(state.Title);
        Panels[name] = panel;
        FilterLayout->addWidget(panel);
    }
    // The period types of source 0.
    DBLCPeriode->clear();
    const char* types[] = {"Jaar", "Halfjaar", "Kwartaal", "Maand", "4 weken", "2 weken", "Week", "Dag"};
    // Item data holds the type number 1 to 7, so setCurrentIndex(PeriodType - 1) picks the
    // matching entry; a PeriodType of 0 leaves no current entry.
    for (int t = 1; t <= 7; ++t)
        DBLCPeriode->addItem(Tr(types[t - 1]), t);
    DBLCPeriode->setCurrentIndex(FOverview->PeriodType - 1);
    const bool chooser = FOverview->PeriodSource == 0;
    DBLCPeriode->setVisible(chooser);
    FPeriodTypeLabel->setVisible(chooser);
    // PeriodSourceShowsDateRange decides whether the all-items and date-range controls show.
    const bool range = PeriodSourceShowsDateRange(FOverview->PeriodSource);
    for (QWidget* w : std::initializer_list<QWidget*>{rbAllItems, rbDateFrom, DBEFrom, DBEUntil, FUntilLabel})
        w->setVisible(range);
    // A group without period type or date range shows no empty box.
    FDateRangeBox->setVisible(range || chooser);
    SetAllItemsCaption();
    if (FOverview->GlobalOptions) {
        // The options page is placed by absolute geometry, not by a layout; the old layout is
        // removed so it does not rearrange the newly placed controls.
        delete pnlOptions->layout();
        AddParams(pnlOptions, *FOverview->GlobalOptions, 5, SelectionWidth - 10, 0);
        SyncParams(*FOverview->GlobalOptions);
    }
    FillPeriodGrid();
    SyncPanels();
    SyncSortTree();
}

// Example: with source 0 and "Maand" chosen this reads "Alle items in Maand"; any other source
// reads "Alle items in Periodes".
void TFrmKvOverzichten::SetAllItemsCaption()
{
    const bool chooser = FOverview->PeriodSource == 0;
    rbAllItems->setText(QtStr(rtl::Format(TranslateText("Alle items in %s"),
                                          {StdStr(chooser ? DBLCPeriode->currentText() : Tr("Periodes"))})));
}

// Places items at absolute positions: first those without a sub group (SubCode 0), then each sub
// group under a sunken line whose caption label sits over the line (y - 6). Sub groups with no
// items are skipped, so the bevel index counts only those shown. The content ends 5 pixels below
// the last control.
void TFrmKvOverzichten::LayoutTab(QWidget* Content, TReportList& List, int Width)
{
    int y = 5;
    for (const auto& [key, item] : List.Items())
        if (item->SubCode == 0)
            y = AddItem(Content, *item, y, Width);
    int index = 0;
    for (const auto& [value, caption] : List.SubGroups) {
        std::vector<TReportItem*> items;
        for (const auto& [key, item] : List.Items())
            if (item->SubCode == value && value != 0)
                items.push_back(item.get());
        if (items.empty())
            continue;
        y += 10;
        auto* bevel = new QFrame(Content);
        bevel->setObjectName(QStringLiteral("SubGroupBevel%1").arg(index));
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        bevel->setGeometry(2, y, Width - 4, 3);
        auto* label = new QLabel(QStringLiteral(" ") + QtStr(TranslateText(caption)), Content);
        label->setObjectName(QStringLiteral("lblBevel%1").arg(index));
        label->setAutoFillBackground(true);
        label->move(10, y - 6);
        label->adjustSize();
        label->resize(label->width() + 4, 15);
        y += 10;
        for (TReportItem* item : items)
            y = AddItem(Content, *item, y, Width);
        ++index;
    }
    Content->resize(Width, y + 5);
}

// Adds one report's check box and its parameters, returning the y below them.
int TFrmKvOverzichten::AddItem(QWidget* Content, TReportItem& Item, int Y, int Width)
{
    auto* box = new QCheckBox(Content);
    box->setObjectName(QtStr(Item.Key));
    box->setToolTip(QtStr(Item.Description));
    const QString caption = QtStr(Item.Description);
    const QFontMetrics metrics(box->font());
    // Room for the caption text: the box's left offset, the tick indicator and a margin; e.g.
    // Width 266 leaves 233 pixels.
    const int room = Width - 8 - 17 - 8;
    // Only captions shorter than 52 characters are broken onto two lines; longer ones, and those
    // that fit, stay on one line, shortened with an ellipsis when too wide.
    if (metrics.horizontalAdvance(caption) > room && caption.size() < 52) {
        // Two lines: broken at the last blank that fits.
        int cut = caption.lastIndexOf(QLatin1Char(' '));
        // Walks back blank by blank until the first part fits; when no blank does, the caption
        // stays on one line in the taller box.
        while (cut > 0 && metrics.horizontalAdvance(caption.left(cut)) > room)
            cut = caption.lastIndexOf(QLatin1Char(' '), cut - 1);
        box->setText(cut > 0 ? caption.left(cut) + QLatin1Char('\n') + caption.mid(cut + 1) : caption);
        box->setGeometry(8, Y, Width - 8, 26 + 4);
        Y += 30;
    } else {
        box->setText(metrics.elidedText(caption, Qt::ElideRight, room));
        box->setGeometry(8, Y, Width - 8, 20);
        Y += 20;
    }
    FItemBoxes[Item.Key] = box;
    // The handler keeps a reference to Item, so the item must outlive its box; BuildTabs replaces
    // the boxes whenever the lists change. toggled also fires on setChecked from code.
    gui::GuardedConnect(box, &QCheckBox::toggled, this, [this, box, &Item] { OnItemClicked(box, Item); });
    // An item's parameters are indented 25 pixels below its box.
    if (Item.Params)
        Y = AddParams(Content, *Item.Params, Y, Width, 25);
    return Y;
}

// Places one control per parameter from Y downward and returns the y below the last. The object
// name adds the y position, which keeps names distinct within one parent. Kind None adds nothing
// and leaves Y unchanged.
int TFrmKvOverzichten::AddParams(QWidget* Parent, TReportParamList& Params, int Y, int Width, int Left)
{
    for (const auto& owned : Params.Params()) {
        TReportParam* param = owned.get();
        const QString name = QtStr(param->Class.Name) + QStringLiteral("_RP%1").arg(Y);
        const int width = Width - Left - 2;
        QWidget* control = nullptr;
        switch (param->Class.Kind) {
        case TParamControlKind::CheckBox: {
            auto* box = new TKvRPCheckBox(Parent);
            box->Param = param;
            box->setText(QtStr(param->Caption));
            box->setToolTip(QtStr(param->Caption));
            box->setChecked(param->Checked);
            box->setGeometry(Left, Y, width, 20);
            // A tick can change other parameters' Enabled, so every registered control is
            // re-enabled from its parameter after ParamCheckClick.
            gui::GuardedConnect(box, &QCheckBox::toggled, this, [this, param](bool On) {
                FOverview->ParamCheckClick(*param, On);
                for (const auto& [p, w] : FParamControls)
                    w->setEnabled(p->Enabled);
            });
            control = box;
            Y += 20;
            break;
        }
        case TParamControlKind::RadioGroup: {
            auto* group = new TKvRPRadioGroup(Parent);
            group->Param = param;
            group->move(Left, Y);
            const int height = group->Build(width);
            gui::GuardedConnect(group->Buttons, &QButtonGroup::idClicked, this,
                                [this, param](int Index) { FOverview->ParamRadioClick(*param, Index); });
            control = group;
            Y += height + 7;
            break;
        }
        case TParamControlKind::Edit: {
            auto* label = new QLabel(QtStr(param->Caption), Parent);
            label->setObjectName(QStringLiteral("lbl") + name);
            label->move(Left, Y + 3);
            label->adjustSize();
            auto* edit = new TKvRPEdit(Parent);
            edit->Param = param;
            edit->setText(QtStr(param->Text));
            const int x = Left + label->width() + 5;
            // The edit sits right of its label and keeps at least 40 pixels even when the label
            // leaves less room.
            edit->setGeometry(x, Y, std::max(40, Width - x), 25);
            // Each keystroke goes straight into param->Text; nothing else reads the field back.
            gui::GuardedConnect(edit, &QLineEdit::textChanged, this,
                                [param](const QString& Text) { param->Text = StdStr(Text); });
            control = edit;
            Y += 25;
            break;
        }
        case TParamControlKind::ComboBox: {
            auto* combo = new QComboBox(Parent);
            combo->setGeometry(Left, Y, width, 20);
            control = combo;
            Y += 20;
            break;
        }
        case TParamControlKind::None:
            break;
        }
        // FParamControls maps each parameter to its widget; SyncParams and the check-box handler
        // use it to follow Enabled.
        if (control) {
            control->setObjectName(name);
            control->setEnabled(param->Enabled);
            FParamControls[param] = control;
        }
    }
    return Y;
}

// Parameters without a registered control are skipped.
void TFrmKvOverzichten::SyncParams(TReportParamList& Params)
{
    for (const auto& param : Params.Params())
        if (QWidget* control = ParamControl(param.get()))
            control->setEnabled(param->Enabled);
}

void TFrmKvOverzichten::OnItemClicked(QCheckBox* Box, TReportItem& Item)
{
    // Puts the tree's order into SortOrderNames first: ItemClick may change that list and
    // SyncSortTree then refills the tree from it, which would otherwise drop an order shown only
    // in the tree.
    ReadSortTree();
    FOverview->ItemClick(Item, Box->isChecked());
    if (Item.Params)
        SyncParams(*Item.Params);
    // Unticking the last report that uses the open selection hides its panel:
    // the selection closes (its choice was reset) and the other buttons work.
    if (FSelectionShown) {
        // The overview's Visible flag says whether any ticked report still uses that filter;
        // Periodes and Opties are never closed this way.
        auto open = FOverview->FilterPanels.find(FOverview->CurrentFilterName);
        if (open != FOverview->FilterPanels.end() && !open->second.Visible && open->first != "Periodes" &&
            open->first != TranslateText("Opties"))
            SelectionPanelRequest(true, open->first);
    }
    SyncPanels();
    SyncSortTree();
}

void TFrmKvOverzichten::SyncPanels()
{
    for (auto& [name, panel] : Panels) {
        // operator[] adds a default state for a panel name the overview does not know, which then
        // shows only if it is Periodes or Opties.
        const TFilterPanelState& state = FOverview->FilterPanels[name];
        const bool always = name == "Periodes" || name == TranslateText("Opties");
        panel->setVisible(always || state.Visible);
        panel->SetAdjusted(state.Adjusted);
    }
    FitMiddleColumn();
}

// Sets the middle column to the widest of its boxes and filter panels, never under 250 pixels
// overall.
void TFrmKvOverzichten::FitMiddleColumn()
{
    // The sort order's tree scrolls; the boxes and the filter panels above it
    // show their captions whole ("Datum vanaf" beside its date field).
    const QMargins margins = FMiddleColumn->layout()->contentsMargins();
    // With the 6-pixel side margins this starts at 238; e.g. a widest size hint of 260 gives a
    // column of 272.
    int content = 250 - margins.left() - margins.right();
    for (const QWidget* part : std::initializer_list<const QWidget*>{FPrintRangeBox, FDateRangeBox, pnlFilter})
        content = std::max(content, part->sizeHint().width());
    FMiddleColumn->setFixedWidth(content + margins.left() + margins.right());
}

void TFrmKvOverzichten::SyncSortTree()
{
    // Rebuilt from SortOrderNames, one top-level node per entry; nodes accept drops, which
    // TSortTree then flattens.
    dxTrLstSorteerVolgorde->clear();
    for (const auto& [caption, count] : FOverview->SortOrderNames) {
        auto* node = new QTreeWidgetItem(dxTrLstSorteerVolgorde, QStringList{QtStr(caption)});
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    }
}

// Rebuilds SortOrderNames in tree order by matching captions. The new order is kept only when it
// has as many entries as the old; a tree missing a name, or two entries sharing a caption (each
// node then matches both), leaves the old order as it was.
void TFrmKvOverzichten::ReadSortTree()
{
    std::vector<std::pair<std::string, int32_t>> ordered;
    for (int i = 0; i < dxTrLstSorteerVolgorde->topLevelItemCount(); ++i) {
        const std::string caption = StdStr(dxTrLstSorteerVolgorde->topLevelItem(i)->text(0));
        for (const auto& entry : FOverview->SortOrderNames)
            if (entry.first == caption)
                ordered.push_back(entry);
    }
    if (ordered.size() == FOverview->SortOrderNames.size())
        FOverview->SortOrderNames = ordered;
}

void TFrmKvOverzichten::FillSelectionGrid()
{
    // Blocks itemChanged while cells are replaced, so refilling does not write every tick back
    // into the rows.
    const QSignalBlocker block(dxDBGSelFilter);
    const auto& rows = FOverview->SelectionRows;
    dxDBGSelFilter->setRowCount(static_cast<int>(rows.size()));
    bool second = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        PutCheck(dxDBGSelFilter, r, rows[i].Checked);
        PutText(dxDBGSelFilter, r, 1, QtStr(rows[i].Number));
        PutText(dxDBGSelFilter, r, 2, QtStr(rows[i].Number2));
        PutText(dxDBGSelFilter, r, 3, QtStr(rows[i].Description));
        second = second || !rows[i].Number2.empty();
    }
    // The second-number column shows only when at least one row has one.
    dxDBGSelFilter->setColumnHidden(2, !second);
}

void TFrmKvOverzichten::FillPeriodGrid()
{
    const QSignalBlocker block(wobDBGPeriode);
    const auto& rows = FOverview->Periods;
    wobDBGPeriode->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        PutCheck(wobDBGPeriode, r, rows[i].Checked);
        PutText(wobDBGPeriode, r, 1, QString::number(rows[i].Number));
        PutText(wobDBGPeriode, r, 2, DateText(rows[i].From));
        PutText(wobDBGPeriode, r, 3, DateText(rows[i].Until));
    }
}

// Applies a mark button to whichever grid is showing and refills it, with a busy cursor meanwhile.
void TFrmKvOverzichten::Mark(int32_t Operation)
{
    setCursor(Qt::BusyCursor);
    if (SelectionPages->currentWidget() == wobDBGPeriode) {
        // current ends as the number of the last row, in list order, whose start lies on or before
        // rtl::Date(); it stays 0 when none does.
        int32_t current = 0;
        for (const TPeriodRow& row : FOverview->Periods)
            if (row.From <= rtl::Date())
                current = row.Number;
        TReportOverview::MarkPeriods(FOverview->Periods, Operation, current);
        FillPeriodGrid();
        wobDBGPeriode->setCurrentCell(0, 0);
    } else if (Operation != 3) {
        TReportOverview::Mark(FOverview->SelectionRows, Operation);
        FillSelectionGrid();
        dxDBGSelFilter->setCurrentCell(0, 0);
    }
    unsetCursor();
}

// Every panel's buttons come back and no panel stays marked open, even when the pane was already
// hidden.
void TFrmKvOverzichten::HideSelectionPane()
{
    for (auto& [n, panel] : Panels) {
        panel->SetButtonsEnabled(true);
        panel->SetOpen(false);
    }
    if (FSelectionShown) {
        const int before = width();
        pnlSelection->hide();
        // The layout is activated first so the smaller minimum width without the pane applies
        // before the form is narrowed.
        layout()->activate();
        resize(before - SelectionWidth, height());
        FSelectionShown = false;
    }
}

// Close stores the named selection's choice and hides the pane; open reads its list, shows the
// matching page and widens the form. Opening another filter while one is open first closes the
// open one, storing its choice. Opties has no list: it only shows the options page.
void TFrmKvOverzichten::SelectionPanelRequest(bool Close, const std::string& FilterCaption)
{
    const std::string name = FilterCaption;
    const bool options = name == TranslateText("Opties");
    const bool periods = name == "Periodes";
    if (Close) {
        // The pane closes and the buttons come back even when storing the
        // choice fails; the error then goes on to the caller.
        try {
            if (periods)
                FOverview->ClosePeriods();
            else if (!options)
                FOverview->CloseSelection();
        } catch (...) {
            HideSelectionPane();
            SyncPanels();
            throw;
        }
        HideSelectionPane();
        SyncPanels();
        return;
    }
    if (FSelectionShown && FOverview->CurrentFilterName != name)
        SelectionPanelRequest(true, FOverview->CurrentFilterName);
    // The list is read first: a selection whose query fails leaves the pane
    // closed and every button usable.
    try {
        if (periods) {
            FOverview->OpenPeriods();
            FillPeriodGrid();
        } else if (!options) {
            FOverview->OpenSelection(name);
            FillSelectionGrid();
        }
    } catch (...) {
        FOverview->SelectionOpen = false;
        HideSelectionPane();
        throw;
    }
    FOverview->CurrentFilterName = name;
    // While a selection is open only its panel's buttons work; HideSelectionPane enables them all
    // again.
    for (auto& [n, panel] : Panels) {
        panel->SetButtonsEnabled(n == name);
        panel->SetOpen(n == name);
    }
    auto panel = FOverview->FilterPanels.find(name);
    lblSelection->setText(panel == FOverview->FilterPanels.end() ? QtStr(name) : QtStr(panel->second.Title));
    SelectionPages->setCurrentWidget(options ? pnlOptions : periods ? static_cast<QWidget*>(wobDBGPeriode)
                                                                    : static_cast<QWidget*>(dxDBGSelFilter));
    if (!FSelectionShown) {
        const int before = width();
        pnlSelection->show();
        resize(before + SelectionWidth, height());
        FSelectionShown = true;
    }
    // Focus moves to the shown page, so its header takes the focus colour through eventFilter.
    SelectionPages->currentWidget()->setFocus();
}

// Empty ids disable Selected items and, when it was chosen, fall back to the advanced filter.
void TFrmKvOverzichten::SetSelectedIds(const std::string& Ids)
{
    FOverview->SelectedIds = Ids;
    rbSelected->setEnabled(!Ids.empty());
    if (Ids.empty() && rbSelected->isChecked())
        rbAdvanced->setChecked(true);
}

void TFrmKvOverzichten::ReadGrids()
{
    // With the date range chosen, a typed date that is no date is refused
    // before anything is stored.
    const bool byDate = rbDateFrom->isChecked();
    const QDate from = byDate ? DBEFrom->Date() : QDate();
    const QDate until = byDate ? DBEUntil->Date() : QDate();
    ReadSortTree();
    FOverview->DateRange = byDate ? TDateRange::DateFrom : TDateRange::AllItems;
    FOverview->DateFromValue = FromQDate(from);
    FOverview->DateUntilValue = FromQDate(until);
    // Numbers wins over Selected, and the advanced filter is the fallback.
    FOverview->PrintRange = rbNumbers->isChecked()    ? TPrintRange::Numbers
                            : rbSelected->isChecked() ? TPrintRange::Selected
                                                      : TPrintRange::Advanced;
    FOverview->NumbersText = StdStr(edtNummers->text());
}

int32_t TFrmKvOverzichten::GetPeriodFrom()
{
    return FOverview->GetPeriodFrom();
}

int32_t TFrmKvOverzichten::GetPeriodUntil()
{
    return FOverview->GetPeriodUntil();
}

// Only a TDMReporting module is handled; any other module prints nothing. The module is told this
// form, the report id and the group (the item's owning list's kind, else the overview's) before it
// prints.
void TFrmKvOverzichten::PrintWithModule(rtl::TComponent& Module, TReportItem& Item, int32_t OutputKind)
{
    if (!rtl::Is<TDMReporting>(&Module))
        return;
    auto* reporting = rtl::As<TDMReporting>(&Module);
    reporting->OverviewForm = this;
    reporting->ReportItem = Item.ReportId;
    reporting->SetReportGroup(Item.Owner ? Item.Owner->Kind : FOverview->ReportGroup);
    // 0 preview, 1 print, 2 and 3 a PDF (as on every other row, never the
    // printer); any other kind prints nothing.
    if (OutputKind == 0 || OutputKind == 1)
        reporting->Print(OutputKind == 0, Item.ReportId);
    else if (OutputKind == 2 || OutputKind == 3)
        reporting->PrintTo(Item.ReportId, [this, &Item, OutputKind](report::TReport& Report) {
            SavePdf(Report, Item.Description, OutputKind);
        });
}

// Kind 3 writes the PDF into the overview's stream with no dialog, and does nothing without a
// stream. Otherwise the description gives the proposed name; a missing callback, a cancelled
// dialog or an empty name saves nothing. After a save the file is opened when OpenDocument is set.
void TFrmKvOverzichten::SavePdf(const report::TReport& Report, const std::string& Description, int32_t OutputKind)
{
    rtl::Owned<TReportPdfExport> pdf(rtl::New<TReportPdfExport>());
    pdf->ShowDialog = false;
    if (OutputKind == 3) {
        if (FOverview->PdfStream) {
            pdf->SetStream(FOverview->PdfStream);
            pdf->Export(Report);
        }
        return;
    }
    std::string file = ProposedPdfFileName(Description);
    if (!FOverview->PdfFileName || !FOverview->PdfFileName(file) || file.empty())
        return;
    pdf->FileName = file;
    pdf->Export(Report);
    if (FOverview->OpenDocument)
        FOverview->OpenDocument(file);
}

// Runs an item whose report is a form class: false when no factory is registered for DocumentClass
// or the form made is not a TQrp_KvBase, the latter being destroyed first. Otherwise the form gets
// the run's settings, outputs and is destroyed; true then, also for an output kind it does nothing
// with.
bool TFrmKvOverzichten::RunReportForm(TReportItem& Item, int32_t OutputKind)
{
    const TFormFactory* factory = FindFormClass(Item.DocumentClass);
    if (!factory)
        return false;
    std::unique_ptr<TFrmKorVane> made((*factory)(nullptr));
    auto* form = qobject_cast<TQrp_KvBase*>(made.get());
    if (!form) {
        DestroyForm(made.release());
        return false;
    }
    // What the report form reads of the run: the date kind, the item (its
    // id), the overview, the chosen periods and dates, the registered object,
    // the description as title and, for the portrait form, the report id.
    form->setProperty("DateKind", FOverview->GetDateKind());
    form->setProperty("ReportId", Item.ReportId);
    form->setProperty("FromValue", Item.FromValue);
    form->setProperty("OverviewForm", QVariant::fromValue(static_cast<QObject*>(this)));
    form->SetPeriodFrom(FOverview->GetPeriodFrom());
    form->SetPeriodUntil(FOverview->GetPeriodUntil());
    // floor drops the time-of-day part, so the form receives whole days.
    form->setProperty("DateFrom", ToQDate(std::floor(FOverview->GetDateFrom())));
    form->setProperty("DateUntil", ToQDate(std::floor(FOverview->GetDateUntil())));
    if (FCurrentObject)
        form->setProperty("CurrentObject", QVariant::fromValue(reinterpret_cast<quintptr>(FCurrentObject)));
    form->ReportTitle = Item.Description;
    if (!form->Landscape)
        form->SetIntegerValue(Item.ReportId);
    if (OutputKind == 2) {
        form->BuildReport();
        form->QrpKorVane()->PrepareReport();
        SavePdf(*form->QrpKorVane(), Item.Description, OutputKind);
    } else if (OutputKind == 0 || OutputKind == 1) {
        // The preview is closed before the form is freed.
        form->PreviewModal = true;
        form->OutputReport(OutputKind == 1);
    }
    // release hands the form to DestroyForm so the unique_ptr does not free it a second time; on
    // an exception before this point the unique_ptr frees it.
    DestroyForm(made.release());
    return true;
}

// Reads the widgets into the overview, runs, then updates the numbers field and panels whether the
// run succeeded or failed.
void TFrmKvOverzichten::Run(int32_t OutputKind)
{
    ReadGrids();
    const auto follow = [this] {
        if (!FOverview->NumbersFieldName.empty())
            edtNummers->SetSqlFieldName(FOverview->NumbersFieldName);
        SyncPanels();
    };
    // A run stores the open selection's choice and closes it, also when the
    // report then fails: the pane follows, and the next click opens again.
    bool ran = false;
    try {
        ran = FOverview->Run(OutputKind);
    } catch (...) {
        if (FSelectionShown) {
            try {
                SelectionPanelRequest(true, FOverview->CurrentFilterName);
            } catch (...) {
                // The run's error is the one the user sees.
            }
        }
        follow();
        throw;
    }
    // After a successful run the open selection is closed only when the overview reports it ran.
    if (ran && FSelectionShown)
        SelectionPanelRequest(true, FOverview->CurrentFilterName);
    follow();
}
