/*
 * The import wizard's dialog is a stack of pages: source, source file, database tables, read
 * sentences and conflicts. They are driven by the wizard object FWizard, which decides the current
 * page and does the reading and importing. The form copies its widgets into the wizard with
 * PassFields before each step and shows the wizard's state again with ShowFields and ShowPage.
 * FShowing is set while the form writes its own widgets, so their change signals do not feed the
 * values straight back. The sentences grid and the conflicts tree are rebuilt from the wizard's
 * session when a step lands on their pages, and user edits there go straight into that session.
 */
#include "ImportTranslationsForm.h"

#include "DBConf.h"
#include "DBConfFrame.h"
#include "EdDialogs.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "EdSettings.h"
#include "GlobalsForm.h"
#include "RegionDialogs.h"
#include "SlotGuard.h"
#include "Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

TImportTranslationsForm* GImportTranslationsForm = nullptr;

namespace {

// A page with a prompt; the caller fills the rest of its layout.
QVBoxLayout* Page(QStackedWidget* Pages, QWidget*& Widget, const char* Name, const char* Prompt)
{
    // Named gives the page its object name. The page joins the stack in call order, which must
    // match the array in PageWidget.
    Widget = Named(new QWidget(Pages), Name);
    auto* layout = new QVBoxLayout(Widget);
    // An empty Prompt adds no label, as on the tables page, whose frame shows its own prompt.
    if (*Prompt) {
        auto* label = new QLabel(Prompt, Widget);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    Pages->addWidget(Widget);
    return layout;
}

// A file page: prompt, the edit and its "..." button.
QVBoxLayout* FilePage(QStackedWidget* Pages, QWidget*& Widget, const char* Name, const char* Prompt, QLineEdit* Edit,
                      QPushButton* Choose)
{
    QVBoxLayout* layout = Page(Pages, Widget, Name, Prompt);
    auto* row = new QHBoxLayout();
    // The edit and the button are created without a parent in the constructor's initializer list
    // and are adopted by the page here.
    Edit->setParent(Widget);
    Choose->setParent(Widget);
    row->addWidget(Edit, 1);
    row->addWidget(Choose);
    layout->addLayout(row);
    return layout;
}

QString CharText(char C)
{
    // A zero character shows as an empty edit.
    return C ? QString(QChar(C)) : QString();
}

}  // namespace

TImportTranslationsForm::TImportTranslationsForm(IEditorDialogs& Dialogs, TGlobalsForm* Globals, QWidget* Parent)
    : QDialog(Parent),
      lblTitle(Named(new QLabel(this), "lblTitle")),
      pcSteps(Named(new QStackedWidget(this), "pcSteps")),
      rbTranslationDatabase(Named(new QRadioButton("&Translation database"), "rbTranslationDatabase")),
      rbCSVFile(Named(new QRadioButton("&CSV file"), "rbCSVFile")),
      rbLogFile(Named(new QRadioButton("&Log file"), "rbLogFile")),
      rbInterBaseDatabase(Named(new QRadioButton("&InterBase database"), "rbInterBaseDatabase")),
      edtLogFile(Named(new QLineEdit(), "edtLogFile")),
      edtIBDatabase(Named(new QLineEdit(), "edtIBDatabase")),
      edtTDB(Named(new QLineEdit(), "edtTDB")),
      edtCSV(Named(new QLineEdit(), "edtCSV")),
      btnSelectLogFile(NamedButton(nullptr, "...", "btnSelectLogFile")),
      btnSelectIBDatabase(NamedButton(nullptr, "...", "btnSelectIBDatabase")),
      btnSelectTDB(NamedButton(nullptr, "...", "btnSelectTDB")),
      btnSelectCSV(NamedButton(nullptr, "...", "btnSelectCSV")),
      edtDelimiter(Named(new QLineEdit(), "edtDelimiter")),
      edtQuoteChar(Named(new QLineEdit(), "edtQuoteChar")),
      cbPreferOriginalTranslations(Named(new QCheckBox("Prefer original translations over imported translations"),
                                         "cbPreferOriginalTranslations")),
      cbOnlyTranslations(Named(new QCheckBox("Do not import new base region sentences; only import translations."),
                               "cbOnlyTranslations")),
      cbCollectUnimported(
          Named(new QCheckBox("Collect unimported base region sentences into new translation database."),
                "cbCollectUnimported")),
      pbProgress(Named(new QProgressBar(this), "pbProgress")),
      btnBack(NamedButton(this, "< &Back", "btnBack")),
      btnNext(NamedButton(this, "&Next >", "btnNext")),
      btnCancel(NamedButton(this, "&Cancel", "btnCancel")),
      FDialogs(Dialogs),
      FGlobals(Globals),
      FSentences(new QStandardItemModel(this))
{
    setObjectName("ImportTranslationsForm");
    setWindowTitle("Import Translations");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblTitle->setFont(bold);
    lblTitle->setAutoFillBackground(true);
    lblTitle->setContentsMargins(8, 8, 8, 8);
    QPalette white = lblTitle->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblTitle->setPalette(white);

    QVBoxLayout* page = Page(pcSteps, tsSelectSource, "tsSelectSource", "Select the source of the sentences to import:");
    for (QRadioButton* radio : {rbTranslationDatabase, rbCSVFile, rbLogFile, rbInterBaseDatabase}) {
        radio->setParent(tsSelectSource);
        page->addWidget(radio);
    }
    rbTranslationDatabase->setChecked(true);
    page->addStretch();
    FilePage(pcSteps, tsLog, "tsLog", "Select the log file from which the untranslated sentences are read:",
             edtLogFile, btnSelectLogFile)
        ->addStretch();
    FilePage(pcSteps, tsIBDatabase, "tsIBDatabase", "Select the InterBase database whose texts are read:",
             edtIBDatabase, btnSelectIBDatabase)
        ->addStretch();
    FilePage(pcSteps, tsTDB, "tsTDB", "Select the translation database from which the sentences are read:", edtTDB,
             btnSelectTDB)
        ->addStretch();
    page = FilePage(pcSteps, tsCSV, "tsCSV", "Select the CSV file from which the sentences are read:", edtCSV,
                    btnSelectCSV);
    auto* characters = new QFormLayout();
    edtDelimiter->setParent(tsCSV);
    edtQuoteChar->setParent(tsCSV);
    for (QLineEdit* edit : {edtDelimiter, edtQuoteChar})
        edit->setMaximumWidth(40);
    characters->addRow(new QLabel("&Delimiter character:", tsCSV), edtDelimiter);
    characters->addRow(new QLabel("&Quote character:", tsCSV), edtQuoteChar);
    // labelForField returns the QLabel that addRow just added. setBuddy makes its & shortcut focus
    // the edit.
    qobject_cast<QLabel*>(characters->labelForField(edtDelimiter))->setBuddy(edtDelimiter);
    qobject_cast<QLabel*>(characters->labelForField(edtQuoteChar))->setBuddy(edtQuoteChar);
    page->addLayout(characters);
    page->addStretch();

    page = Page(pcSteps, tsDBConf, "tsDBConf", "");
    // The frame works on the wizard's own table selection, so what the user checks there is what
    // the wizard reads.
    DBConfFrame = new TDBConfFrame(FWizard.Selection(), Dialogs, tsDBConf);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(DBConfFrame);
    // The working pages show only their prompt; the wizard switches to them through SetBusy.
    Page(pcSteps, tsReading, "tsReading", "Reading the sentences...")->addStretch();

    page = Page(pcSteps, tsSentences, "tsSentences",
                "The following sentences will be imported. Remove the sentences that must not be imported.");
    cxgSentences = Named(new gui::TGrid(tsSentences), "cxgSentences");
    // There is no banded view yet; ShowSentences creates a new one each time it refills the grid.
    cxgSentencesBandedTableView = nullptr;
    QTableView* site = cxgSentences->Site();
    site->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid is read-only, and several rows can be selected at once for removal.
    site->setSelectionMode(QAbstractItemView::ExtendedSelection);
    site->setSelectionBehavior(QAbstractItemView::SelectRows);
    site->verticalHeader()->hide();
    site->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    site->setContextMenuPolicy(Qt::CustomContextMenu);
    // The form watches the grid's key presses so that Delete removes the selected sentences (see
    // eventFilter).
    site->installEventFilter(this);
    page->addWidget(cxgSentences, 1);
    for (QCheckBox* box : {cbPreferOriginalTranslations, cbOnlyTranslations, cbCollectUnimported}) {
        box->setParent(tsSentences);
        page->addWidget(box);
    }
    // Collecting starts checked but is editable only while "only translations" is checked; the
    // toggled handler below follows that box.
    cbCollectUnimported->setChecked(true);
    cbCollectUnimported->setEnabled(false);

    Page(pcSteps, tsCheckingForConflicts, "tsCheckingForConflicts", "Checking the sentences for conflicts...")
        ->addStretch();
    Page(pcSteps, tsNoConflicts, "tsNoConflicts",
         "No conflicts were found. Press the next button to import the sentences.")
        ->addStretch();
    page = Page(pcSteps, tsConflicts, "tsConflicts",
                "The following table contains all conflicts of this import process. Check the translations that are "
                "preferred and press the next button to import the sentences.");
    cxgConflictsTableView = Named(new QTreeWidget(tsConflicts), "cxgConflictsTableView");
    cxgConflictsTableView->setColumnCount(3);
    cxgConflictsTableView->setHeaderLabels({"", "Sentence", "Status"});
    cxgConflictsTableView->setRootIsDecorated(true);
    cxgConflictsTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    cxgConflictsTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The check box column: the group rows span all columns with their text.
    cxgConflictsTableView->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    // Column 0 is wide enough for the indentation of the rows under a group plus their check box.
    cxgConflictsTableView->header()->resizeSection(0, cxgConflictsTableView->indentation() + 48);
    cxgConflictsTableView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    page->addWidget(cxgConflictsTableView, 1);
    Page(pcSteps, tsImporting, "tsImporting", "Importing the sentences...")->addStretch();
    Page(pcSteps, tsFinish, "tsFinish", "The sentences have been imported. Press the finish button to close this wizard.")
        ->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(pcSteps, 1);
    layout->addWidget(pbProgress);
    layout->addLayout(ButtonRow({btnBack, btnNext, btnCancel}));
    resize(640, 480);

    // SetBusy shows the working page and its title before the long step runs. It disables the
    // three buttons and repaints at once, so the page is visible while the step works.
    FWizard.SetBusy = [this](const std::string& Text) {
        // The wizard is on its working page now.
        pcSteps->setCurrentWidget(PageWidget(FWizard.Page()));
        lblTitle->setText(Q(FWizard.PageInfo().Title));
        EnableWizardButtons(false);
        repaint();
        if (OnBusy)
            OnBusy(Text);
    };
    FWizard.SetIdle = [this] {
        // When the wizard goes idle, the bar returns to its start.
        pbProgress->setValue(pbProgress->minimum());
        if (OnIdle)
            OnIdle();
    };
    FWizard.Progress.Start = [this](int64_t Max) {
        // A range of 0..0 would show the bar as busy for good.
        Max = std::max<int64_t>(Max, 1);
        // FProgressScale keeps the range within int. For Max 5,000,000,000 the scale is
        // 5,000,000,000 / 2,147,483,647 + 1 = 3, giving the range 0..1,666,666,666. Any Max up to
        // INT_MAX gives scale 1.
        FProgressScale = Max / INT_MAX + 1;
        pbProgress->setRange(0, static_cast<int>(Max / FProgressScale));
        pbProgress->setValue(0);
    };
    FWizard.Progress.Step = [this](int64_t Step) {
        // FProgressValue is reset to 0 by btnNextClick before each step, so it adds up the steps
        // of one Next.
        FProgressValue += Step;
        pbProgress->setValue(static_cast<int>(FProgressValue / FProgressScale));
        // Lets the bar repaint and the window respond between steps of the running work.
        QCoreApplication::processEvents();
    };
    DBConfFrame->OnBusy = [this](const std::string& Text) {
        if (OnBusy)
            OnBusy(Text);
    };
    DBConfFrame->OnIdle = [this] {
        if (OnIdle)
            OnIdle();
    };
    // The frame's button work disables the wizard buttons first. It ends with ShowPage, which
    // passes the buttons to ShowWizardPageInfo for the current page instead of enabling all three.
    DBConfFrame->OnEnableWizard = [this](bool Enabled) { Enabled ? ShowPage() : EnableWizardButtons(false); };

    gui::GuardedConnect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    gui::GuardedConnect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    gui::GuardedConnect(btnSelectLogFile, &QPushButton::clicked, this, [this] { ChooseFile(edtLogFile, LogFilter); });
    gui::GuardedConnect(btnSelectIBDatabase, &QPushButton::clicked, this,
                        [this] { ChooseFile(edtIBDatabase, IBFilter); });
    gui::GuardedConnect(btnSelectTDB, &QPushButton::clicked, this, [this] { ChooseFile(edtTDB, TDBFilter); });
    gui::GuardedConnect(btnSelectCSV, &QPushButton::clicked, this, [this] { ChooseFile(edtCSV, CSVFilter); });
    for (QLineEdit* edit : {edtLogFile, edtIBDatabase, edtTDB, edtCSV, edtDelimiter, edtQuoteChar})
        gui::GuardedConnect(edit, &QLineEdit::textChanged, this, [this] {
            if (!FShowing) {
                PassFields();
                ShowPage();
            }
        });
    gui::GuardedConnect(cbOnlyTranslations, &QCheckBox::toggled, this,
                        [this](bool Checked) { cbCollectUnimported->setEnabled(Checked); });
    gui::GuardedConnect(cxgConflictsTableView, &QTreeWidget::itemChanged, this,
                        [this](QTreeWidgetItem* Item, int Column) {
                            // Only check box changes of conflict rows count. Group rows carry no
                            // record index, and changes made while ShowConflicts or
                            // ShowConflictChecks fill the tree are ignored.
                            const QVariant record = Item->data(0, Qt::UserRole);
                            if (FShowing || Column != 0 || !record.isValid())
                                return;
                            SetConflictChecked(record.toInt(), Item->checkState(0) == Qt::Checked);
                        });
    gui::GuardedConnect(site, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // Without a popup menu from SetCommands, a right click on the grid does nothing.
        if (FPopup)
            FPopup->popup(cxgSentences->Site()->viewport()->mapToGlobal(At));
    });
    // Resizing a grid column resizes the band above it.
    gui::GuardedConnect(site->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { LayoutBands(); });
}

