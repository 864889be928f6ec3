// The selection dialog that a TwobSelection makes and sets up: a grid of the
// selection's records, a filter panel with a group box per filter group (a
// check box or radio button per filter, an editor for a custom filter), grid
// menus for sorting, grouping, a value filter and a column chooser, an
// optional check column for picking records, and OK/Cancel. Embedded in
// another widget it shows no buttons.
//
// The rules (layout arithmetic, captions, key filters) are in
// un_wobSelectionLayout.h; this is the Qt view over them. The form knows its
// selection by address: the selection owns the form and frees it first.
#pragma once

#include "un_wobSelection.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IkelTranslator;
class QAbstractItemDelegate;
class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeView;
class TwobColumnValueFilter;
class TwobDBGrid;
class TwobGroupingProxyModel;
class TwobHtmlPanel;

// The modal results of the original platform.
constexpr int wobMrNone = 0;
constexpr int wobMrOk = 1;
constexpr int wobMrCancel = 2;

// Runs the selection's dialogs modally (the selection form, the value filter
// dialog): tests replace it so that none blocks. The default runs exec and
// answers the modal result. Setting nil restores the default.
using TwobDialogRunner = std::function<int(QDialog* Dialog)>;
void SetSelectionDialogRunner(TwobDialogRunner Runner);

struct TwobSelectionFormFilterRecord {
    QCheckBox* CheckBox = nullptr;
    QRadioButton* RadioButton = nullptr;
    QGroupBox* GroupBox = nullptr;
    QWidget* Editor = nullptr;
    TwobSelectionFilter* Filter = nullptr;
    // The check box or the radio button.
    QWidget* Control() const;
};

class TwobSelectionForm : public QDialog {
    Q_OBJECT
public:
    explicit TwobSelectionForm(QWidget* Parent = nullptr);
    ~TwobSelectionForm() override;

    // ---- components
    QFrame* pnlFilter;
    QWidget* pnlFilterCaption;
    QLabel* lblFilterText;
    QToolButton* btnShowFilter;
    QWidget* pnlGroupBox;
    TwobDBGrid* grdSelectionGrid;
    QWidget* pnlButtons;
    QPushButton* btnCancel;
    QPushButton* btnOk;
    TwobHtmlPanel* pnlDescription;
    QMenu* mnSelection;
    QAction* mniShowgrouppanel;
    QAction* actShowHideFilter;
    QAction* actOk;
    QAction* actCancel;
    QAction* actGroepeerPaneel;
    QAction* actVeldkiezer;
    QAction* actGroeperen;
    QAction* actGroeperenopheffen;
    QAction* actInklappen;
    QAction* actUitklappen;
    QAction* actUitgebreidFilter;
    QAction* actOplopendSorteren;
    QAction* actAflopendSorteren;
    QMenu* pmuGridOpties;
    QAction* mniVeldkiezer;
    QAction* Uitgebreidfilter1;
    // The tree that shows the grid's rows while they are grouped (in the grid).
    QTreeView* GroupedView() const { return FGroupedView; }
    TwobGroupingProxyModel* Grouping() const { return FGrouping; }
    TwobColumnValueFilter* ValueFilter() const { return FValueFilter.get(); }

    // ---- set-up by the selection
    void AttachSelection(TwobSelection* Selection);
    void DetachSelection();
    TwobSelection* Selection() const { return FSelection; }
    // Frees the old filter controls and makes a group box per group and a
    // control (and editor) per visible filter; lays them out and opens or
    // closes the panel by HideFilterOnShow.
    void BuildFilterControls();
    void LayoutFilterPanel();
    void ShowFilterPanel();
    void HideFilterPanel();
    bool FilterPanelOpen() const { return FFilterOpen; }
    const std::vector<TwobSelectionFormFilterRecord>& FilterRecords() const { return FRecords; }
    // The group box of a group; nil when it has none (any more).
    QGroupBox* GroupBoxOf(const std::string& GroupName) const;
    // Buttons at their places for the selection's alignment.
    void PlaceButtons();

