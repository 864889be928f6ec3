/*
 * Runs the translate-database wizard as a Qt dialog. A stacked widget holds one page per step,
 * while the wizard object picks the current step, carries out Next and Back, and runs the
 * translation. Each Next or Back click first copies the edits and the language combo into the
 * wizard and lets it move; ShowPage then writes the wizard's state back into the widgets, picks
 * the page and sets the title and buttons. Typing or choosing a file feeds the wizard in the same
 * way, and FShowing stops ShowPage's own writes from looping back. Busy, idle and progress
 * callbacks from the wizard and the tables frame reach this window's bar, buttons and
 * OnBusy/OnIdle hooks.
 */
#include "TranslateIBDBForm.h"

#include "DBConf.h"
#include "DBConfFrame.h"
#include "EdDialogs.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "RegionDialogs.h"
#include "SlotGuard.h"
#include "SysUtils.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A page with a prompt and, when Field is given, the field (with its "..."
// button when Choose is given).
QWidget* Page(QStackedWidget* Pages, const char* Name, const char* Prompt, QWidget* Field = nullptr,
              QPushButton* Choose = nullptr)
{
    auto* page = Named(new QWidget(Pages), Name);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(Prompt, page);
    label->setWordWrap(true);
    layout->addWidget(label);
    if (Field) {
        auto* row = new QHBoxLayout();
        // The fields are created without a parent in the constructor's initialiser list, so this
        // reparenting is what gives the page, and through it the dialog, ownership of them.
        Field->setParent(page);
        row->addWidget(Field, 1);
        if (Choose) {
            Choose->setParent(page);
            row->addWidget(Choose);
        }
        layout->addLayout(row);
    }
    layout->addStretch();
    // Pages are appended, so the order of Page calls in the constructor fixes their index in the
    // stack.
    Pages->addWidget(page);
    return page;
}

}  // namespace

