// The dialogs that choose regions: the add-region dialog (a language and a
// country, refusing a region already present), the remove-region dialog
// (regions of a set, chosen by check boxes) and the import-regions wizard
// (another region database and the regions to take from it). The region and
// translation database windows use them; each is a single instance for the
// whole run, reached through GRegionDialogs.
#pragma once

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class IEditorDialogs;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TRDBEx;
struct TWizardPageInfo;
class TkelNameOrderedSet;
class TkelRegion;
namespace rtl {
class TObject;
}

// Picks a language and a country. The caller sets Regions (a set of region
// items: regions or supported regions) before showing it, and reads the two
// codes after OK to create the region itself.
class TAddRegionForm : public QDialog {
    Q_OBJECT
public:
    // Translates itself: it is made after the other forms were translated.
    explicit TAddRegionForm(QWidget* Parent = nullptr);

    std::string SelectedLanguageCode() const;
    std::string SelectedCountryCode() const;
    // Closes with OK when the chosen region is not in Regions; otherwise says
    // so and stays open.
    void btnAddClick();

    TkelNameOrderedSet* Regions = nullptr;  // not owned
    QComboBox* cmbLanguage;
    QComboBox* cmbCountry;
    QPushButton* btnAdd;
    QPushButton* btnCanel;
};

// Picks entries of a set of region items by check boxes. After OK, Chosen
// holds the checked entries (objects of Regions); the caller removes them.
class TRemoveRegionForm : public QDialog {
    Q_OBJECT
public:
    explicit TRemoveRegionForm(QWidget* Parent = nullptr);
    ~TRemoveRegionForm() override;

    // Shows the entries of Regions, in set order, all unchecked.
    void Prepare(TkelNameOrderedSet* Regions);
    // Fills Chosen; with nothing checked says so and stays open.
    void btnRemoveClick();

    TkelNameOrderedSet* Regions = nullptr;  // not owned
    TkelNameOrderedSet* Chosen;             // owned
    QLabel* lblSelectRegions;
    QTreeWidget* lvRegions;
    QPushButton* btnRemove;
    QPushButton* btnCanel;
};

// Loads another region database and picks the regions to import from it.
// After OK, Chosen holds regions of Source; both stay valid until the next
// load, so that the caller can merge them.
class TImportRegionsForm : public QDialog {
    Q_OBJECT
public:
    // Dialogs shows the open dialog of the "..." button.
    explicit TImportRegionsForm(IEditorDialogs& Dialogs, QWidget* Parent = nullptr);
    ~TImportRegionsForm() override;

    // Back to the introduction with nothing chosen; the file name stays.
    void Reset();
    void btnNextClick();
    void btnBackClick();
    void btnSelectRDBClick();
    // The regions of Chosen, in set order.
    std::vector<TkelRegion*> ChosenRegions() const;

    TRDBEx* Source = nullptr;  // owned, nil until a database is loaded
    std::vector<QWidget*> History;
    TkelNameOrderedSet* Chosen;  // owned
    QLabel* lblTitle;
    QStackedWidget* pcSteps;
    QWidget* tsIntroduction;
    QWidget* tsSelectRDB;
    QWidget* tsSelectRegions;
    QLineEdit* edtFilename;
    QPushButton* btnSelectRDB;
    QTreeWidget* lvRegions;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;

private:
    void ShowPage(QWidget* Page);
    void UpdateNext();
    // Loads the file of edtFilename into Source and lists its regions; false,
    // after saying why, when it cannot.
    bool LoadSource();

    IEditorDialogs& FDialogs;
};

// The single instances of the run and the seam that shows them modally, set
// by the program at start-up (nil before and after).
struct TRegionDialogs {
    IEditorDialogs* Seam = nullptr;
    TAddRegionForm* AddRegion = nullptr;
    TRemoveRegionForm* RemoveRegion = nullptr;
    TImportRegionsForm* ImportRegions = nullptr;
};
extern TRegionDialogs GRegionDialogs;

// Helpers of the small dialogs: a widget given its object name, a row of
// buttons aligned right, a button given its caption and object name, a
// checkable row of a list (check box in the first column, Name in the second).
template <class W>
W* Named(W* Widget, const char* Name)
{
    Widget->setObjectName(Name);
    return Widget;
}
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> Buttons);
QPushButton* NamedButton(QWidget* Parent, const char* Caption, const char* Name);
// A wizard window's title and buttons as its current page wants them.
void ShowWizardPageInfo(const TWizardPageInfo& Info, QLabel* Title, QPushButton* Back, QPushButton* Next,
                        QPushButton* Cancel);
// Runs a wizard's Next and answers its answer; when that raises, ShowPage
// first puts the window back in step with the wizard, so that it stays usable.
bool RunWizardNext(const std::function<bool()>& Next, const std::function<void()>& ShowPage);
QTreeWidgetItem* AddCheckRow(QTreeWidget* List, const QString& Name, bool Checked);

// A check-box list of region items: check box, name, language name, country
// name; the first two captions empty.
void SetRegionColumns(QTreeWidget* List);
void AddRegionRow(QTreeWidget* List, rtl::TObject* Entry, bool Checked);
// The entries of Regions whose rows in List are checked (rows in set order).
void CheckedEntries(QTreeWidget* List, TkelNameOrderedSet* Regions, TkelNameOrderedSet* Into);
