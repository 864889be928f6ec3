// The time-zone page of a region-database window: selects a zone of the
// database, edits its difference with GMT and its summer-time periods, and
// adds and removes zones through two small dialogs. Periods are stored in
// universal time and shown and typed in the zone's local time; every change
// of a period is checked against the zone's other periods first. The frame is
// a view of the model and changes the data only through it, passing on only
// the user's own edits.
#pragma once

#include "RDBModel.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TkelDTFormat;
namespace gui {
class TDateField;
}

class TRDBTimeZoneFrame : public QWidget, public IRDBView {
    Q_OBJECT
public:
    explicit TRDBTimeZoneFrame(QWidget* Parent = nullptr);
    ~TRDBTimeZoneFrame() override;

    void Init(TRDBModel* Model);
    void ShowTimeZone();
    void SetControlsEnabled(bool Enabled);
    // The period editors are enabled exactly when a period is selected.
    void UpdateDSTEditors();
    // Whether New may take Old's place (Old nil: a new period); says why not.
    bool CheckDSTPeriod(TkelDSTPeriod* Old, TkelDSTPeriod* New);

    // The commands of the main window this frame carries out.
    void actRDBTimeZonePopupAddDSTChangeExecute();
    void actRDBTimeZonePopupRemoveDSTChangeExecute();
    void actRDBTimeZoneAddTimeZoneExecute();
    void actRDBTimeZoneRemoveTimeZoneExecute();
    bool RemoveDSTChangeEnabled() const;
    bool RemoveTimeZoneEnabled() const;

    // Today's local date at 00:00 in the date-time count; tests replace it.
    std::function<int64_t()> Today;
    static int64_t SystemToday();

    // IRDBView
    void TimeZoneAdded(TRDBChangeSource Source, TkelTimeZone* Zone) override;
    void TimeZoneRemoved(TRDBChangeSource Source, TkelTimeZone* Zone) override;
    void CurrentTimeZoneChanged(TRDBChangeSource Source, TkelTimeZone* Zone) override;
    void GMTDiffChanged(TRDBChangeSource Source, int64_t Diff) override;
    void DSTPeriodAdded(TRDBChangeSource Source, TkelDSTPeriod* Period) override;
    void DSTPeriodRemoved(TRDBChangeSource Source, TkelDSTPeriod* Period) override;
    void DSTLowerBoundChanged(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Repr) override;
    void DSTUpperBoundChanged(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Repr) override;
    void DSTDiffChanged(TRDBChangeSource Source, TkelDSTPeriod* Period, int64_t Diff) override;

    QComboBox* cmbTimeZone;
    // The main window's add and remove zone commands (bound by the window).
    QToolButton* btnAddTimeZone;
    QToolButton* btnRemoveTimeZone;
    QLabel* lblGMTDiff;
    QComboBox* cmbSign;
    QLineEdit* meGMTDiff;
    QComboBox* cmbTimeUnitGMT;
    QLabel* lblDSTPeriods;
    QTreeWidget* cxlvDSTPeriods;
    QLabel* lblDSTStart;
    gui::TDateField* deDSTStart;
    QLabel* lblDSTEnd;
    gui::TDateField* deDSTEnd;
    QLabel* lblDSTDiff;
    QLineEdit* meDSTDiff;
    QComboBox* cmbTimeUnitDST;

private:
    // A period's row shown with these bounds and difference (the model tells
    // of a change before it stores it).
    struct TShown {
        int64_t Lower;
        int64_t Upper;
        int64_t Diff;
    };
    TShown Shown(TkelDSTPeriod* Period) const;
    void ShowRow(QTreeWidgetItem* Row, const TShown& Values);
    QTreeWidgetItem* AddRow(TkelDSTPeriod* Period);
    QTreeWidgetItem* RowOf(TkelDSTPeriod* Period) const;
    static TkelDSTPeriod* PeriodOf(QTreeWidgetItem* Row);
    TkelDSTPeriod* SelectedPeriod() const;
    void SelectRow(QTreeWidgetItem* Row);
    // The selection changed: the editors show the selected period.
    void PeriodSelected();
    // The user's edits.
    void TimeZoneChosen();
    void SignChosen();
    void UnitChosen(QComboBox* Unit);
    void AmountEdited(QLineEdit* Edit);
    void DateTimeEdited(gui::TDateField* Edit);
    // The editors' values, local time in the date-time count.
    void SetEditorValue(gui::TDateField* Edit, int64_t Local);
    void ClearEditor(gui::TDateField* Edit);
    void ShowGMTDiff(int64_t Diff);
    int64_t Factor(QComboBox* Unit) const;
    // Sets the platform's date and time settings and the date editors'
    // pattern from the user interface's region.
    void ApplyInterfaceRegion();

    TRDBModel* FModel = nullptr;
    TkelDTFormat* FFormat;
    bool FFilling = false;
};

// Asks for the identification of a new zone, refusing one that exists or
// that the region database could not read back. After OK, NewZone is the new
// zone (item count 0: the caller's), GMT difference 0.
class TAddTimeZoneForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddTimeZoneForm(QWidget* Parent = nullptr);

    void Prepare(TkelNameOrderedSet* Zones);
    void btnAddClick();

    TkelNameOrderedSet* Zones = nullptr;  // not owned
    TkelTimeZone* NewZone = nullptr;
    QLineEdit* ledTimeZoneIdentification;
    QPushButton* btnAdd;
    QPushButton* btnCanel;

protected:
    void showEvent(QShowEvent* Event) override;
};

// Picks zones of a set by check boxes; after OK, Chosen holds the checked ones.
class TRemoveTimeZoneForm : public QDialog {
    Q_OBJECT
public:
    explicit TRemoveTimeZoneForm(QWidget* Parent = nullptr);
    ~TRemoveTimeZoneForm() override;

    void Prepare(TkelNameOrderedSet* Zones);
    void btnRemoveClick();

    TkelNameOrderedSet* Zones = nullptr;  // not owned
    TkelNameOrderedSet* Chosen;           // owned
    QTreeWidget* lvTimeZones;
    QPushButton* btnRemove;
    QPushButton* btnCanel;
};
