/*
 * Builds the region page and the examples box of a region-database window and keeps both in step
 * with the model. The region frame sends each user edit to the model tagged rcsRegionFrame, and
 * the model reports every change back through the IRDBView callbacks. A callback carrying the
 * frame's own source leaves the field alone, since that field already holds the text. FFilling is
 * raised around every fill done by code, so that combo signals fired meanwhile are not sent back
 * to the model as the user's choice. Init must get the model before any notification arrives,
 * because several handlers use FModel unchecked. The examples frame keeps its own TkelDTFormat
 * loaded from the shown region and redraws its five labels on each model change and on a
 * one-second timer.
 */
#include "RDBRegionFrame.h"

#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "Handles.h"
#include "RDBFrames.h"
#include "SlotGuard.h"
#include "kelCustomDateTime.h"
#include "kelDTFormat.h"
#include "kelLanguages.h"
#include "kelRegion.h"
#include "kelSets.h"
#include "kelTranslate.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

// Gives the display name of a named ordered item, or an empty string for null. Every combo and
// list entry is written with it, so entries can later be found again by exact text.
QString Name(rtl::TObject* Item)
{
    return Item ? Q(TObjectToIkelNameOrderedItem(Item)->GetName()) : QString();
}

// A combo box that keeps its entries sorted.
QComboBox* SortedBox(QWidget* Parent, const char* Name)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(Name);
    box->setInsertPolicy(QComboBox::InsertAlphabetically);
    return box;
}

// Keeps Edit at least as wide as its text: a window made narrow (tiled
// beside others) then scrolls instead of cutting a format string.
void KeepTextWhole(QLineEdit* Edit)
{
    // Minimum width is the text's advance, plus both frame widths, plus the text margins, plus two
    // average characters of slack. Example: a 120 px text, a 2 px frame, no margins and 7 px
    // characters give 120 + 4 + 0 + 14 = 138 px.
    const auto fit = [Edit] {
        const QFontMetrics metrics = Edit->fontMetrics();
        const int frame = Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Edit);
        const QMargins margins = Edit->textMargins();
        Edit->setMinimumWidth(metrics.horizontalAdvance(Edit->text()) + 2 * frame + margins.left() + margins.right() +
                              2 * metrics.averageCharWidth());
    };
    // textChanged also fires on setText, so the width follows the model's refills as well as
    // typing.
    QObject::connect(Edit, &QLineEdit::textChanged, Edit, fit);
    fit();
}

}  // namespace

// ---------------------------------------------------------------- region frame