TTranslateIBDBForm::TTranslateIBDBForm(IEditorDialogs& Dialogs, QWidget* Parent)
    : QDialog(Parent),
      lblTitle(Named(new QLabel(this), "lblTitle")),
      pcSteps(Named(new QStackedWidget(this), "pcSteps")),
      edtSourceIBDB(Named(new QLineEdit(), "edtSourceIBDB")),
      edtDestinationIBDB(Named(new QLineEdit(), "edtDestinationIBDB")),
      edtFilenameTDB(Named(new QLineEdit(), "edtFilenameTDB")),
      cmbLanguage(Named(new QComboBox(), "cmbLanguage")),
      pbTranslating(Named(new QProgressBar(), "pbTranslating")),
      btnBack(NamedButton(this, "< &Back", "btnBack")),
      btnNext(NamedButton(this, "&Next >", "btnNext")),
      btnCancel(NamedButton(this, "&Cancel", "btnCancel")),
      FDialogs(Dialogs)
{
    setObjectName("TranslateIBDBForm");
    setWindowTitle("Translate Database");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblTitle->setFont(bold);
    lblTitle->setAutoFillBackground(true);
    QPalette white = lblTitle->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblTitle->setPalette(white);

    auto* btnSource = NamedButton(nullptr, "...", "btnSelectSource");
    auto* btnDestination = NamedButton(nullptr, "...", "btnSelectDestination");
    auto* btnTDB = NamedButton(nullptr, "...", "btnSelectTDB");
    tsIntroduction = Page(pcSteps, "tsIntroduction",
                          "This wizard will guide you through the process of translating an InterBase database. "
                          "Press the Next button to continue.");
    tsSelectSource = Page(pcSteps, "tsSelectSource", "Select the InterBase database that must be translated.",
                          edtSourceIBDB, btnSource);
    tsSelectDestination =
        Page(pcSteps, "tsSelectDestination", "Select the file to which the translated database is written.",
             edtDestinationIBDB, btnDestination);
    tsSelectTDB = Page(pcSteps, "tsSelectTDB", "Select the translation database that holds the translations.",
                       edtFilenameTDB, btnTDB);
    tsSelectLanguage = Page(pcSteps, "tsSelectLanguage", "Select the language to translate into.", cmbLanguage);
    tsDBConf = Named(new QWidget(pcSteps), "tsDBConf");
    // The frame works on the wizard's own selection object, so tables and columns chosen in it are
    // what the wizard later translates.
    DBConfFrame = new TDBConfFrame(FWizard.Selection(), Dialogs, tsDBConf);
    (new QVBoxLayout(tsDBConf))->addWidget(DBConfFrame);
    pcSteps->addWidget(tsDBConf);
    tsTranslating = Page(pcSteps, "tsTranslating", "Translating the database...", pbTranslating);
    tsOverview = Page(pcSteps, "tsOverview", "The database has been translated. Press OK to close this wizard.");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(pcSteps, 1);
    layout->addLayout(ButtonRow({btnBack, btnNext, btnCancel}));
    resize(560, 420);

    // Busy turns all three wizard buttons off before the host is told; SetIdle below leaves them
    // as they are.
    FWizard.SetBusy = [this](const std::string& Text) {
        EnableWizardButtons(false);
        if (OnBusy)
            OnBusy(Text);
    };
    FWizard.SetIdle = [this] {
        if (OnIdle)
            OnIdle();
    };
    FWizard.ConfirmOverwrite = [this](const std::string& FileName) { return ConfirmOverwrite(FileName); };
    // For example, Max 3 gives a bar from 0 to 3 that the Step callbacks move through 1, 2 and 3.
    FWizard.Progress.Start = [this](int32_t Max) {
        pbTranslating->setRange(0, Max);
        pbTranslating->setValue(0);
    };
    FWizard.Progress.Step = [this] {
        pbTranslating->setValue(pbTranslating->value() + 1);
        // The translation runs on this thread, so events are processed on each step to let the bar
        // repaint while Next is still running.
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
    // Enabling goes through ShowPage, which hands the current page's info and the buttons to
    // ShowWizardPageInfo instead of switching all three on.
    DBConfFrame->OnEnableWizard = [this](bool Enabled) { Enabled ? ShowPage() : EnableWizardButtons(false); };

    gui::GuardedConnect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    gui::GuardedConnect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    gui::GuardedConnect(btnSource, &QPushButton::clicked, this, [this] { btnSelectSourceClick(); });
    gui::GuardedConnect(btnDestination, &QPushButton::clicked, this, [this] { btnSelectDestinationClick(); });
    gui::GuardedConnect(btnTDB, &QPushButton::clicked, this, [this] { btnSelectTDBClick(); });
    for (QLineEdit* edit : {edtSourceIBDB, edtDestinationIBDB, edtFilenameTDB})
        gui::GuardedConnect(edit, &QLineEdit::textChanged, this, [this] {
            // ShowPage sets these edits itself; without this check each of its setText calls would
            // copy half-updated fields into the wizard and call ShowPage again.
            if (!FShowing) {
                PassFields();
                ShowPage();
            }
        });
    gui::GuardedConnect(cmbLanguage, &QComboBox::currentIndexChanged, this, [this] {
        if (!FShowing) {
            PassFields();
            ShowPage();
        }
    });
}

TTranslateIBDBForm::~TTranslateIBDBForm() = default;

// Prepare must run before the dialog is shown, because it resets the wizard, the table choice and
// the progress bar for a fresh run.
void TTranslateIBDBForm::Prepare(const std::string& TDBFileName)
{
    FWizard.Prepare(TDBFileName);
    DBConfFrame->ResetSelection(Tr("&Select the tables and columns to translate:"));
    pbTranslating->setRange(0, 100);
    pbTranslating->setValue(0);
    // The fields are filled from the wizard's freshly prepared state, including the TDB file name
    // that was passed in.
    ShowPage();
}

// Next and Back call this first, so the wizard always judges the text as it currently stands in
// the widgets; nothing is written back here.
void TTranslateIBDBForm::PassFields()
{
    FWizard.SourceFile = S(edtSourceIBDB->text());
    FWizard.DestinationFile = S(edtDestinationIBDB->text());
    FWizard.SetTDBFile(S(edtFilenameTDB->text()));
    FWizard.LanguageIndex = cmbLanguage->currentIndex();
}

void TTranslateIBDBForm::ShowPage()
{
    FShowing = true;
    edtSourceIBDB->setText(Q(FWizard.SourceFile));
    edtDestinationIBDB->setText(Q(FWizard.DestinationFile));
    edtFilenameTDB->setText(Q(FWizard.TDBFile()));
    QStringList languages;
    for (const std::string& language : FWizard.Languages())
        languages.append(Q(language));
    // The item list is replaced only when it differs from the wizard's languages; in both cases
    // the current index is then taken from LanguageIndex.
    QStringList shown;
    for (int i = 0; i < cmbLanguage->count(); ++i)
        shown.append(cmbLanguage->itemText(i));
    if (shown != languages) {
        cmbLanguage->clear();
        cmbLanguage->addItems(languages);
    }
    cmbLanguage->setCurrentIndex(FWizard.LanguageIndex);
    FShowing = false;

    // This array is indexed by the numeric value of TTranslatePage, so its order must follow that
    // enumeration's order exactly.
    QWidget* pages[] = {tsIntroduction, tsSelectSource,
                        tsSelectDestination, tsSelectTDB, tsSelectLanguage, tsDBConf, tsTranslating, tsOverview};
    pcSteps->setCurrentWidget(pages[static_cast<int>(FWizard.Page())]);
    const TWizardPageInfo info = FWizard.PageInfo();
    ShowWizardPageInfo(info, lblTitle, btnBack, btnNext, btnCancel);
}

void TTranslateIBDBForm::EnableWizardButtons(bool Enabled)
{
    for (QPushButton* button : {btnBack, btnNext, btnCancel})
        button->setEnabled(Enabled);
}

void TTranslateIBDBForm::btnNextClick()
{
    PassFields();
    const TTranslatePage before = FWizard.Page();
    // Leaving the tables page starts the translation inside Next, so the translating page is shown
    // and painted before the call blocks.
    if (before == TTranslatePage::tsDBConf) {
        pcSteps->setCurrentWidget(tsTranslating);
        repaint();
    }
    // RunWizardNext's result decides whether the dialog closes after the final ShowPage.
    const bool close = RunWizardNext([this] { return FWizard.Next(); }, [this] { ShowPage(); });
    // The tree is filled only when the language step has just been passed, since the tables become
    // known only at that point.
    if (before == TTranslatePage::tsSelectLanguage && FWizard.Page() == TTranslatePage::tsDBConf)
        DBConfFrame->ShowTables();
    // The bar is cleared at the end page and after a wrap to the introduction, so the next run
    // starts from its minimum.
    if (FWizard.Page() == TTranslatePage::tsOverview || FWizard.Page() == TTranslatePage::tsIntroduction)
        pbTranslating->setValue(pbTranslating->minimum());
    ShowPage();
    if (close)
        accept();
}

void TTranslateIBDBForm::btnBackClick()
{
    // Copying the fields first keeps what was typed on this page when the user comes back to it.
    PassFields();
    FWizard.Back();
    ShowPage();
}

bool TTranslateIBDBForm::ConfirmOverwrite(const std::string& FileName)
{
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    Q(rtl::Format(Tr("The file %s already exists. Do you want to replace it?"), {FileName})),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("ConfirmOverwrite");
    // Only an explicit Yes allows the overwrite; No or closing the box returns false.
    return FDialogs.ExecModal(box) == QMessageBox::Yes;
}

void TTranslateIBDBForm::ChooseFile(QLineEdit* Edit, const std::string& Filter, bool Save)
{
    // The given filter comes first, so it is the one the dialog selects at the start, with all
    // files as the alternative.
    const std::string filter = Filter + "|" + AllFilter;
    std::string chosen;
    if (Save) {
        IDocumentHost::TSaveDialog dialog;
        dialog.Filter = filter;
        dialog.ProposedName = S(Edit->text());
        if (!FDialogs.SaveFile(this, dialog))
            return;
        // The name chosen for saving passes through DestinationFileName before it is used.
        chosen = DestinationFileName(dialog.FileName);
    } else {
        const std::vector<std::string> files = FDialogs.OpenFiles(this, filter, 1);
        // An empty list means the dialog was cancelled, and the edit is left as it was.
        if (files.empty())
            return;
        chosen = files.front();
    }
    // Setting the text fires textChanged, which copies the fields into the wizard and shows the
    // page again.
    Edit->setText(Q(chosen));
}

void TTranslateIBDBForm::btnSelectSourceClick()
{
    ChooseFile(edtSourceIBDB, IBFilter, false);
}

void TTranslateIBDBForm::btnSelectDestinationClick()
{
    ChooseFile(edtDestinationIBDB, IBFilter, true);
}

void TTranslateIBDBForm::btnSelectTDBClick()
{
    ChooseFile(edtFilenameTDB, TDBFilter, false);
}