TImportTranslationsForm::~TImportTranslationsForm()
{
    // The global is cleared only when it still refers to the form being destroyed.
    if (GImportTranslationsForm == this)
        GImportTranslationsForm = nullptr;
}

void TImportTranslationsForm::SetModel(TTDBModel* Model)
{
    // The model goes to the wizard first, because the delimiter and quote characters shown next
    // are the wizard's values after SetModel.
    FWizard.SetModel(Model);
    // FShowing keeps these setText calls from running PassFields and ShowPage through textChanged.
    FShowing = true;
    edtDelimiter->setText(CharText(FWizard.Delimiter));
    edtQuoteChar->setText(CharText(FWizard.QuoteChar));
    FShowing = false;
    DBConfFrame->ResetSelection(Tr("&Select the tables and columns to import:"));
    // Without settings, the status columns are shown.
    ShowStatusColumns(GSettings ? GSettings->ShowStatusColumns : true);
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    ShowSentences();
    ShowConflicts();
    ShowPage();
}

bool TImportTranslationsForm::OnlyTranslations() const
{
    return cbOnlyTranslations->isChecked();
}

bool TImportTranslationsForm::CollectUnimported() const
{
    return cbCollectUnimported->isChecked();
}

bool TImportTranslationsForm::PreferOriginal() const
{
    return cbPreferOriginalTranslations->isChecked();
}

