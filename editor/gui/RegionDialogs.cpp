/*
 * Builds the editor's region dialogs. One form adds a region chosen by language and country, one
 * picks regions to remove with check boxes, and a three-page wizard imports regions from another
 * region database file. Shared helpers build button rows, check-box rows and a four-column region
 * list. CheckedEntries turns the checked rows back into set entries by looking up each row's name.
 * The wizard goes from the introduction to the database page to the region page, and keeps each
 * page it leaves in History for Back. LoadSource reads the file into Source and fills the list
 * from it, and Finish collects the checked regions into Chosen.
 */
#include "RegionDialogs.h"

#include "EdDialogs.h"
#include "EdFileNames.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "Handles.h"
#include "RDBModel.h"
#include "SlotGuard.h"
#include "WizardPage.h"
#include "kelLanguages.h"
#include "kelQtComponent.h"
#include "kelRegion.h"
#include "kelSets.h"
#include "kelTranslate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TRegionDialogs GRegionDialogs;

// The stretch goes first, so the buttons sit at the right edge in the order given.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> Buttons)
{
    auto* row = new QHBoxLayout();
    row->addStretch();
    for (QPushButton* button : Buttons)
        row->addWidget(button);
    return row;
}

// Column 0 carries only the check box; the name goes in column 1, which is the column
// CheckedEntries reads back.
QTreeWidgetItem* AddCheckRow(QTreeWidget* List, const QString& Name, bool Checked)
{
    auto* row = new QTreeWidgetItem(List);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
    row->setText(1, Name);
    return row;
}

QPushButton* NamedButton(QWidget* Parent, const char* Caption, const char* Name)
{
    return Named(new QPushButton(Caption, Parent), Name);
}

// Copies a page description onto the wizard's title and buttons; each button's enabled state is
// taken as it is from Info.
void ShowWizardPageInfo(const TWizardPageInfo& Info, QLabel* Title, QPushButton* Back, QPushButton* Next,
                        QPushButton* Cancel)
{
    Title->setText(Q(Info.Title));
    Next->setText(Q(Info.NextCaption));
    Back->setEnabled(Info.BackEnabled);
    Next->setEnabled(Info.NextEnabled);
    Cancel->setEnabled(Info.CancelEnabled);
}

// Returns Next's result; if Next throws, the page is shown again and the same exception is
// rethrown, so the caller reports the error over a page that matches the wizard's state.
bool RunWizardNext(const std::function<bool()>& Next, const std::function<void()>& ShowPage)
{
    try {
        return Next();
    } catch (...) {
        ShowPage();
        throw;
    }
}

namespace {

// Captions can be long sentences, so the label wraps.
QLabel* Text(QWidget* Parent, const char* Caption, const char* Name)
{
    auto* label = Named(new QLabel(Caption, Parent), Name);
    label->setWordWrap(true);
    return label;
}

// The drop-down shows at most 15 names before it scrolls.
QComboBox* NameList(QWidget* Parent, const char* Name)
{
    auto* box = Named(new QComboBox(Parent), Name);
    box->setMaxVisibleItems(15);
    return box;
}

}  // namespace

// ---------------------------------------------------------------- shared list

void SetRegionColumns(QTreeWidget* List)
{
    // The first two headers are empty because those columns hold the check box and the region
    // name.
    List->setColumnCount(4);
    List->setHeaderLabels({"", "", Q(Tr("Language")), Q(Tr("Country"))});
    List->setRootIsDecorated(false);
    List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// Entry must be a region item. Language and country are shown by their names when the global sets
// are loaded, and otherwise as the region's raw codes.
void AddRegionRow(QTreeWidget* List, rtl::TObject* Entry, bool Checked)
{
    auto* region = rtl::As<TkelRegionItem>(Entry);
    QTreeWidgetItem* row = AddCheckRow(List, Q(region->GetName()), Checked);
    row->setText(2, Q(GLanguageSet ? GLanguageSet->GetLanguageName(region->Language()) : region->Language()));
    row->setText(3, Q(GCountrySet ? GCountrySet->GetCountryName(region->Country()) : region->Country()));
}

// Into is emptied first, so it holds only this call's result, in list order. A checked row whose
// name Regions no longer has is skipped, not reported.
void CheckedEntries(QTreeWidget* List, TkelNameOrderedSet* Regions, TkelNameOrderedSet* Into)
{
    Into->RemoveAll();
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = List->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked)
            continue;
        if (rtl::TObject* entry = Regions->GetByName(S(row->text(1))))
            Into->Add(entry);
    }
}