TRDBRegionFrame::TRDBRegionFrame(QWidget* Parent) : QWidget(Parent)
{
    setObjectName("RDBRegionFrame");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout();
    layout->addLayout(top);
    cmbRegion = SortedBox(this, "cmbRegion");
    btnAddRegion = new QToolButton(this);
    btnAddRegion->setObjectName("btnAddRegion");
    btnRemoveRegion = new QToolButton(this);
    btnRemoveRegion->setObjectName("btnRemoveRegion");
    auto* regionRow = new QHBoxLayout();
    regionRow->addWidget(cmbRegion, 1);
    regionRow->addWidget(btnAddRegion);
    regionRow->addWidget(btnRemoveRegion);
    // Making the combo the label's buddy lets the label's mnemonic move focus to the region combo.
    auto* regionLabel = new QLabel(Q(Tr("&Region:")), this);
    regionLabel->setBuddy(cmbRegion);
    top->addRow(regionLabel, regionRow);
    // Language and country on one row.
    ledLanguage = new QLineEdit(this);
    ledLanguage->setObjectName("ledLanguage");
    // Language and country are read-only: ShowRegion fills them from the region's codes, and
    // nothing here writes them back.
    ledLanguage->setReadOnly(true);
    ledCountry = new QLineEdit(this);
    ledCountry->setObjectName("ledCountry");
    ledCountry->setReadOnly(true);
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(ledLanguage, 1);
    nameRow->addWidget(new QLabel(Q(Tr("Country:")), this));
    nameRow->addWidget(ledCountry, 1);
    top->addRow(Q(Tr("Language:")), nameRow);

    auto* formats = new QGroupBox(Q(Tr("&Format strings")), this);
    formats->setLayout(new QFormLayout());
    // The format strings and the symbols side by side: the region page, the
    // examples below it, fits a window on a 1024x768 screen.
    auto* settings = new QHBoxLayout();
    layout->addLayout(settings);
    settings->addWidget(formats, 1);
    // AddField records each edit with its model setter in FFields. FieldEdited depends on that
    // record to route typing to the right setter.
    ledShortDateFormat = AddField(formats, "Short date format:", "ledShortDateFormat", &TRDBModel::SetShortDateFormat);
    ledLongDateFormat = AddField(formats, "Long date format:", "ledLongDateFormat", &TRDBModel::SetLongDateFormat);
    ledShortTimeFormat = AddField(formats, "Short time format:", "ledShortTimeFormat", &TRDBModel::SetShortTimeFormat);
    ledLongTimeFormat = AddField(formats, "Long time format:", "ledLongTimeFormat", &TRDBModel::SetLongTimeFormat);
    for (QLineEdit* edit : {ledShortDateFormat, ledLongDateFormat, ledShortTimeFormat, ledLongTimeFormat})
        KeepTextWhole(edit);

    auto* symbols = new QGroupBox(Q(Tr("&Symbols")), this);
    symbols->setLayout(new QFormLayout());
    settings->addWidget(symbols, 1);
    edtDecimalSymbol = AddField(symbols, "Decimal symbol:", "edtDecimalSymbol", &TRDBModel::SetDecimalSymbol);
    edtDigitGroupingSymbol =
        AddField(symbols, "Digit grouping symbol:", "edtDigitGroupingSymbol", &TRDBModel::SetDigitGroupingSymbol);
    edtDateSeparator = AddField(symbols, "Date separator:", "edtDateSeparator", &TRDBModel::SetDateSeparator);
    edtTimeSeparator = AddField(symbols, "Time separator:", "edtTimeSeparator", &TRDBModel::SetTimeSeparator);
    edtCurrencySymbol = AddField(symbols, "Currency symbol:", "edtCurrencySymbol", &TRDBModel::SetCurrencySymbol);

    auto* zones = new QGroupBox(Q(Tr("&TimeZones")), this);
    auto* zoneLayout = new QFormLayout(zones);
    layout->addWidget(zones);
    cmbDefaultTimeZone = new QComboBox(zones);
    cmbDefaultTimeZone->setObjectName("cmbDefaultTimeZone");
    zoneLayout->addRow(Q(Tr("Default timezone:")), cmbDefaultTimeZone);
    cxlvTimeZones = new QListWidget(zones);
    cxlvTimeZones->setObjectName("cxlvTimeZones");
    cxlvTimeZones->setSortingEnabled(true);
    zoneLayout->addRow(Q(Tr("Supported timezones:")), cxlvTimeZones);
    // The popup menu: the main window's remove command, carried out here.
    auto* remove = new QAction(Q(Tr("Remove")), cxlvTimeZones);
    remove->setObjectName("actRDBRegionPopupRemoveSelectedTimeZone");
    cxlvTimeZones->addAction(remove);
    cxlvTimeZones->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The popup's Remove acts on the list's current row through RemoveSelectedTimeZone.
    gui::GuardedConnect(remove, &QAction::triggered, this, [this] { RemoveSelectedTimeZone(); });
    gui::GuardedConnect(cxlvTimeZones, &QListWidget::itemSelectionChanged, this,
                        [this, remove] { remove->setEnabled(RemoveSelectedTimeZoneEnabled()); });
    // Starts disabled because the list starts with no selection; the selection handler above
    // switches it after that.
    remove->setEnabled(false);
    auto* addRow = new QHBoxLayout();
    cmbSelectTimeZone = SortedBox(zones, "cmbSelectTimeZone");
    btnAddSupportedTimeZone = new QPushButton(Q(Tr("&Add")), zones);
    btnAddSupportedTimeZone->setObjectName("btnAddSupportedTimeZone");
    addRow->addWidget(cmbSelectTimeZone, 1);
    addRow->addWidget(btnAddSupportedTimeZone);
    zoneLayout->addRow(addRow);
    layout->addStretch();
    // The region combo and its add and remove buttons are left out of FGroups. That way a region
    // can still be chosen or added while none is shown and the groups are disabled.
    FGroups = {ledLanguage, ledCountry, formats, symbols, zones};

    // Choosing a region makes it current in the model. The model then calls CurrentRegionChanged,
    // which ignores the source and refills every field through ShowRegion.
    gui::GuardedConnect(cmbRegion, &QComboBox::activated, this, [this] {
        if (FModel && !FFilling)
            FModel->SetCurrentRegion(rcsRegionFrame, FModel->RegionByName(S(cmbRegion->currentText())));
    });
    gui::GuardedConnect(cmbDefaultTimeZone, &QComboBox::activated, this, [this] { DefaultTimeZoneChosen(); });
    gui::GuardedConnect(btnAddSupportedTimeZone, &QPushButton::clicked, this, [this] { AddSupportedTimeZone(); });
}