void TImportTranslationsForm::SetCommands(QAction* Remove, QAction* ShowStatus, QMenu* Popup)
{
    FRemoveSentences = Remove;
    FShowStatusColumnsAction = ShowStatus;
    FPopup = Popup;
    if (FShowStatusColumnsAction) {
        FShowStatusColumnsAction->setCheckable(true);
        // The action's check mark mirrors the form's current status-column state.
        FShowStatusColumnsAction->setChecked(FShowStatusColumns);
    }
    if (FRemoveSentences) {
        // The shortcut works inside this modal window too.
        addAction(FRemoveSentences);
        gui::GuardedConnect(FRemoveSentences, &QAction::triggered, this, [this] {
            // The handler runs on every trigger of the action, so it acts only while this form is
            // visible.
            if (isVisible())
                RemoveSentences();
        });
    }
    if (FShowStatusColumnsAction)
        gui::GuardedConnect(FShowStatusColumnsAction, &QAction::triggered, this, [this] {
            if (isVisible())
                ShowStatusColumns(!FShowStatusColumns);
        });
}

// ---------------------------------------------------------------- pages

QWidget* TImportTranslationsForm::PageWidget(TImportPage Page) const
{
    // The page's number is the index here, so this order must match both TImportPage and the order
    // of the pages in pcSteps.
    QWidget* const pages[] = {tsSelectSource, tsLog,         tsIBDatabase, tsTDB,       tsCSV,
                              tsDBConf,       tsReading,     tsSentences,  tsCheckingForConflicts,
                              tsNoConflicts,  tsConflicts,   tsImporting,  tsFinish};
    return pages[static_cast<int>(Page)];
}