// ---------------------------------------------------------------- add region

TAddRegionForm::TAddRegionForm(QWidget* Parent)
    : QDialog(Parent),
      cmbLanguage(NameList(this, "cmbLanguage")),
      cmbCountry(NameList(this, "cmbCountry")),
      btnAdd(NamedButton(this, "&Add", "btnAdd")),
      btnCanel(NamedButton(this, "&Cancel", "btnCanel"))
{
    setObjectName("AddRegionForm");
    setWindowTitle("Add Region");
    btnAdd->setDefault(true);
    auto* fields = new QFormLayout();
    fields->addRow(Named(new QLabel("Language:", this), "lblLanguage"), cmbLanguage);
    fields->addRow(Named(new QLabel("Country:", this), "lblCountry"), cmbCountry);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btnAdd, btnCanel}));
    // Translating first keeps the translator away from the language and country names added below.
    if (GTranslator)
        GTranslator->Translate(QtComponent(this));
    // Filled after the translation: the names are data, not captions.
    for (int32_t i = 0; GLanguageSet && i < GLanguageSet->GetSize(); ++i)
        cmbLanguage->addItem(Q(rtl::As<TLanguageItem>(GLanguageSet->GetElement(i))->Name()));
    for (int32_t i = 0; GCountrySet && i < GCountrySet->GetSize(); ++i)
        cmbCountry->addItem(Q(rtl::As<TCountryItem>(GCountrySet->GetElement(i))->Name()));
    // Sorted by display name. The first entry is selected, or none (-1) when the global set was
    // missing and the box is empty.
    for (QComboBox* box : {cmbLanguage, cmbCountry}) {
        box->model()->sort(0);
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
    gui::GuardedConnect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    gui::GuardedConnect(btnCanel, &QPushButton::clicked, this, [this] { reject(); });
}

// Maps the shown name back to its code; the result is an empty string when no language set is
// loaded.
std::string TAddRegionForm::SelectedLanguageCode() const
{
    return GLanguageSet ? GLanguageSet->GetLanguageCode(S(cmbLanguage->currentText())) : std::string();
}

std::string TAddRegionForm::SelectedCountryCode() const
{
    return GCountrySet ? GCountrySet->GetCountryCode(S(cmbCountry->currentText())) : std::string();
}

// The region is built only to learn its name. When Regions is null there is no duplicate check. A
// duplicate shows message 100200 and leaves the dialog open for another choice.
void TAddRegionForm::btnAddClick()
{
    rtl::Owned<TkelRegionItem> region(rtl::New<TkelRegionItem>(SelectedLanguageCode(), SelectedCountryCode()));
    if (Regions && Regions->GetByName(region->GetName())) {
        GMessages->ShowMessage(100200, "TAddRegionForm.btnAddClick");
        return;
    }
    accept();
}

// ---------------------------------------------------------------- remove region

TRemoveRegionForm::TRemoveRegionForm(QWidget* Parent)
    : QDialog(Parent),
      Chosen(rtl::New<TkelNameOrderedSet>()),
      lblSelectRegions(Text(this, "Select the regions you want to delete.", "lblSelectRegions")),
      lvRegions(Named(new QTreeWidget(this), "lvRegions")),
      btnRemove(NamedButton(this, "&Remove", "btnRemove")),
      btnCanel(NamedButton(this, "&Cancel", "btnCanel"))
{
    setObjectName("RemoveRegionForm");
    setWindowTitle("Remove Region");
    btnRemove->setDefault(true);
    SetRegionColumns(lvRegions);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSelectRegions);
    layout->addWidget(lvRegions, 1);
    layout->addLayout(ButtonRow({btnRemove, btnCanel}));
    gui::GuardedConnect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    gui::GuardedConnect(btnCanel, &QPushButton::clicked, this, [this] { reject(); });
}

TRemoveRegionForm::~TRemoveRegionForm()
{
    rtl::Free(Chosen);
}