    // How a column's cells and header align (the grid's own choice until set).
    void SetColumnAlignment(int Column, TwobAlignment Cells, TwobAlignment Header);
    // The alignment (Qt::Alignment) of a header section and of a column's cells; 0 when not set.
    int HeaderAlignmentOf(int Column) const;
    int CellAlignmentOf(int Column) const;

    // ---- check column
    // Puts the check column first, 25 wide, painted as check boxes.
    void ShowCheckColumn();
    void ToggleRowCheck(int Row);
    void CheckSelectedRows();
    void ClearRowChecks();

    // ---- grid actions, on the column under the last mouse-down point
    int MouseDownColumn() const { return FMouseDownColumn; }
    void SetMouseDownColumn(int Column) { FMouseDownColumn = Column; }
    // Popup menu for a right click at a place of the grid: on a column header,
    // on the group panel, or elsewhere (nil: none).
    QMenu* PopupFor(bool OnHeader, bool OnGroupPanel, int Column);
    // Applies the actions' enable rules (the grouping actions need a grouping).
    void UpdateActions();
    // The popup the selection set (nil: none).
    QMenu* PopupMenu = nullptr;

    // ---- modal use
    int ModalResult() const { return FModalResult; }
    // Ends a modal form with Value (OK turns into Cancel when the grid has no
    // focused row); on a form that is not modal it is only stored.
    void SetModalResult(int Value);
    bool Modal() const { return FModal; }
    // Shows the form modally through the dialog runner; answers the modal result.
    int ShowModal();

    // ---- copied from the selection
    bool EnableColumnMenu = false;
    bool EnableSelectionField = false;
    std::string SelectKey;
    TwobItemSelectEvent OnSelectItem;
    TwobColor HeaderColorEnter = wobClBtnFace;
    TwobColor HeaderColorExit = wobClBtnFace;
    TwobButtonShowFilterClick OnButtonShowFilterClick;

    // The selection's translator (nil: none): menu texts made at run time go through it.
    IkelTranslator* Translator = nullptr;

    // Told when the user clicks the filter button (the selection toggles the panel).
    std::function<void()> OnFilterButton;
    // Told when the grid moves to another row.
    std::function<void()> OnNodeChange;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildActions();
    void FreeFilterControls();
    void FilterToggle(QWidget* Control, bool Checked);
    QWidget* MakeEditor(TwobSelectionFilter* Filter, QGroupBox* Box);
    void ApplyCustomValue(QWidget* Editor, TwobSelectionFilter* Filter);
    void Reactivate();
    void UpdateFilterCaption();
    void ApplyPanelHeights();
    void OkClick();
    void CancelClick();
    void ActOk();
    void ActCancel();
    std::string MouseDownFieldName() const;
    void SortColumn(bool Descending);
    void GroupColumn();
    void Ungroup();
    void ShowGrouped(bool Grouped);
    // Spans the group rows under Parent (and theirs) across the row.
    void SpanGroupRows(const QModelIndex& Parent);
    void MirrorGroupedSelection();
    void ShowValueFilter();
    void ShowColumnChooser();
    void CheckColumnClick(const QPoint& At);

    TwobSelection* FSelection = nullptr;
    std::vector<TwobSelectionFormFilterRecord> FRecords;
    std::vector<std::pair<std::string, QGroupBox*>> FGroupBoxes;
    bool FFilterOpen = false;
    int FModalResult = wobMrNone;
    bool FModal = false;
    int FMouseDownColumn = -1;
    std::string FUserGroupPanelText;
    QTreeView* FGroupedView;
    TwobGroupingProxyModel* FGrouping;
    std::unique_ptr<TwobColumnValueFilter> FValueFilter;
    QDialog* FColumnChooser = nullptr;
    QWidget* FGroupPanel = nullptr;
    QAbstractItemDelegate* FCheckDelegate = nullptr;
    std::vector<std::pair<QAction*, std::function<bool()>>> FEnableRules;
    class TAlignedHeader* FHeader;
};