void TImportTranslationsForm::ShowFields()
{
    FShowing = true;
    QRadioButton* const sources[] = {rbTranslationDatabase, rbCSVFile, rbLogFile, rbInterBaseDatabase};
    // The array follows the numbering of TImportSource: translation database, CSV, log, InterBase
    // database.
    sources[static_cast<int>(FWizard.Source)]->setChecked(true);
    for (auto [edit, file] : {std::pair{edtLogFile, &FWizard.LogFile}, std::pair{edtIBDatabase, &FWizard.DatabaseFile},
                              std::pair{edtTDB, &FWizard.TDBFile}, std::pair{edtCSV, &FWizard.CSVFile}})
        if (S(edit->text()) != *file)
            edit->setText(Q(*file));
    FShowing = false;
}

void TImportTranslationsForm::PassFields()
{
    // The translation database is taken when none of the other three radio buttons is checked.
    FWizard.Source = rbCSVFile->isChecked()             ? TImportSource::CSV
                     : rbLogFile->isChecked()           ? TImportSource::Log
                     : rbInterBaseDatabase->isChecked() ? TImportSource::Database
                                                        : TImportSource::TranslationDatabase;
    FWizard.LogFile = S(edtLogFile->text());
    FWizard.DatabaseFile = S(edtIBDatabase->text());
    FWizard.TDBFile = S(edtTDB->text());
    FWizard.CSVFile = S(edtCSV->text());
    FWizard.Delimiter = TImportTranslationsWizard::CharOfEdit(S(edtDelimiter->text()));
    FWizard.QuoteChar = TImportTranslationsWizard::CharOfEdit(S(edtQuoteChar->text()));
    FWizard.PreferOriginal = PreferOriginal();
    FWizard.OnlyTranslations = OnlyTranslations();
    FWizard.CollectUnimported = CollectUnimported();
}