QLineEdit* TRDBRegionFrame::AddField(QWidget* Group, const char* Caption, const char* Name,
                                     void (TRDBModel::*Set)(TRDBChangeSource, const std::string&))
{
    auto* edit = new QLineEdit(Group);
    edit->setObjectName(Name);
    // The cast relies on the constructor giving both group boxes a QFormLayout before any call
    // here.
    static_cast<QFormLayout*>(Group->layout())->addRow(Q(Tr(Caption)), edit);
    // textEdited comes from the user's typing only, never from setText.
    gui::GuardedConnect(edit, &QLineEdit::textEdited, this,
                        [this, edit](const QString& Text) { FieldEdited(edit, S(Text)); });
    FFields.push_back({edit, Set});
    return edit;
}

// Finds the setter registered for this edit by a linear search over FFields. With no model yet,
// the typing is dropped.
void TRDBRegionFrame::FieldEdited(QLineEdit* Edit, const std::string& Text)
{
    for (const TSettingField& field : FFields)
        if (field.Edit == Edit && FModel)
            (FModel->*field.Set)(rcsRegionFrame, Text);
}

void TRDBRegionFrame::Init(TRDBModel* Model)
{
    FModel = Model;
    // FFilling stays raised while the combo is rebuilt, so that any activation meanwhile is
    // ignored by the combo's handler.
    FFilling = true;
    cmbRegion->clear();
    for (int32_t i = 0; i < Model->Regions()->GetSize(); ++i)
        AddSorted(cmbRegion, Name(Model->Regions()->GetElement(i)));
    FFilling = false;
    // Carriage returns in the help texts become newlines, which is the line break a Qt tooltip
    // honours.
    const QString date = Q(DateFormatHelp()).replace('\r', '\n');
    const QString time = Q(TimeFormatHelp()).replace('\r', '\n');
    ledShortDateFormat->setToolTip(date);
    ledLongDateFormat->setToolTip(date);
    ledShortTimeFormat->setToolTip(time);
    ledLongTimeFormat->setToolTip(time);
    ShowRegion();
}

// Inserts before the first entry that does not sort before Text under QString's operator<, which
// compares code units and so is case-sensitive. Example: with "Berlin" and "Paris" listed, "Oslo"
// stops at index 1. An equal entry stops the scan, so a duplicate lands before its twin rather
// than being refused.
void TRDBRegionFrame::AddSorted(QComboBox* Box, const QString& Text)
{
    int index = 0;
    while (index < Box->count() && Box->itemText(index) < Text)
        ++index;
    Box->insertItem(index, Text);
}

// Removes only the first entry with exactly this text; a text that is not listed is ignored.
void TRDBRegionFrame::RemoveItem(QComboBox* Box, const QString& Text)
{
    const int index = Box->findText(Text);
    if (index >= 0)
        Box->removeItem(index);
}

void TRDBRegionFrame::ClearFields()
{
    for (const TSettingField& field : FFields)
        field.Edit->clear();
    ledLanguage->clear();
    ledCountry->clear();
    // The default-zone combo is emptied too; ShowRegion then rebuilds it with its "None" entry
    // first.
    cxlvTimeZones->clear();
    cmbDefaultTimeZone->clear();
}

// Lists every zone of the database, supported or not; AddSupportedTimeZone refuses any zone that
// is already supported.
void TRDBRegionFrame::FillSelectTimeZones()
{
    cmbSelectTimeZone->clear();
    for (int32_t i = 0; i < FModel->TimeZones()->GetSize(); ++i)
        AddSorted(cmbSelectTimeZone, Name(FModel->TimeZones()->GetElement(i)));
}

