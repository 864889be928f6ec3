/*
 * Builds the three Qt pages of the check wizard and the progress window that RunChecks drives.
 * Each page finds its TwobCheckWizard through CheckWizardOf and exchanges state in its load and
 * save handlers. The checks page turns the boxes laid out by CheckBoxPlaces into the Selected and
 * Repair flags. The result page runs the checks when it loads, shows the HTML, and writes the RTF
 * file when saved. Pages can be created by name only after RegisterCheckWizardPages adds their
 * factories.
 */
#include "un_wobCheckWizardPages.h"

#include "GuiText.h"
#include "SlotGuard.h"
#include "un_wobHtml.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>


namespace {

TwobHtmlPanel* HtmlPanel(QWidget* Parent, const char* Name)
{
    auto* panel = new TwobHtmlPanel(Parent);
    panel->setObjectName(Name);
    panel->SetColor(Qt::white);
    return panel;
}

}  // namespace

TwobCheckWizard* CheckWizardOf(const TfrmWizardForm& Page)
{
    TwobWizardItem* item = Page.WizardItem();
    TwobWizard* wizard = item ? item->OwningWizard() : nullptr;
    // Gives null when the page has no item, the item no wizard, or the wizard is another kind;
    // every handler then returns without work.
    return wizard && rtl::Is<TwobCheckWizard>(wizard) ? rtl::As<TwobCheckWizard>(wizard) : nullptr;
}

// ---------------------------------------------------------------- info page

TfrmCheckWizardInfo::TfrmCheckWizardInfo(QWidget* Parent) : TfrmWizardForm(Parent)
{
    setObjectName("frmCheckWizardInfo");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlInfo = HtmlPanel(this, "pnlInfo");
    layout->addWidget(pnlInfo);
    OnLoadInformation = [this](TfrmWizardForm*) { frmWizardFormLoadInformation(); };
}

void TfrmCheckWizardInfo::frmWizardFormLoadInformation()
{
    // The wizard's HTML is copied into the panel each time the page loads.
    if (TwobCheckWizard* wizard = CheckWizardOf(*this))
        wizard->Info().AssignTo(pnlInfo);
}

// ---------------------------------------------------------------- checks page

TfrmCheckWizardChecks::TfrmCheckWizardChecks(QWidget* Parent) : TfrmWizardForm(Parent)
{
    setObjectName("frmCheckWizardChecks");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlChecks = new QWidget(this);
    pnlChecks->setObjectName("pnlChecks");
    layout->addWidget(pnlChecks);
    OnLoadInformation = [this](TfrmWizardForm*) { frmWizardFormLoadInformation(); };
    OnSaveInformation = [this](TfrmWizardForm*) { frmWizardFormSaveInformation(); };
    frmWizardFormCreate();
}

TfrmCheckWizardChecks::~TfrmCheckWizardChecks()
{
    frmWizardFormDestroy();
}

void TfrmCheckWizardChecks::frmWizardFormCreate()
{
    FBoxes.clear();
}

void TfrmCheckWizardChecks::frmWizardFormDestroy()
{
    // The boxes belong to pnlChecks; the list only forgets them.
    FBoxes.clear();
}

void TfrmCheckWizardChecks::frmWizardFormLoadInformation()
{
    // Boxes from an earlier load are deleted, so loading again rebuilds them from the wizard's
    // current state.
    for (QCheckBox* box : FBoxes)
        delete box;
    FBoxes.clear();
    TwobCheckWizard* wizard = CheckWizardOf(*this);
    if (!wizard)
        return;
    // Widths are measured with the panel's font, which the child boxes inherit.
    const QFontMetrics metrics = pnlChecks->fontMetrics();
    const auto places = CheckBoxPlaces(
        *wizard, [&metrics](const std::string& Text) { return metrics.horizontalAdvance(QtStr(Text)); });
    int bottom = 0;
    for (const TwobCheckBoxPlace& place : places) {
        auto* box = new QCheckBox(QtStr(place.Caption), pnlChecks);
        box->setProperty("tag", place.Tag);
        box->setChecked(place.Checked);
        box->setEnabled(place.Enabled);
        // The text's width and room for the box itself.
        box->setGeometry(place.Left, place.Top, std::max(place.Width, box->sizeHint().width()),
                         box->sizeHint().height());
        box->show();
        // Only check boxes get a click handler; repair boxes carry tags from 2000 up and so fail
        // this test.
        if (place.Tag < 1000)
            gui::GuardedConnect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxClick(box); });
        FBoxes.push_back(box);
        bottom = std::max(bottom, place.Top + box->height());
    }
    // The panel is kept tall enough for the lowest box plus 10 pixels.
    pnlChecks->setMinimumHeight(bottom + 10);
}

QCheckBox* TfrmCheckWizardChecks::BoxOfTag(int Tag) const
{
    for (QCheckBox* box : FBoxes)
        if (box->property("tag").toInt() == Tag)
            return box;
    return nullptr;
}

void TfrmCheckWizardChecks::CheckBoxClick(QCheckBox* Box)
{
    // A check without a repair has no box under tag + 2000, so the click changes nothing.
    QCheckBox* repair = BoxOfTag(Box->property("tag").toInt() + 2000);
    if (!repair)
        return;
    repair->setEnabled(Box->isChecked());
    // Unchecking a check also clears its repair, so a repair choice does not outlive its check.
    if (!Box->isChecked())
        repair->setChecked(false);
}