void TImportTranslationsForm::ShowPage()
{
    ShowFields();
    pcSteps->setCurrentWidget(PageWidget(FWizard.Page()));
    const TWizardPageInfo info = FWizard.PageInfo();
    ShowWizardPageInfo(info, lblTitle, btnBack, btnNext, btnCancel);
}

void TImportTranslationsForm::EnableWizardButtons(bool Enabled)
{
    for (QPushButton* button : {btnBack, btnNext, btnCancel})
        button->setEnabled(Enabled);
}

void TImportTranslationsForm::btnNextClick()
{
    PassFields();
    // The page before the step decides below which views must be rebuilt.
    const TImportPage before = FWizard.Page();
    FProgressValue = 0;
    // A true result from RunWizardNext makes the dialog accept, but only after the views below are
    // updated.
    const bool close = RunWizardNext([this] { return FWizard.Next(); }, [this] { ShowPage(); });
    const TImportPage after = FWizard.Page();
    // The table tree is rebuilt only on arrival from the database-file page. Arriving at the
    // tables page from elsewhere leaves the tree and its checks as they were.
    if (after == TImportPage::tsDBConf && before == TImportPage::tsIBDatabase)
        DBConfFrame->ShowTables();
    // The grid is rebuilt only on arrival, so a step that stays on the sentences page does not
    // bring back removed rows.
    if (after == TImportPage::tsSentences && before != TImportPage::tsSentences)
        ShowSentences();
    if (after == TImportPage::tsConflicts || after == TImportPage::tsNoConflicts || after == TImportPage::tsFinish)
        ShowConflicts();
    ShowPage();
    // accept() ends in done(), which closes the wizard and decides the dialog's result.
    if (close)
        accept();
}

void TImportTranslationsForm::btnBackClick()
{
    PassFields();
    FWizard.Back();
    // The conflict tree is rebuilt from whatever the session holds after the step back.
    ShowConflicts();
    ShowPage();
}

void TImportTranslationsForm::done(int Result)
{
    (void)Result;
    // Cancel, accept and closing all end here. The dialog counts as accepted only when a session
    // exists and the wizard closes it successfully, whatever Result asked for.
    const bool ok = FWizard.Session() && FWizard.Close();
    // The grid and the tree are refilled from the wizard's state after closing.
    ShowSentences();
    ShowConflicts();
    QDialog::done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TImportTranslationsForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The dialog opens on the wizard's current page each time it appears.
    ShowPage();
    if (OnVisibilityChanged)
        OnVisibilityChanged();
}