// Set must not be null. All earlier rows and choices are dropped, so one dialog can be prepared
// again, and every region starts unchecked.
void TRemoveRegionForm::Prepare(TkelNameOrderedSet* Set)
{
    Regions = Set;
    Chosen->RemoveAll();
    lvRegions->clear();
    for (int32_t i = 0; i < Set->GetSize(); ++i)
        AddRegionRow(lvRegions, Set->GetElement(i), false);
}

// Choosing nothing shows message 100103 and keeps the dialog open, so an accepted dialog always
// has at least one entry in Chosen.
void TRemoveRegionForm::btnRemoveClick()
{
    CheckedEntries(lvRegions, Regions, Chosen);
    if (Chosen->IsEmpty()) {
        GMessages->ShowMessage(100103, "TRemoveRegionForm.btnRemoveClick");
        return;
    }
    accept();
}

// ---------------------------------------------------------------- import wizard

TImportRegionsForm::TImportRegionsForm(IEditorDialogs& Dialogs, QWidget* Parent)
    : QDialog(Parent),
      Chosen(rtl::New<TkelNameOrderedSet>()),
      lblTitle(Named(new QLabel(this), "lblTitle")),
      pcSteps(Named(new QStackedWidget(this), "pcSteps")),
      tsIntroduction(Named(new QWidget(pcSteps), "tsIntroduction")),
      tsSelectRDB(Named(new QWidget(pcSteps), "tsSelectRDB")),
      tsSelectRegions(Named(new QWidget(pcSteps), "tsSelectRegions")),
      edtFilename(Named(new QLineEdit(tsSelectRDB), "edtFilename")),
      btnSelectRDB(NamedButton(tsSelectRDB, "...", "btnSelectRDB")),
      lvRegions(Named(new QTreeWidget(tsSelectRegions), "lvRegions")),
      btnBack(NamedButton(this, "< &Back", "btnBack")),
      btnNext(NamedButton(this, "&Next >", "btnNext")),
      btnCancel(NamedButton(this, "&Cancel", "btnCancel")),
      FDialogs(Dialogs)
{
    setObjectName("ImportRegionsForm");
    setWindowTitle("Import Regions");
    // The title uses the dialog's font, bold and two points larger.
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblTitle->setFont(bold);

    auto* introduction = new QHBoxLayout(tsIntroduction);
    auto* picture = Named(new QLabel(tsIntroduction), "imgIntroduction");
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    introduction->addWidget(picture);
    introduction->addWidget(Text(tsIntroduction,
                                 "This wizard will guide you through the process of importing regions from a region "
                                 "database. Press the Next button to continue.",
                                 "lblIntroduction"),
                            1);

    auto* selectRDB = new QVBoxLayout(tsSelectRDB);
    selectRDB->addWidget(
        Text(tsSelectRDB, "Select the region database from which regions must be imported.", "lblSelectRDB"));
    auto* file = new QHBoxLayout();
    file->addWidget(Named(new QLabel("&Filename:", tsSelectRDB), "lblFilename"));
    file->addWidget(edtFilename, 1);
    file->addWidget(btnSelectRDB);
    selectRDB->addLayout(file);
    selectRDB->addStretch();

    auto* selectRegions = new QVBoxLayout(tsSelectRegions);
    selectRegions->addWidget(
        Text(tsSelectRegions, "Click finish to import the regions that are selected below.", "lblSelectRegions"));
    selectRegions->addWidget(lvRegions, 1);
    SetRegionColumns(lvRegions);

    for (QWidget* page : {tsIntroduction, tsSelectRDB, tsSelectRegions})
        pcSteps->addWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(pcSteps, 1);
    layout->addLayout(ButtonRow({btnBack, btnNext, btnCancel}));
    resize(520, 360);

    gui::GuardedConnect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    gui::GuardedConnect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    gui::GuardedConnect(btnSelectRDB, &QPushButton::clicked, this, [this] { btnSelectRDBClick(); });
    // Next follows the filename as it is typed, through UpdateNext.
    gui::GuardedConnect(edtFilename, &QLineEdit::textChanged, this, [this] { UpdateNext(); });
    ShowPage(tsIntroduction);
}

