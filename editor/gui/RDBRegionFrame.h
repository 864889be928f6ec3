// Two views of a region-database window: the region frame, which selects a
// region and edits its settings and zones, and the examples frame, which
// shows once a second the current time and a number in the current region's
// settings. Both change the database only through the model, and both pass
// on only the user's own edits, so that refilling a field does not echo back.
#pragma once

#include "RDBModel.h"

#include <QGroupBox>
#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;
class TkelDTFormat;

class TRDBRegionFrame : public QWidget, public IRDBView {
    Q_OBJECT
public:
    explicit TRDBRegionFrame(QWidget* Parent = nullptr);

    void Init(TRDBModel* Model);
    void ShowRegion();
    void SetControlsEnabled(bool Enabled);

    // The commands of the main window this frame carries out.
    void AddSupportedTimeZone();
    void RemoveSelectedTimeZone();
    bool RemoveSelectedTimeZoneEnabled() const;
    // The update of the main window's remove-region command.
    bool RemoveRegionEnabled() const;

    // IRDBView
    void RegionAdded(TRDBChangeSource Source, TkelRegion* Region) override;
    void RegionRemoved(TRDBChangeSource Source, TkelRegion* Region) override;
    void CurrentRegionChanged(TRDBChangeSource Source, TkelRegion* Region) override;
    void ShortDateFormatChanged(TRDBChangeSource Source, const std::string& Text) override;
    void LongDateFormatChanged(TRDBChangeSource Source, const std::string& Text) override;
    void ShortTimeFormatChanged(TRDBChangeSource Source, const std::string& Text) override;
    void LongTimeFormatChanged(TRDBChangeSource Source, const std::string& Text) override;
    void CurrencySymbolChanged(TRDBChangeSource Source, const std::string& Text) override;
    void DigitGroupingSymbolChanged(TRDBChangeSource Source, const std::string& Text) override;
    void DecimalSymbolChanged(TRDBChangeSource Source, const std::string& Text) override;
    void DateSeparatorChanged(TRDBChangeSource Source, const std::string& Text) override;
    void TimeSeparatorChanged(TRDBChangeSource Source, const std::string& Text) override;
    void SupportedTimeZoneAdded(TRDBChangeSource Source, TkelTimeZone* Zone) override;
    void SupportedTimeZoneRemoved(TRDBChangeSource Source, TkelTimeZone* Zone) override;
    void TimeZoneAdded(TRDBChangeSource Source, TkelTimeZone* Zone) override;
    void TimeZoneRemoved(TRDBChangeSource Source, TkelTimeZone* Zone) override;

    QComboBox* cmbRegion;
    // The main window's add and remove region commands (bound by the window).
    QToolButton* btnAddRegion;
    QToolButton* btnRemoveRegion;
    QLineEdit* ledLanguage;
    QLineEdit* ledCountry;
    QLineEdit* ledShortDateFormat;
    QLineEdit* ledLongDateFormat;
    QLineEdit* ledShortTimeFormat;
    QLineEdit* ledLongTimeFormat;
    QLineEdit* edtDecimalSymbol;
    QLineEdit* edtDigitGroupingSymbol;
    QLineEdit* edtDateSeparator;
    QLineEdit* edtTimeSeparator;
    QLineEdit* edtCurrencySymbol;
    QComboBox* cmbDefaultTimeZone;
    QListWidget* cxlvTimeZones;
    QComboBox* cmbSelectTimeZone;
    QPushButton* btnAddSupportedTimeZone;

private:
    // A setting field: its widget and the model operation its edits go to.
    struct TSettingField {
        QLineEdit* Edit;
        void (TRDBModel::*Set)(TRDBChangeSource, const std::string&);
    };
    QLineEdit* AddField(QWidget* Group, const char* Caption, const char* Name,
                        void (TRDBModel::*Set)(TRDBChangeSource, const std::string&));
    // A user's edit of a setting field, handed to the model.
    void FieldEdited(QLineEdit* Edit, const std::string& Text);
    // Puts Text into a field (not an edit of the user's) unless Source is this frame.
    void Fill(TRDBChangeSource Source, QLineEdit* Edit, const std::string& Text);
    void ClearFields();
    void FillSelectTimeZones();
    void DefaultTimeZoneChosen();
    static void AddSorted(QComboBox* Box, const QString& Text);
    static void RemoveItem(QComboBox* Box, const QString& Text);

    TRDBModel* FModel = nullptr;
    std::vector<TSettingField> FFields;
    std::vector<QWidget*> FGroups;
    bool FFilling = false;
};

class TRDBExamplesFrame : public QGroupBox, public IRDBView {
    Q_OBJECT
public:
    explicit TRDBExamplesFrame(QWidget* Parent = nullptr);
    ~TRDBExamplesFrame() override;

    void Init(TRDBModel* Model);
    void UpdateExamples();
    // The clock, UTC milliseconds in the date-time count; tests replace it.
    std::function<int64_t()> Clock;
    // The clock of the computer.
    static int64_t SystemClock();

    // IRDBView
    void CurrentRegionChanged(TRDBChangeSource Source, TkelRegion* Region) override;
    void ShortDateFormatChanged(TRDBChangeSource Source, const std::string& Text) override;
    void LongDateFormatChanged(TRDBChangeSource Source, const std::string& Text) override;
    void ShortTimeFormatChanged(TRDBChangeSource Source, const std::string& Text) override;
    void LongTimeFormatChanged(TRDBChangeSource Source, const std::string& Text) override;
    void CurrencySymbolChanged(TRDBChangeSource, const std::string&) override { UpdateExamples(); }
    void DigitGroupingSymbolChanged(TRDBChangeSource, const std::string&) override { UpdateExamples(); }
    void DecimalSymbolChanged(TRDBChangeSource, const std::string&) override { UpdateExamples(); }
    void DateSeparatorChanged(TRDBChangeSource, const std::string&) override { UpdateExamples(); }
    void TimeSeparatorChanged(TRDBChangeSource, const std::string&) override { UpdateExamples(); }
    void DefaultTimeZoneChanged(TRDBChangeSource, TkelTimeZone*) override { UpdateExamples(); }
    void GMTDiffChanged(TRDBChangeSource, int64_t) override { UpdateExamples(); }
    void DSTPeriodAdded(TRDBChangeSource, TkelDSTPeriod*) override { UpdateExamples(); }
    void DSTLowerBoundChanged(TRDBChangeSource, TkelDSTPeriod*, int64_t) override { UpdateExamples(); }
    void DSTUpperBoundChanged(TRDBChangeSource, TkelDSTPeriod*, int64_t) override { UpdateExamples(); }
    void DSTDiffChanged(TRDBChangeSource, TkelDSTPeriod*, int64_t) override { UpdateExamples(); }

    QLabel* lblShortDateTime;
    QLabel* lblLongDateTime;
    QLabel* lblDigitsAndCurrency;
    QLabel* lblInternalTime;
    QLabel* lblLocalTime;
    QTimer* tmExamplesUpdate;

private:
    TRDBModel* FModel = nullptr;
    TkelDTFormat* FFormat;
    TkelRegion* FShownRegion = nullptr;
};