void TImportTranslationsForm::hideEvent(QHideEvent* Event)
{
    QDialog::hideEvent(Event);
    if (OnVisibilityChanged)
        OnVisibilityChanged();
}

void TImportTranslationsForm::ChooseFile(QLineEdit* Edit, const std::string& Filter)
{
    // The caller's filter comes first and is preselected as filter 1, with AllFilter after it.
    // Only the first chosen file is used.
    const std::vector<std::string> files = FDialogs.OpenFiles(this, Filter + "|" + AllFilter, 1);
    if (!files.empty())
        Edit->setText(Q(files.front()));
}

// ---------------------------------------------------------------- sentences

void TImportTranslationsForm::ShowSentences()
{
    FSentences->clear();
    // Each refill builds a new banded view, so the bands and columns of an earlier session do not
    // remain.
    delete cxgSentencesBandedTableView;
    cxgSentencesBandedTableView = Named(new gui::TGridBandedTableView(this), "cxgSentencesBandedTableView");
    TImportSession* session = FWizard.Session();
    if (!session) {
        cxgSentences->SetView(nullptr);
        return;
    }
    TkelSupportedRegionSet* regions = session->ImportRegions();
    // There are two columns per region, sentence then status: column 2r holds region r's text and
    // 2r+1 its status. For three regions that gives six columns, with 1, 3 and 5 as status
    // columns.
    FSentences->setColumnCount(2 * regions->GetSize());
    for (int32_t r = 0; r < regions->GetSize(); ++r) {
        const std::string name = regions->GetByIndex(r)->GetName();
        // Region 0 is the base region, and its band caption says so.
        cxgSentencesBandedTableView->AddBand(Q(r == 0 ? name + " - [ " + BaseRegionCaption + " ]" : name));
        for (const std::string& caption : {SentenceCaption, StatusCaption}) {
            auto* column = new gui::TGridColumn(cxgSentencesBandedTableView);
            column->SetCaption(Q(caption));
            column->SetBandIndex(r);
        }
    }
    TGridStyle* base = FGlobals ? FGlobals->cxStyleBaseRegionColumn : nullptr;
    TkelSentencesSet* read = session->ReadSentences();
    for (int32_t i = 0; i < read->GetSize(); ++i) {
        auto* item = rtl::As<TkelSentencesItem>(read->GetElement(i));
        QList<QStandardItem*> row;
        for (int32_t r = 0; r < regions->GetSize(); ++r) {
            // A sentence item with fewer entries than there are regions gives empty cells for the
            // remaining regions.
            TkelSentenceItem* sentence = r < item->Count() ? item->Sentence(r) : nullptr;
            for (const std::string& text : {sentence ? sentence->Text : std::string(),
                                            sentence ? sentence->Status : std::string()}) {
                auto* cell = new QStandardItem(Q(text));
                // Only base-region cells take the shared base style, and only when a globals form
                // was given.
                if (r == 0 && base) {
                    cell->setFont(base->Font);
                    cell->setBackground(base->Color);
                    cell->setForeground(base->TextColor);
                }
                row << cell;
            }
        }
        // The base text as read: the shown text is converted to UTF-8 and
        // would not find an 8-bit text again.
        row.front()->setData(QByteArray::fromStdString(item->GetName()), Qt::UserRole);
        FSentences->appendRow(row);
    }
    cxgSentencesBandedTableView->SetModel(FSentences);
    cxgSentences->SetView(cxgSentencesBandedTableView);
    // Applies the current shown or hidden state to the new status columns.
    ShowStatusColumns(FShowStatusColumns);
    // The columns get their widths when the grid is laid out.
    QTimer::singleShot(0, this, [this] { LayoutBands(); });
}

void TImportTranslationsForm::ShowStatusColumns(bool Show)
{
    FShowStatusColumns = Show;
    if (FShowStatusColumnsAction)
        FShowStatusColumnsAction->setChecked(Show);
    // The odd columns are the status columns (see ShowSentences).
    for (int c = 1; c < FSentences->columnCount(); c += 2)
        cxgSentences->Site()->setColumnHidden(c, !Show);
    LayoutBands();
}