TImportRegionsForm::~TImportRegionsForm()
{
    // The chosen regions are Source's: they go first.
    rtl::Free(Chosen);
    rtl::Free(Source);
}

// Returns to the first page with no choices and no history; Source is kept until the next
// LoadSource replaces it.
void TImportRegionsForm::Reset()
{
    Chosen->RemoveAll();
    lvRegions->clear();
    History.clear();
    ShowPage(tsIntroduction);
}

// Only the last page's Next reads Finish, and Back is disabled only on the introduction.
void TImportRegionsForm::ShowPage(QWidget* Page)
{
    pcSteps->setCurrentWidget(Page);
    btnNext->setText(Q(Tr(Page == tsSelectRegions ? "&Finish" : "&Next >")));
    btnBack->setEnabled(Page != tsIntroduction);
    btnCancel->setEnabled(true);
    if (Page == tsIntroduction)
        lblTitle->setText(Q(Tr("Import regions")));
    else if (Page == tsSelectRDB)
        lblTitle->setText(Q(Tr("Select region database")));
    else
        lblTitle->setText(Q(Tr("Select regions that must be imported")));
    // Next's enabled state depends on the page, so it is worked out again after every page change.
    UpdateNext();
}

// Only the database page can disable Next, and only while the filename is empty. Finish on the
// region page stays enabled even when nothing is checked.
void TImportRegionsForm::UpdateNext()
{
    btnNext->setEnabled(pcSteps->currentWidget() != tsSelectRDB || !edtFilename->text().isEmpty());
}

void TImportRegionsForm::btnSelectRDBClick()
{
    std::vector<std::string> names = FDialogs.OpenFiles(this, RDBFilter + "|" + AllFilter, 1);
    // A cancelled file dialog leaves the typed name as it was.
    if (!names.empty())
        edtFilename->setText(Q(names.front()));
}

void TImportRegionsForm::btnNextClick()
{
    // A page is remembered for Back only when the wizard leaves it.
    QWidget* page = pcSteps->currentWidget();
    if (page == tsIntroduction) {
        History.push_back(page);
        ShowPage(tsSelectRDB);
    } else if (page == tsSelectRDB) {
        if (!LoadSource())
            return;
        History.push_back(page);
        ShowPage(tsSelectRegions);
    } else {
        // Finish: Chosen gets the checked regions of the loaded database.
        CheckedEntries(lvRegions, Source->Regions(), Chosen);
        accept();
    }
}

void TImportRegionsForm::btnBackClick()
{
    // Back on the first page does nothing, since no page was left yet.
    if (History.empty())
        return;
    QWidget* page = History.back();
    History.pop_back();
    ShowPage(page);
}

// A missing file is reported by name with message 100003, and the wizard is left untouched.
// Otherwise the old list, choices and Source are cleared before reading, so a failed read leaves
// no Source behind.
bool TImportRegionsForm::LoadSource()
{
    const std::string fileName = S(edtFilename->text());
    if (!ed::FileExists(fileName)) {
        GMessages->ShowMessage(100003, "TImportRegionsForm.btnNextClick", {fileName});
        return false;
    }
    Chosen->RemoveAll();
    lvRegions->clear();
    rtl::FreeAndNil(Source);
    try {
        Source = rtl::New<TRDBEx>(fileName, nullptr);
    } catch (const rtl::Exception&) {
        // A database that cannot be read is reported as such, whatever failed.
    }
    // A database that loads but has errors is refused and freed in the same way as one that
    // throws.
    if (!Source || Source->HasErrors()) {
        rtl::FreeAndNil(Source);
        GMessages->ShowMessage(100201, "TImportRegionsForm.btnNextClick");
        return false;
    }
    // The new rows start checked, so by default every region of the file is imported.
    for (int32_t i = 0; i < Source->Regions()->GetSize(); ++i)
        AddRegionRow(lvRegions, Source->Regions()->GetElement(i), true);
    return true;
}

// Each chosen entry is cast to a region; the order is Chosen's order.
std::vector<TkelRegion*> TImportRegionsForm::ChosenRegions() const
{
    std::vector<TkelRegion*> regions;
    for (int32_t i = 0; i < Chosen->GetSize(); ++i)
        regions.push_back(rtl::As<TkelRegion>(Chosen->GetElement(i)));
    return regions;
}