void TfrmCheckWizardChecks::frmWizardFormSaveInformation()
{
    TwobCheckWizard* wizard = CheckWizardOf(*this);
    if (!wizard)
        return;
    for (size_t i = 0; i < wizard->Checks.size(); ++i) {
        TwobCheckItem& check = wizard->Checks[i];
        // Boxes are looked up by tag, so a check with no box keeps its flags as they were.
        const QCheckBox* box = BoxOfTag(static_cast<int>(i));
        if (!box)
            continue;
        check.Selected = box->isChecked();
        if (check.CanRepair) {
            const QCheckBox* repair = BoxOfTag(static_cast<int>(i) + 2000);
            // Repair is kept only for a selected check whose repair box exists and is ticked.
            check.Repair = check.Selected && repair && repair->isChecked();
        }
    }
}

// ---------------------------------------------------------------- result page

TfrmCheckWizardResult::TfrmCheckWizardResult(QWidget* Parent)
    : TfrmWizardForm(Parent), ResultFolder(StdStr(QDir::tempPath()))
{
    setObjectName("frmCheckWizardResult");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlResults = HtmlPanel(this, "pnlResults");
    layout->addWidget(pnlResults, 1);
    chkOpen = new QCheckBox(QStringLiteral("Open resultaat na voltooien"), this);
    chkOpen->setObjectName("chkOpen");
    chkOpen->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(chkOpen);
    OnLoadInformation = [this](TfrmWizardForm*) { frmWizardFormLoadInformation(); };
    OnSaveInformation = [this](TfrmWizardForm*) { frmWizardFormSaveInformation(); };
}

void TfrmCheckWizardResult::frmWizardFormLoadInformation()
{
    TwobCheckWizard* wizard = CheckWizardOf(*this);
    if (!wizard)
        return;
    // The checks run here, each time the page loads while RunState is 1, before the HTML is built
    // from their state.
    if (wizard->RunState == 1) {
        // The window frees itself when the run closes it.
        auto* progress = new TfrmCheckWizardProgress(window());
        progress->show();
        RunChecks(*wizard, *progress);
    }
    chkOpen->setText(QtStr(wizard->OpenResultCaption));
    pnlResults->SetText(QtStr(CheckResultsHtml(*wizard)));
    // The open box is ticked by default when a selected check failed.
    chkOpen->setChecked(AnyCheckFailed(*wizard));
}

void TfrmCheckWizardResult::frmWizardFormSaveInformation()
{
    TwobCheckWizard* wizard = CheckWizardOf(*this);
    if (!wizard)
        return;
    wizard->OpenResult = chkOpen->isChecked();
    // The file goes to ResultFolder, which starts as the system temporary path.
    FResultFile = WriteCheckResults(*wizard, ResultFolder);
}

// ---------------------------------------------------------------- progress window

TfrmCheckWizardProgress::TfrmCheckWizardProgress(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmCheckWizardProgress");
    // With this attribute, the close() in CloseProgress also deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Progressie"));
    auto* layout = new QVBoxLayout(this);
    prgProgress = new QProgressBar(this);
    prgProgress->setObjectName("prgProgress");
    prgProgress->setRange(0, 100);
    prgProgress->setTextVisible(false);
    layout->addWidget(prgProgress);
    resize(400, 60);
    trmProgress = new QTimer(this);
    trmProgress->setObjectName("trmProgress");
    trmProgress->setInterval(100);
    gui::GuardedConnect(trmProgress, &QTimer::timeout, this, [this] { trmProgressTimer(); });
    trmProgress->start();
}

void TfrmCheckWizardProgress::trmProgressTimer()
{
    // The bar climbs one step per 100 ms tick and wraps: at 100 the next value is (100 + 1) % 101
    // = 0.
    prgProgress->setValue((prgProgress->value() + 1) % (prgProgress->maximum() + 1));
    QApplication::processEvents();
}

void TfrmCheckWizardProgress::SetCaption(const std::string& Caption)
{
    setWindowTitle(QtStr(Caption));
}

void TfrmCheckWizardProgress::ProcessMessages()
{
    QApplication::processEvents();
}

void TfrmCheckWizardProgress::CloseProgress()
{
    // The timer stops first so no tick runs on a window that is closing.
    trmProgress->stop();
    close();
}

// ---------------------------------------------------------------- registration

void RegisterCheckWizardPages()
{
    RegisterWizardForm("TfrmCheckWizardInfo", [](QWidget* Parent) { return new TfrmCheckWizardInfo(Parent); });
    RegisterWizardForm("TfrmCheckWizardChecks", [](QWidget* Parent) { return new TfrmCheckWizardChecks(Parent); });
    RegisterWizardForm("TfrmCheckWizardResult", [](QWidget* Parent) { return new TfrmCheckWizardResult(Parent); });
}

void UnregisterCheckWizardPages()
{
    UnregisterWizardForm("TfrmCheckWizardInfo");
    UnregisterWizardForm("TfrmCheckWizardChecks");
    UnregisterWizardForm("TfrmCheckWizardResult");
}

void RegisterWizardClasses()
{
    // The base wizard class is registered before the page factories. Unregistering undoes both in
    // reverse order.
    rtl::RegisterClass(TwobWizard::StaticClass());
    RegisterCheckWizardPages();
}

void UnregisterWizardClasses()
{
    UnregisterCheckWizardPages();
    rtl::UnRegisterClass(TwobWizard::StaticClass());
}