// The bands span their visible columns.
void TImportTranslationsForm::LayoutBands()
{
    QHeaderView* header = cxgSentences->Site()->horizontalHeader();
    QHeaderView* bands = cxgSentences->BandHeader();
    // The band header takes the column header's height and is shifted by the frame width, so its
    // sections line up with the columns below.
    bands->setFixedHeight(header->sizeHint().height());
    bands->setMinimumSectionSize(0);
    bands->setOffset(-cxgSentences->Site()->frameWidth());
    for (int b = 0; b < bands->count(); ++b) {
        int width = 0;
        // Band b covers columns 2b and 2b+1, and hidden columns add nothing. With the status
        // columns hidden, band 1 is as wide as column 2 alone.
        for (int c = 2 * b; c < 2 * b + 2 && c < header->count(); ++c)
            width += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
        bands->resizeSection(b, width);
    }
}

void TImportTranslationsForm::RemoveSentences()
{
    QTableView* site = cxgSentences->Site();
    // Every row with a selected cell, from the last so that the rows below
    // keep their numbers while they wait.
    std::set<int, std::greater<>> rows;
    // selectedIndexes lists each selected cell, so a row can appear once per column; the set keeps
    // each row once, in descending order.
    for (const QModelIndex& index : site->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    for (int row : rows) {
        // The session is told the row's base text as it was read (stored under UserRole by
        // ShowSentences), not the shown text.
        FWizard.Session()->RemoveReadSentence(FSentences->item(row, 0)->data(Qt::UserRole).toByteArray().toStdString());
        FSentences->removeRow(row);
    }
    // After the removal, the focused row becomes the only selection, so pressing Delete again
    // removes the next row.
    const QModelIndex focused = site->currentIndex();
    if (focused.isValid())
        site->selectionModel()->select(focused, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TImportTranslationsForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == cxgSentences->Site() && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Only Shift, Control and Alt are looked at, so a Delete from the keypad (which adds the
        // keypad modifier) still counts.
        const auto modifiers = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            RemoveSentences();
            // The key press is consumed so that the view does not act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- conflicts

// One group row per base column text, ascending and expanded, with the two
// records of each conflict under it.
void TImportTranslationsForm::ShowConflicts()
{
    FShowing = true;
    cxgConflictsTableView->clear();
    const std::vector<TConflictRecord> empty;
    // Without a session the tree stays empty.
    const auto& records = FWizard.Session() ? FWizard.Session()->ConflictRecords() : empty;
    // The map sorts the group texts ascending and holds one group per text. All groups are created
    // before any row, so the tree shows them in that order.
    std::map<std::string, QTreeWidgetItem*> groups;
    for (const TConflictRecord& record : records)
        groups.emplace(record.GroupText, nullptr);
    for (auto& [text, group] : groups) {
        group = new QTreeWidgetItem(cxgConflictsTableView, {Q(text)});
        group->setFirstColumnSpanned(true);
        // Group rows are only enabled: they are not selectable, have no check box and carry no
        // UserRole data, which the itemChanged handler relies on.
        group->setFlags(Qt::ItemIsEnabled);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        auto* row = new QTreeWidgetItem(groups[records[i].GroupText],
                                        {QString(), Q(records[i].Sentence), Q(records[i].Status)});
        // The record's index in ConflictRecords ties the row to its session record.
        row->setData(0, Qt::UserRole, static_cast<int>(i));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(0, records[i].Checked ? Qt::Checked : Qt::Unchecked);
        row->setToolTip(1, Q(records[i].Sentence));
        row->setToolTip(2, Q(records[i].Status));
    }
    // Every group starts expanded.
    cxgConflictsTableView->expandAll();
    FShowing = false;
}

void TImportTranslationsForm::ShowConflictChecks()
{
    // Only check states change here; the rows stay, so their stored record indices still point at
    // the same records.
    FShowing = true;
    const auto& records = FWizard.Session()->ConflictRecords();
    for (int g = 0; g < cxgConflictsTableView->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = cxgConflictsTableView->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem* row = group->child(c);
            // Each child row holds its record index under UserRole, set by ShowConflicts.
            const size_t index = static_cast<size_t>(row->data(0, Qt::UserRole).toInt());
            row->setCheckState(0, records.at(index).Checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    FShowing = false;
}

void TImportTranslationsForm::SetConflictChecked(int Index, bool Checked)
{
    FWizard.Session()->SetRecordChecked(static_cast<size_t>(Index), Checked);
    // Every row's check box is taken again from the session, not only the changed one.
    ShowConflictChecks();
}