void TRDBRegionFrame::ShowRegion()
{
    TkelRegion* region = FModel ? FModel->CurrentRegion() : nullptr;
    // Raised before anything is cleared, so no signal fired during the refill reaches the model.
    FFilling = true;
    ClearFields();
    // With no current region (no model, or an empty database), nothing is selected and the setting
    // groups are disabled.
    if (!region) {
        cmbRegion->setCurrentIndex(-1);
        FFilling = false;
        SetControlsEnabled(false);
        return;
    }
    cmbRegion->setCurrentIndex(cmbRegion->findText(Name(region)));
    // Shows the language's name when the global language set exists, otherwise the raw code. The
    // country line below works the same way.
    ledLanguage->setText(Q(GLanguageSet ? GLanguageSet->GetLanguageName(region->Language()) : region->Language()));
    ledCountry->setText(Q(GCountrySet ? GCountrySet->GetCountryName(region->Country()) : region->Country()));
    ledShortDateFormat->setText(Q(region->ShortDateFormat));
    ledLongDateFormat->setText(Q(region->LongDateFormat));
    ledShortTimeFormat->setText(Q(region->ShortTimeFormat));
    ledLongTimeFormat->setText(Q(region->LongTimeFormat));
    edtDecimalSymbol->setText(Q(region->DecimalSymbol));
    edtDigitGroupingSymbol->setText(Q(region->DigitGroupingSymbol));
    edtDateSeparator->setText(Q(region->DateSeparator));
    edtTimeSeparator->setText(Q(region->TimeSeparator));
    edtCurrencySymbol->setText(Q(region->CurrencySymbol));
    // Entry 0, "None", stands for no default zone. DefaultTimeZoneChosen maps index 0 back to
    // null, and the supported zones follow in the region's order.
    cmbDefaultTimeZone->addItem(Q(Tr("None")));
    for (int32_t i = 0; i < region->TimeZones()->GetSize(); ++i) {
        cxlvTimeZones->addItem(Name(region->TimeZones()->GetElement(i)));
        cmbDefaultTimeZone->addItem(Name(region->TimeZones()->GetElement(i)));
    }
    // No default zone selects "None". A default that is not among the listed supported zones gives
    // findText -1, which also falls back to 0.
    const int selected = region->TimeZone() ? cmbDefaultTimeZone->findText(Name(region->TimeZone())) : 0;
    cmbDefaultTimeZone->setCurrentIndex(selected < 0 ? 0 : selected);
    FillSelectTimeZones();
    FFilling = false;
    // Enabled only after FFilling is lowered, once every field holds the new region's values.
    SetControlsEnabled(true);
}

void TRDBRegionFrame::SetControlsEnabled(bool Enabled)
{
    for (QWidget* group : FGroups)
        group->setEnabled(Enabled);
}

// Index 0 ("None") clears the default. Any other entry is looked up by name among all the
// database's zones.
void TRDBRegionFrame::DefaultTimeZoneChosen()
{
    if (!FModel || FFilling)
        return;
    const int index = cmbDefaultTimeZone->currentIndex();
    TkelTimeZone* zone = index > 0 ? FModel->TimeZoneByName(S(cmbDefaultTimeZone->currentText())) : nullptr;
    FModel->SetDefaultTimeZone(rcsRegionFrame, zone);
}

void TRDBRegionFrame::AddSupportedTimeZone()
{
    if (!FModel || !FModel->CurrentRegion() || cmbSelectTimeZone->currentIndex() < 0)
        return;
    TkelTimeZone* zone = FModel->TimeZoneByName(S(cmbSelectTimeZone->currentText()));
    // Skips a zone the region already supports. On success the model calls SupportedTimeZoneAdded,
    // which adds the list row and the default-combo entry.
    if (zone && !FModel->CurrentRegion()->TimeZones()->IsElement(zone))
        FModel->AddSupportedTimeZone(rcsRegionFrame, zone);
}

void TRDBRegionFrame::RemoveSelectedTimeZone()
{
    QListWidgetItem* row = cxlvTimeZones->currentItem();
    // Acts only when the list's current row is also selected, the same state that enables the
    // popup action.
    if (!FModel || !FModel->CurrentRegion() || !row || !row->isSelected())
        return;
    FModel->RemoveSupportedTimeZone(
        rcsRegionFrame, rtl::As<TkelTimeZone>(FModel->CurrentRegion()->TimeZones()->GetByName(S(row->text()))));
}

bool TRDBRegionFrame::RemoveSelectedTimeZoneEnabled() const
{
    return !cxlvTimeZones->selectedItems().isEmpty();
}

bool TRDBRegionFrame::RemoveRegionEnabled() const
{
    return FModel && !FModel->Regions()->IsEmpty();
}

void TRDBRegionFrame::Fill(TRDBChangeSource Source, QLineEdit* Edit, const std::string& Text)
{
    // The frame's own source means the text came from typing in this very field, which already
    // holds it.
    if (Source != rcsRegionFrame)
        Edit->setText(Q(Text));
}

// Handles regions added elsewhere, for example by the window's dialogs. It lists the region,
// selects it, and makes it current; the model's CurrentRegionChanged call then fills the page.
void TRDBRegionFrame::RegionAdded(TRDBChangeSource Source, TkelRegion* Region)
{
    if (Source == rcsRegionFrame)
        return;
    FFilling = true;
    AddSorted(cmbRegion, Name(Region));
    cmbRegion->setCurrentIndex(cmbRegion->findText(Name(Region)));
    FFilling = false;
    FModel->SetCurrentRegion(rcsRegionFrame, Region);
}

void TRDBRegionFrame::RegionRemoved(TRDBChangeSource Source, TkelRegion* Region)
{
    if (Source != rcsRegionFrame)
        RemoveItem(cmbRegion, Name(Region));
}

// The source is ignored: every change of the current region, including one this frame asked for,
// refills the whole page.
void TRDBRegionFrame::CurrentRegionChanged(TRDBChangeSource, TkelRegion*)
{
    ShowRegion();
}

void TRDBRegionFrame::ShortDateFormatChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, ledShortDateFormat, Text);
}

void TRDBRegionFrame::LongDateFormatChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, ledLongDateFormat, Text);
}

void TRDBRegionFrame::ShortTimeFormatChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, ledShortTimeFormat, Text);
}

void TRDBRegionFrame::LongTimeFormatChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, ledLongTimeFormat, Text);
}

void TRDBRegionFrame::CurrencySymbolChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, edtCurrencySymbol, Text);
}

void TRDBRegionFrame::DigitGroupingSymbolChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, edtDigitGroupingSymbol, Text);
}

void TRDBRegionFrame::DecimalSymbolChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, edtDecimalSymbol, Text);
}

void TRDBRegionFrame::DateSeparatorChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, edtDateSeparator, Text);
}

void TRDBRegionFrame::TimeSeparatorChanged(TRDBChangeSource Source, const std::string& Text)
{
    Fill(Source, edtTimeSeparator, Text);
}

void TRDBRegionFrame::SupportedTimeZoneAdded(TRDBChangeSource, TkelTimeZone* Zone)
{
    // The list sorts itself. The default combo appends the zone after its existing entries, under
    // FFilling.
    cxlvTimeZones->addItem(Name(Zone));
    FFilling = true;
    cmbDefaultTimeZone->addItem(Name(Zone));
    FFilling = false;
}

void TRDBRegionFrame::SupportedTimeZoneRemoved(TRDBChangeSource, TkelTimeZone* Zone)
{
    for (QListWidgetItem* row : cxlvTimeZones->findItems(Name(Zone), Qt::MatchExactly))
        delete row;
    const int index = cmbDefaultTimeZone->findText(Name(Zone));
    // -1 (not listed) and 0 ("None") both leave the combo as it is. After any real removal the
    // default choice shows "None" again.
    if (index <= 0)
        return;
    FFilling = true;
    cmbDefaultTimeZone->removeItem(index);
    cmbDefaultTimeZone->setCurrentIndex(0);
    FFilling = false;
}

void TRDBRegionFrame::TimeZoneAdded(TRDBChangeSource, TkelTimeZone* Zone)
{
    // The select combo lists the whole database's zones, so it follows zone additions, not the
    // region's supported set.
    AddSorted(cmbSelectTimeZone, Name(Zone));
}

void TRDBRegionFrame::TimeZoneRemoved(TRDBChangeSource, TkelTimeZone* Zone)
{
    RemoveItem(cmbSelectTimeZone, Name(Zone));
}

// ---------------------------------------------------------------- examples frame

TRDBExamplesFrame::TRDBExamplesFrame(QWidget* Parent)
    : QGroupBox(Q(Tr("Examples")), Parent), Clock(SystemClock), FFormat(new TkelDTFormat())
{
    setObjectName("RDBExamplesFrame");
    auto* layout = new QFormLayout(this);
    layout->setVerticalSpacing(2);
    auto label = [&](const char* Caption, const char* Name) {
        auto* value = new QLabel(this);
        value->setObjectName(Name);
        layout->addRow(Q(Tr(Caption)), value);
        return value;
    };
    lblShortDateTime = label("Short date and time:", "lblShortDateTime");
    lblLongDateTime = label("Long date and time:", "lblLongDateTime");
    lblDigitsAndCurrency = label("Digits and currency:", "lblDigitsAndCurrency");
    lblInternalTime = label("Internal time (GMT/no DST):", "lblInternalTime");
    lblLocalTime = label("Time in selected region:", "lblLocalTime");
    tmExamplesUpdate = new QTimer(this);
    tmExamplesUpdate->setObjectName("tmExamplesUpdate");
    // 1000 ms, so the time labels advance every second even when nothing in the model changes.
    tmExamplesUpdate->setInterval(1000);
    gui::GuardedConnect(tmExamplesUpdate, &QTimer::timeout, this, [this] { UpdateExamples(); });
    tmExamplesUpdate->start();
}

TRDBExamplesFrame::~TRDBExamplesFrame()
{
    // FFormat is created in the constructor and belongs to this frame alone.
    rtl::Free(FFormat);
}

int64_t TRDBExamplesFrame::SystemClock()
{
    using namespace std::chrono;
    const int64_t unix = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Shifts Unix-epoch milliseconds by the day number of 1970-01-01 times the milliseconds per
    // day. At the Unix epoch itself the result is exactly DayNumber(1970, 1, 1) * kelMSecsPerDay.
    return TkelCustomDateTime::DayNumber(1970, 1, 1) * kelMSecsPerDay + unix;
}

void TRDBExamplesFrame::Init(TRDBModel* Model)
{
    FModel = Model;
    FShownRegion = Model->CurrentRegion();
    // Loads the region's formats and symbols into FFormat. With no region, FFormat keeps what it
    // held before.
    if (FShownRegion)
        FShownRegion->Initialize(FFormat, nullptr);
    UpdateExamples();
}

void TRDBExamplesFrame::UpdateExamples()
{
    // Clock is read on every redraw, so a replaced clock controls every label.
    const TRegionExamples examples = RegionExamples(FShownRegion, FFormat, Clock());
    lblShortDateTime->setText(Q(examples.ShortDateTime));
    lblLongDateTime->setText(Q(examples.LongDateTime));
    lblDigitsAndCurrency->setText(Q(examples.DigitsAndCurrency));
    lblInternalTime->setText(Q(examples.InternalTime));
    lblLocalTime->setText(Q(examples.LocalTime));
}

void TRDBExamplesFrame::CurrentRegionChanged(TRDBChangeSource, TkelRegion* Region)
{
    FShownRegion = Region;
    // Unlike Init, this passes GTranslator when loading the region into FFormat.
    if (Region)
        Region->Initialize(FFormat, GTranslator);
    UpdateExamples();
}

void TRDBExamplesFrame::ShortDateFormatChanged(TRDBChangeSource, const std::string& Text)
{
    // The new format goes straight into FFormat, so the redraw below already shows it. The symbol
    // callbacks only redraw.
    FFormat->SetShortDateFormat(Text);
    UpdateExamples();
}

void TRDBExamplesFrame::LongDateFormatChanged(TRDBChangeSource, const std::string& Text)
{
    FFormat->SetLongDateFormat(Text);
    UpdateExamples();
}

void TRDBExamplesFrame::ShortTimeFormatChanged(TRDBChangeSource, const std::string& Text)
{
    FFormat->SetShortTimeFormat(Text);
    UpdateExamples();
}

void TRDBExamplesFrame::LongTimeFormatChanged(TRDBChangeSource, const std::string& Text)
{
    FFormat->SetLongTimeFormat(Text);
    UpdateExamples();
}
