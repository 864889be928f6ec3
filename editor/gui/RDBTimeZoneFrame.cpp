/*
 * Builds the time-zone page of a region-database window, together with the dialogs that add a zone
 * and remove zones. The page has a zone chooser, the zone's GMT difference as sign, magnitude and
 * unit, and a table of its DST periods with editors for the selected row. As on the region page,
 * user edits go to the model tagged rcsTimeZoneFrame, the model's notifications redraw the page,
 * and FFilling marks fills done by code so their signals are not sent back. Period bounds are
 * millisecond counts in the model. The table and editors show them shifted by the zone's GMT
 * difference, and typed editor values are turned back into bounds through LowerBoundOf and
 * UpperBoundOf. The date editors run in UTC, so the computer's own zone never shifts these local
 * values.
 */
#include "RDBTimeZoneFrame.h"

#include "DateField.h"
#include "EdDialogs.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "Handles.h"
#include "RDBTimeZones.h"
#include "RegionDialogs.h"
#include "SlotGuard.h"
#include "SysUtils.h"
#include "kelCustomDateTime.h"
#include "kelDTFormat.h"
#include "kelRegion.h"
#include "kelSets.h"
#include "kelTranslate.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Name(rtl::TObject* Item)
{
    return Item ? Q(TObjectToIkelNameOrderedItem(Item)->GetName()) : QString();
}

// Digits with an optional comma and digits.
QLineEdit* AmountField(QWidget* Parent, const char* Name)
{
    auto* edit = Named(new QLineEdit(Parent), Name);
    // Accepts digits with at most one comma part, such as "", "12", "1," or "1,5"; "1.5" is
    // refused.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*(,[0-9]*)?"), edit));
    return edit;
}

QComboBox* UnitList(QWidget* Parent, const char* Name)
{
    auto* box = Named(new QComboBox(Parent), Name);
    // Entries follow TimeUnits in order, so a combo index is a TimeUnits index; Factor relies on
    // this.
    for (const TTimeUnit& unit : TimeUnits)
        box->addItem(Q(Tr(unit.Caption)));
    box->setCurrentIndex(HoursUnit);
    return box;
}

// The date-time count of 0001-01-01 as Qt's Julian day.
int64_t FirstJulianDay()
{
    return QDate(1, 1, 1).toJulianDay();
}

QDateTime ToQDateTime(int64_t Count)
{
    // Splits the count into whole days and milliseconds. C++ division truncates toward zero, so a
    // negative remainder is carried into the previous day. Example: -1 gives days 0 and ms -1,
    // corrected to days -1 and ms kelMSecsPerDay - 1, the last millisecond before 0001-01-01.
    int64_t days = Count / kelMSecsPerDay;
    int64_t ms = Count % kelMSecsPerDay;
    if (ms < 0) {
        ms += kelMSecsPerDay;
        --days;
    }
    return QDateTime(QDate::fromJulianDay(FirstJulianDay() + days), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

int64_t FromQDateTime(const QDateTime& Value)
{
    // Inverse of ToQDateTime for any value it produces. Only date and wall time are read, so the
    // value's time spec plays no part.
    return (Value.date().toJulianDay() - FirstJulianDay()) * kelMSecsPerDay + Value.time().msecsSinceStartOfDay();
}

int64_t Repr(TkelDSTDateTime* Bound)
{
    // A missing bound counts as 0, the count of 0001-01-01.
    return Bound ? Bound->GetDateTimeRepr() : 0;
}

// The date editors speak the program's language: their refusals are the
// field's English texts, translated as all texts of the program; their
// calendars are in the locale of the interface's region (English, as the
// program's texts, without one).
gui::TDateFieldTexts DateFieldTexts()
{
    const gui::TDateFieldTexts& english = gui::EnglishDateFieldTexts();
    // The English text is itself the key passed to Tr, so a language without a translation keeps
    // the English text.
    const auto translated = [](const QString& Text) { return Q(Tr(S(Text))); };
    return {translated(english.NoDate), translated(english.NoDateTime), translated(english.OutOfRange)};
}

QLocale InterfaceLocale()
{
    if (TkelRegion* region = GTranslator ? GTranslator->Region() : nullptr) {
        // Builds a name such as "de" + "_" + "DE" = "de_DE". QLocale yields the C locale for a
        // name it does not know, which is refused, and English (United States) is used instead.
        const QLocale locale(Q(region->Language() + "_" + region->Country()));
        if (locale.language() != QLocale::C)
            return locale;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

// ---------------------------------------------------------------- frame

TRDBTimeZoneFrame::TRDBTimeZoneFrame(QWidget* Parent)
    : QWidget(Parent), Today(SystemToday), FFormat(new TkelDTFormat())
{
    setObjectName("RDBTimeZoneFrame");
    cmbTimeZone = Named(new QComboBox(this), "cmbTimeZone");
    btnAddTimeZone = Named(new QToolButton(this), "btnAddTimeZone");
    btnRemoveTimeZone = Named(new QToolButton(this), "btnRemoveTimeZone");
    lblGMTDiff = Named(new QLabel(Q(Tr("Difference with GMT:")), this), "lblGMTDiff");
    cmbSign = Named(new QComboBox(this), "cmbSign");
    // Index 0 is "+" and index 1 is "-". ShowGMTDiff, SignChosen and AmountEdited all test index 1
    // for minus.
    cmbSign->addItems({"+", "-"});
    meGMTDiff = AmountField(this, "meGMTDiff");
    cmbTimeUnitGMT = UnitList(this, "cmbTimeUnitGMT");
    lblDSTPeriods = Named(new QLabel(Q(Tr("Daylight saving time periods:")), this), "lblDSTPeriods");
    cxlvDSTPeriods = Named(new QTreeWidget(this), "cxlvDSTPeriods");
    cxlvDSTPeriods->setColumnCount(3);
    cxlvDSTPeriods->setHeaderLabels({Q(Tr("Start")), Q(Tr("End")), Q(Tr("Change"))});
    cxlvDSTPeriods->setRootIsDecorated(false);
    cxlvDSTPeriods->setSelectionMode(QAbstractItemView::SingleSelection);
    cxlvDSTPeriods->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxlvDSTPeriods->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lblDSTStart = Named(new QLabel(Q(Tr("Start:")), this), "lblDSTStart");
    deDSTStart = Named(new gui::TDateField(this), "deDSTStart");
    lblDSTEnd = Named(new QLabel(Q(Tr("End:")), this), "lblDSTEnd");
    deDSTEnd = Named(new gui::TDateField(this), "deDSTEnd");
    lblDSTDiff = Named(new QLabel(Q(Tr("Change:")), this), "lblDSTDiff");
    meDSTDiff = AmountField(this, "meDSTDiff");
    cmbTimeUnitDST = UnitList(this, "cmbTimeUnitDST");
    for (gui::TDateField* edit : {deDSTStart, deDSTEnd}) {
        // Local times of the zone: the computer's zone plays no part. The
        // region's pattern (ApplyInterfaceRegion) replaces this format.
        edit->SetTimeSpec(Qt::UTC);
        edit->SetDisplayFormat(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
        // The lowest date is the date of count 0, so an editor cannot produce a count below zero.
        edit->SetDateRange(ToQDateTime(0).date(), QDate(9999, 12, 31));
        edit->SetTexts(DateFieldTexts());
        edit->setLocale(InterfaceLocale());
    }

    auto* layout = new QVBoxLayout(this);
    auto* zoneRow = new QHBoxLayout();
    zoneRow->addWidget(Named(new QLabel(Q(Tr("Timezone:")), this), "lblTimeZone"));
    zoneRow->addWidget(cmbTimeZone, 1);
    zoneRow->addWidget(btnAddTimeZone);
    zoneRow->addWidget(btnRemoveTimeZone);
    layout->addLayout(zoneRow);
    auto* gmtRow = new QHBoxLayout();
    gmtRow->addWidget(lblGMTDiff);
    gmtRow->addWidget(cmbSign);
    gmtRow->addWidget(meGMTDiff, 1);
    gmtRow->addWidget(cmbTimeUnitGMT);
    layout->addLayout(gmtRow);
    layout->addWidget(lblDSTPeriods);
    layout->addWidget(cxlvDSTPeriods, 1);
    auto* period = new QGridLayout();
    period->addWidget(lblDSTStart, 0, 0);
    period->addWidget(deDSTStart, 0, 1, 1, 2);
    period->addWidget(lblDSTEnd, 1, 0);
    period->addWidget(deDSTEnd, 1, 1, 1, 2);
    period->addWidget(lblDSTDiff, 2, 0);
    period->addWidget(meDSTDiff, 2, 1);
    period->addWidget(cmbTimeUnitDST, 2, 2);
    layout->addLayout(period);

    gui::GuardedConnect(cmbTimeZone, &QComboBox::activated, this, [this] { TimeZoneChosen(); });
    gui::GuardedConnect(cmbSign, &QComboBox::activated, this, [this] { SignChosen(); });
    for (QComboBox* unit : {cmbTimeUnitGMT, cmbTimeUnitDST})
        gui::GuardedConnect(unit, &QComboBox::activated, this, [this, unit] { UnitChosen(unit); });
    // textEdited comes from the user's typing only, never from setText.
    for (QLineEdit* edit : {meGMTDiff, meDSTDiff})
        gui::GuardedConnect(edit, &QLineEdit::textEdited, this, [this, edit] { AmountEdited(edit); });
    for (gui::TDateField* edit : {deDSTStart, deDSTEnd})
        gui::GuardedConnect(edit, &gui::TDateField::EditingFinished, this, [this, edit] { DateTimeEdited(edit); });
    gui::GuardedConnect(cxlvDSTPeriods, &QTreeWidget::itemSelectionChanged, this, [this] { PeriodSelected(); });
    // The page starts disabled with no zone shown. UpdateDSTEditors then disables the period
    // editors as well, since no row is selected.
    SetControlsEnabled(false);
    UpdateDSTEditors();
}

TRDBTimeZoneFrame::~TRDBTimeZoneFrame()
{
    rtl::Free(FFormat);
}

// Midnight of the computer's local date, as a count; it is used when a new DST period is placed.
int64_t TRDBTimeZoneFrame::SystemToday()
{
    const QDate today = QDate::currentDate();
    return TkelCustomDateTime::DayNumber(today.year(), today.month(), today.day()) * kelMSecsPerDay;
}

void TRDBTimeZoneFrame::Init(TRDBModel* Model)
{
    FModel = Model;
    // Runs first so that FFormat holds the interface region's patterns before any row is drawn by
    // ShowTimeZone.
    ApplyInterfaceRegion();
    FFilling = true;
    cmbTimeZone->clear();
    for (int32_t i = 0; i < Model->TimeZones()->GetSize(); ++i)
        cmbTimeZone->addItem(Name(Model->TimeZones()->GetElement(i)));
    cmbTimeZone->model()->sort(0);
    FFilling = false;
    ShowTimeZone();
}

void TRDBTimeZoneFrame::ApplyInterfaceRegion()
{
    TkelRegion* region = GTranslator ? GTranslator->Region() : nullptr;
    // Without an interface region, FFormat, the global format settings and the editors' display
    // format stay as they were.
    if (!region)
        return;
    region->Initialize(FFormat, nullptr);
    // rtl::FormatSettings is global, so the separators and patterns set here hold for every user
    // of those settings, not only this page.
    rtl::TFormatSettings& settings = rtl::FormatSettings;
    if (!region->DateSeparator.empty())
        settings.DateSeparator = region->DateSeparator[0];
    if (!region->TimeSeparator.empty())
        settings.TimeSeparator = region->TimeSeparator[0];
    const std::pair<std::string*, std::string> formats[] = {
        {&settings.ShortDateFormat, FFormat->GetShortDateFormat()},
        {&settings.LongDateFormat, FFormat->GetLongDateFormat()},
        {&settings.ShortTimeFormat, FFormat->GetShortTimeFormat()},
        {&settings.LongTimeFormat, FFormat->GetLongTimeFormat()},
    };
    for (const auto& [setting, pattern] : formats) {
        const std::string converted = FFormat->ConvertFormatToDelphi(pattern);
        // A pattern that converts to nothing leaves the previous setting in place, and so does an
        // empty separator above.
        if (!converted.empty())
            *setting = converted;
    }
    // Uses the same short-date plus long-time pattern that ShowRow uses, so editors and table rows
    // read alike.
    const std::string display =
        EditorDisplayFormat(FFormat->GetShortDateFormat() + " " + FFormat->GetLongTimeFormat());
    if (!display.empty())
        for (gui::TDateField* edit : {deDSTStart, deDSTEnd})
            edit->SetDisplayFormat(Q(display));
}

void TRDBTimeZoneFrame::SetControlsEnabled(bool Enabled)
{
    // The zone combo and its add and remove buttons stay enabled, so a zone can be chosen or added
    // while the page shows none.
    for (QWidget* control : std::initializer_list<QWidget*>{
             cmbSign, cmbTimeUnitGMT, cmbTimeUnitDST, deDSTStart, deDSTEnd, meGMTDiff, meDSTDiff, cxlvDSTPeriods,
             lblGMTDiff, lblDSTDiff, lblDSTPeriods, lblDSTStart, lblDSTEnd})
        control->setEnabled(Enabled);
}

void TRDBTimeZoneFrame::UpdateDSTEditors()
{
    // The period editors follow the table selection alone, so callers run this after
    // SetControlsEnabled to override it for those four editors.
    const bool selected = SelectedPeriod() != nullptr;
    for (QWidget* editor : std::initializer_list<QWidget*>{deDSTStart, deDSTEnd, meDSTDiff, cmbTimeUnitDST})
        editor->setEnabled(selected);
}

void TRDBTimeZoneFrame::ShowTimeZone()
{
    TkelTimeZone* zone = FModel ? FModel->CurrentTimeZone() : nullptr;
    FFilling = true;
    cxlvDSTPeriods->clear();
    // Both unit lists go back to hours on every zone change; the amounts below are written in
    // hours.
    cmbTimeUnitGMT->setCurrentIndex(HoursUnit);
    cmbTimeUnitDST->setCurrentIndex(HoursUnit);
    ClearEditor(deDSTStart);
    ClearEditor(deDSTEnd);
    meDSTDiff->clear();
    // With no zone, the page shows "+" and "0", and every control except the zone row is disabled.
    if (!zone) {
        cmbTimeZone->setCurrentIndex(-1);
        cmbSign->setCurrentIndex(0);
        meGMTDiff->setText("0");
        FFilling = false;
        SetControlsEnabled(false);
        UpdateDSTEditors();
        return;
    }
    cmbTimeZone->setCurrentIndex(cmbTimeZone->findText(Name(zone)));
    ShowGMTDiff(zone->GetGMTDiff());
    TkelDSTPeriodSet* periods = zone->GetDSTChanges();
    for (int32_t i = 0; periods && i < periods->GetSize(); ++i)
        AddRow(rtl::As<TkelDSTPeriod>(periods->GetElement(i)));
    FFilling = false;
    // The first row is selected after FFilling is lowered. The selection change reaches
    // PeriodSelected, which fills the period editors.
    if (cxlvDSTPeriods->topLevelItemCount() > 0)
        SelectRow(cxlvDSTPeriods->topLevelItem(0));
    SetControlsEnabled(true);
    UpdateDSTEditors();
}

void TRDBTimeZoneFrame::ShowGMTDiff(int64_t Diff)
{
    // The sign goes to its own list and the text holds only the magnitude, in hours.
    cmbSign->setCurrentIndex(Diff < 0 ? 1 : 0);
    cmbTimeUnitGMT->setCurrentIndex(HoursUnit);
    meGMTDiff->setText(Q(TimeAmountText(Diff < 0 ? -Diff : Diff, TimeUnits[HoursUnit].Factor)));
}

int64_t TRDBTimeZoneFrame::Factor(QComboBox* Unit) const
{
    const int index = Unit->currentIndex();
    // A cleared list (index -1) or any index outside TimeUnits reads as hours.
    return index >= 0 && index < int(std::size(TimeUnits)) ? TimeUnits[index].Factor : TimeUnits[HoursUnit].Factor;
}

// ---------------------------------------------------------------- rows

TRDBTimeZoneFrame::TShown TRDBTimeZoneFrame::Shown(TkelDSTPeriod* Period) const
{
    // The stored lower bound, upper bound and DST change, with a missing bound read as 0.
    return {Repr(Period->GetLowerBound()), Repr(Period->GetUpperBound()), Period->GetDSTDiff()};
}

void TRDBTimeZoneFrame::ShowRow(QTreeWidgetItem* Row, const TShown& Values)
{
    TkelTimeZone* zone = FModel ? FModel->CurrentTimeZone() : nullptr;
    const int64_t gmt = zone ? zone->GetGMTDiff() : 0;
    const std::string pattern = FFormat->GetShortDateFormat() + " " + FFormat->GetLongTimeFormat();
    // The temporary date-time is held by rtl::Owned and freed when the method returns.
    rtl::Owned<TkelCustomDateTime> value(new TkelCustomDateTime());
    // Start is shown as lower + GMT difference, and end as upper + GMT difference + change.
    // Example: lower 1000, upper 3000, GMT 200 and change 50 show 1200 and 3250.
    value->SetDateTimeRepr(Values.Lower + gmt);
    Row->setText(0, Q(FFormat->Format(pattern, value.Get())));
    value->SetDateTimeRepr(Values.Upper + gmt + Values.Diff);
    Row->setText(1, Q(FFormat->Format(pattern, value.Get())));
    Row->setText(2, QString::number(Values.Diff));
}

QTreeWidgetItem* TRDBTimeZoneFrame::AddRow(TkelDSTPeriod* Period)
{
    auto* row = new QTreeWidgetItem(cxlvDSTPeriods);
    // Each row keeps its period's address in the first column's user data. PeriodOf reads it back,
    // and RowOf searches the rows for it one by one.
    row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(Period)));
    ShowRow(row, Shown(Period));
    return row;
}

TkelDSTPeriod* TRDBTimeZoneFrame::PeriodOf(QTreeWidgetItem* Row)
{
    return Row ? reinterpret_cast<TkelDSTPeriod*>(Row->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TRDBTimeZoneFrame::RowOf(TkelDSTPeriod* Period) const
{
    for (int i = 0; i < cxlvDSTPeriods->topLevelItemCount(); ++i)
        if (PeriodOf(cxlvDSTPeriods->topLevelItem(i)) == Period)
            return cxlvDSTPeriods->topLevelItem(i);
    return nullptr;
}

TkelDSTPeriod* TRDBTimeZoneFrame::SelectedPeriod() const
{
    const QList<QTreeWidgetItem*> selected = cxlvDSTPeriods->selectedItems();
    // The table allows single selection only, so the first selected item is the only one.
    return selected.isEmpty() ? nullptr : PeriodOf(selected.front());
}

void TRDBTimeZoneFrame::SelectRow(QTreeWidgetItem* Row)
{
    // Clearing and then selecting fires itemSelectionChanged, which runs PeriodSelected. A null
    // row leaves nothing selected, and the editors are cleared.
    cxlvDSTPeriods->clearSelection();
    if (Row)
        Row->setSelected(true);
}

void TRDBTimeZoneFrame::PeriodSelected()
{
    TkelDSTPeriod* period = SelectedPeriod();
    TkelTimeZone* zone = FModel ? FModel->CurrentTimeZone() : nullptr;
    // The flag is saved and put back rather than lowered. This handler can run inside
    // ShowTimeZone's fill, which must stay marked until that fill ends.
    const bool filling = FFilling;
    FFilling = true;
    cmbTimeUnitDST->setCurrentIndex(HoursUnit);
    if (period && zone) {
        SetEditorValue(deDSTStart, LocalStart(zone, period));
        SetEditorValue(deDSTEnd, LocalEnd(zone, period));
        meDSTDiff->setText(Q(TimeAmountText(period->GetDSTDiff(), TimeUnits[HoursUnit].Factor)));
        // NoUpdate makes the row current without touching the selection. RemoveDSTChangeEnabled
        // needs the current row to be the selected one.
        cxlvDSTPeriods->setCurrentItem(RowOf(period), 0, QItemSelectionModel::NoUpdate);
    } else {
        ClearEditor(deDSTStart);
        ClearEditor(deDSTEnd);
        meDSTDiff->clear();
    }
    FFilling = filling;
    UpdateDSTEditors();
}

void TRDBTimeZoneFrame::SetEditorValue(gui::TDateField* Edit, int64_t Local)
{
    Edit->SetDateTime(ToQDateTime(Local));
}

void TRDBTimeZoneFrame::ClearEditor(gui::TDateField* Edit)
{
    Edit->Clear();
}

// ---------------------------------------------------------------- the user's edits

void TRDBTimeZoneFrame::TimeZoneChosen()
{
    if (FModel && !FFilling)
        FModel->SetCurrentTimeZone(rcsTimeZoneFrame, FModel->TimeZoneByName(S(cmbTimeZone->currentText())));
}

void TRDBTimeZoneFrame::SignChosen()
{
    TkelTimeZone* zone = FModel ? FModel->CurrentTimeZone() : nullptr;
    if (!zone)
        return;
    const bool minus = cmbSign->currentIndex() == 1;
    const int64_t diff = zone->GetGMTDiff();
    // The stored difference is negated only when the list disagrees with its sign. A zero
    // difference negates to zero, so "-" leaves it unchanged. The own source keeps GMTDiffChanged
    // from rewriting the field.
    if (minus != (diff < 0))
        FModel->SetGMTDiff(rcsTimeZoneFrame, -diff);
}

void TRDBTimeZoneFrame::UnitChosen(QComboBox* Unit)
{
    TkelTimeZone* zone = FModel ? FModel->CurrentTimeZone() : nullptr;
    if (!zone)
        return;
    // A unit change only rewrites the shown amount in the new unit; the model is not touched.
    if (Unit == cmbTimeUnitGMT) {
        // The magnitude, as everywhere else: the sign has its own list.
        const int64_t diff = zone->GetGMTDiff();
        meGMTDiff->setText(Q(TimeAmountText(diff < 0 ? -diff : diff, Factor(Unit))));
        return;
    }
    TkelDSTPeriod* period = SelectedPeriod();
    if (!period)
        return;
    meDSTDiff->setText(Q(TimeAmountText(period->GetDSTDiff(), Factor(Unit))));
    // The row is redrawn from the stored values, because the model is not changed here.
    ShowRow(RowOf(period), Shown(period));
}

void TRDBTimeZoneFrame::AmountEdited(QLineEdit* Edit)
{
    if (!FModel || !FModel->CurrentTimeZone() || FFilling)
        return;
    if (Edit == meGMTDiff) {
        // Every keystroke stores a new difference, read in the chosen unit and negated when the
        // sign list shows "-".
        FModel->SetGMTDiff(rcsTimeZoneFrame, ReadTimeAmount(S(Edit->text()), Factor(cmbTimeUnitGMT),
                                                            cmbSign->currentIndex() == 1));
        return;
    }
    if (TkelDSTPeriod* period = SelectedPeriod())
        FModel->SetDSTDiff(rcsTimeZoneFrame, period, ReadTimeAmount(S(Edit->text()), Factor(cmbTimeUnitDST), false));
}

void TRDBTimeZoneFrame::DateTimeEdited(gui::TDateField* Edit)
{
    TkelTimeZone* zone = FModel ? FModel->CurrentTimeZone() : nullptr;
    TkelDSTPeriod* period = SelectedPeriod();
    if (!zone || !period || FFilling)
        return;
    // The edited bound is compared in local terms, the same values the editor was filled with.
    const bool start = Edit == deDSTStart;
    const int64_t shown = start ? LocalStart(zone, period) : LocalEnd(zone, period);
    // What is no date is refused by the field (it raises its message); a
    // period keeps both bounds, so an emptied field shows the bound again.
    const QDateTime typed = Edit->DateTime();
    if (!typed.isValid()) {
        FFilling = true;
        SetEditorValue(Edit, shown);
        FFilling = false;
        return;
    }
    // Only a changed value goes on, which avoids a needless check and model call when editing ends
    // without a change.
    const int64_t local = FromQDateTime(typed);
    if (local == shown)
        return;
    const TShown old = Shown(period);
    // Builds a trial period from the new bound converted back from local time and the other bound
    // unchanged. It is held by rtl::Owned and freed on return; only its bound's count is passed to
    // the model.
    rtl::Owned<TkelDSTPeriod> candidate(
        new TkelDSTPeriod(new TkelDSTDateTime(start ? LowerBoundOf(zone, local) : old.Lower),
                          new TkelDSTDateTime(start ? old.Upper : UpperBoundOf(zone, period, local)), old.Diff));
    // A refused value puts the stored bound back into the editor, under FFilling.
    if (!CheckDSTPeriod(period, candidate.Get())) {
        FFilling = true;
        SetEditorValue(Edit, shown);
        FFilling = false;
        return;
    }
    if (start)
        FModel->SetDSTLowerBound(rcsTimeZoneFrame, period, candidate->GetLowerBound()->GetDateTimeRepr());
    else
        FModel->SetDSTUpperBound(rcsTimeZoneFrame, period, candidate->GetUpperBound()->GetDateTimeRepr());
}

bool TRDBTimeZoneFrame::CheckDSTPeriod(TkelDSTPeriod* Old, TkelDSTPeriod* New)
{
    TkelTimeZone* zone = FModel ? FModel->CurrentTimeZone() : nullptr;
    // Old is the period being replaced, or null for a new one. A nonzero result is a message
    // number, shown before the refusal is returned.
    const int32_t fault = DSTPeriodFault(zone ? zone->GetDSTChanges() : nullptr, Old, New);
    if (fault != 0)
        GMessages->ShowMessage(fault, "TRDBTimeZoneFrame.CheckDSTPeriod");
    return fault == 0;
}

// ---------------------------------------------------------------- commands

void TRDBTimeZoneFrame::actRDBTimeZonePopupAddDSTChangeExecute()
{
    TkelTimeZone* zone = FModel ? FModel->CurrentTimeZone() : nullptr;
    if (!zone)
        return;
    // The controls stay disabled while the period is built and checked, and any message is shown.
    SetControlsEnabled(false);
    const int rows = cxlvDSTPeriods->topLevelItemCount();
    // The last table row's period, or null for an empty table, is passed to NewDSTPeriod along
    // with Today().
    TkelDSTPeriod* last = rows > 0 ? PeriodOf(cxlvDSTPeriods->topLevelItem(rows - 1)) : nullptr;
    // Held here, so that a period the check refuses dies with the hold.
    rtl::ItemRef<TkelDSTPeriod> period(NewDSTPeriod(zone, last, Today()));
    if (CheckDSTPeriod(nullptr, period.Get()))
        FModel->AddDSTPeriod(rcsTimeZoneFrame, period.Get());
    SetControlsEnabled(true);
    UpdateDSTEditors();
}

void TRDBTimeZoneFrame::actRDBTimeZonePopupRemoveDSTChangeExecute()
{
    if (TkelDSTPeriod* period = SelectedPeriod())
        FModel->RemoveDSTPeriod(rcsTimeZoneFrame, period);
}

bool TRDBTimeZoneFrame::RemoveDSTChangeEnabled() const
{
    QTreeWidgetItem* row = cxlvDSTPeriods->currentItem();
    // True only when the current row is also selected, the state PeriodSelected sets up.
    return row && row->isSelected();
}

bool TRDBTimeZoneFrame::RemoveTimeZoneEnabled() const
{
    return FModel && !FModel->TimeZones()->IsEmpty();
}

void TRDBTimeZoneFrame::actRDBTimeZoneAddTimeZoneExecute()
{
    // Without a model or a dialog runner, the command does nothing.
    if (!FModel || !GRegionDialogs.Seam)
        return;
    TAddTimeZoneForm dialog(this);
    dialog.Prepare(FModel->TimeZones());
    if (GRegionDialogs.Seam->ExecModal(dialog) != QDialog::Accepted || !dialog.NewZone)
        return;
    // The hold takes the new zone from the dialog, and the dialog's field is cleared. The
    // rcsAddTimeZone source lets TimeZoneAdded list the zone and make it current.
    rtl::ItemRef<TkelTimeZone> zone(dialog.NewZone);
    dialog.NewZone = nullptr;
    FModel->AddTimeZone(rcsAddTimeZone, zone.Get());
}

void TRDBTimeZoneFrame::actRDBTimeZoneRemoveTimeZoneExecute()
{
    if (!FModel || !GRegionDialogs.Seam)
        return;
    TRemoveTimeZoneForm dialog(this);
    dialog.Prepare(FModel->TimeZones());
    if (GRegionDialogs.Seam->ExecModal(dialog) != QDialog::Accepted)
        return;
    std::vector<TkelTimeZone*> chosen;
    // The chosen zones are copied out here, because Chosen is freed with the dialog when this
    // method returns.
    for (int32_t i = 0; i < dialog.Chosen->GetSize(); ++i)
        chosen.push_back(rtl::As<TkelTimeZone>(dialog.Chosen->GetElement(i)));
    RemoveTimeZones(*FModel, chosen);
}

// ---------------------------------------------------------------- notifications

void TRDBTimeZoneFrame::TimeZoneAdded(TRDBChangeSource Source, TkelTimeZone* Zone)
{
    if (Source == rcsTimeZoneFrame)
        return;
    FFilling = true;
    // The same sorted insert as the region page: before the first entry not below the new name
    // under QString's operator<.
    int index = 0;
    while (index < cmbTimeZone->count() && cmbTimeZone->itemText(index) < Name(Zone))
        ++index;
    cmbTimeZone->insertItem(index, Name(Zone));
    cmbTimeZone->setCurrentIndex(index);
    FFilling = false;
    // Makes the new zone current; the model's CurrentTimeZoneChanged then redraws the page through
    // ShowTimeZone.
    FModel->SetCurrentTimeZone(rcsTimeZoneFrame, Zone);
}

void TRDBTimeZoneFrame::TimeZoneRemoved(TRDBChangeSource Source, TkelTimeZone* Zone)
{
    if (Source == rcsTimeZoneFrame)
        return;
    const int index = cmbTimeZone->findText(Name(Zone));
    if (index >= 0)
        cmbTimeZone->removeItem(index);
}

void TRDBTimeZoneFrame::CurrentTimeZoneChanged(TRDBChangeSource, TkelTimeZone*)
{
    ShowTimeZone();
}

void TRDBTimeZoneFrame::GMTDiffChanged(TRDBChangeSource Source, int64_t Diff)
{
    // The frame's own source means the field already shows what the user typed; rewriting it would
    // replace that text with the hours form.
    if (Source != rcsTimeZoneFrame)
        ShowGMTDiff(Diff);
}

void TRDBTimeZoneFrame::DSTPeriodAdded(TRDBChangeSource, TkelDSTPeriod* Period)
{
    // Appends the row and selects it, which fills the period editors through PeriodSelected.
    SelectRow(AddRow(Period));
}

void TRDBTimeZoneFrame::DSTPeriodRemoved(TRDBChangeSource, TkelDSTPeriod* Period)
{
    QTreeWidgetItem* row = RowOf(Period);
    if (!row)
        return;
    const int index = cxlvDSTPeriods->indexOfTopLevelItem(row);
    delete row;
    // Selects the row above the removed one, or the new first row when the first was removed.
    // Example: removing row 2 selects row 1. In an emptied table, topLevelItem gives null and
    // nothing is selected.
    SelectRow(cxlvDSTPeriods->topLevelItem(index > 0 ? index - 1 : 0));
    UpdateDSTEditors();
}

// The model tells of these before it stores the value; the period itself is
// the model's to change (it keeps the zone's periods in order), so the row
// shows the value that is coming.
void TRDBTimeZoneFrame::DSTLowerBoundChanged(TRDBChangeSource, TkelDSTPeriod* Period, int64_t Repr)
{
    if (QTreeWidgetItem* row = RowOf(Period)) {
        TShown values = Shown(Period);
        values.Lower = Repr;
        ShowRow(row, values);
    }
}

void TRDBTimeZoneFrame::DSTUpperBoundChanged(TRDBChangeSource, TkelDSTPeriod* Period, int64_t Repr)
{
    if (QTreeWidgetItem* row = RowOf(Period)) {
        TShown values = Shown(Period);
        values.Upper = Repr;
        ShowRow(row, values);
    }
}

void TRDBTimeZoneFrame::DSTDiffChanged(TRDBChangeSource, TkelDSTPeriod* Period, int64_t Diff)
{
    if (QTreeWidgetItem* row = RowOf(Period)) {
        TShown values = Shown(Period);
        values.Diff = Diff;
        ShowRow(row, values);
    }
}

// ---------------------------------------------------------------- add zone

TAddTimeZoneForm::TAddTimeZoneForm(QWidget* Parent)
    : QDialog(Parent),
      ledTimeZoneIdentification(Named(new QLineEdit(this), "ledTimeZoneIdentification")),
      btnAdd(Named(new QPushButton(Q(Tr("&Add")), this), "btnAdd")),
      btnCanel(Named(new QPushButton(Q(Tr("&Cancel")), this), "btnCanel"))
{
    setObjectName("AddTimeZoneForm");
    setWindowTitle(Q(Tr("Add Timezone")));
    btnAdd->setDefault(true);
    auto* fields = new QFormLayout();
    fields->addRow(Q(Tr("Timezone identification:")), ledTimeZoneIdentification);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btnAdd, btnCanel}));
    gui::GuardedConnect(ledTimeZoneIdentification, &QLineEdit::textChanged, this,
                        [this](const QString& Text) { btnAdd->setEnabled(!Text.isEmpty()); });
    gui::GuardedConnect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    gui::GuardedConnect(btnCanel, &QPushButton::clicked, this, [this] { reject(); });
}

void TAddTimeZoneForm::Prepare(TkelNameOrderedSet* Set)
{
    Zones = Set;
    // Clears any zone left from an earlier run, so that NewZone is set only by an accepted Add.
    NewZone = nullptr;
}

void TAddTimeZoneForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Reset on every showing, so a dialog run twice starts empty each time.
    ledTimeZoneIdentification->clear();
    ledTimeZoneIdentification->setFocus();
    btnAdd->setEnabled(false);
}

void TAddTimeZoneForm::btnAddClick()
{
    const std::string name = S(ledTimeZoneIdentification->text());
    // An existing name is refused with a message, and the dialog stays open.
    if (Zones && Zones->GetByName(name)) {
        GMessages->ShowMessage(100205, "TAddTimeZoneForm.btnAddClick");
        return;
    }
    // A name the region database could not read back would make the saved
    // file unreadable.
    if (!IsStorableZoneName(name)) {
        GMessages->ShowMessage(100208, "TAddTimeZoneForm.btnAddClick", {name});
        return;
    }
    // The new zone starts with a zero GMT difference. The caller takes it from NewZone after
    // accept.
    NewZone = new TkelTimeZone(name, 0);
    accept();
}

// ---------------------------------------------------------------- remove zones

TRemoveTimeZoneForm::TRemoveTimeZoneForm(QWidget* Parent)
    : QDialog(Parent),
      Chosen(rtl::New<TkelNameOrderedSet>()),
      lvTimeZones(Named(new QTreeWidget(this), "lvTimeZones")),
      btnRemove(Named(new QPushButton(Q(Tr("&Remove")), this), "btnRemove")),
      btnCanel(Named(new QPushButton(Q(Tr("&Cancel")), this), "btnCanel"))
{
    setObjectName("RemoveTimeZoneForm");
    setWindowTitle(Q(Tr("Remove Timezone")));
    btnRemove->setDefault(true);
    lvTimeZones->setColumnCount(2);
    lvTimeZones->setHeaderLabels({"", Q(Tr("Timezone Identifier"))});
    lvTimeZones->setRootIsDecorated(false);
    auto* text = Named(new QLabel(Q(Tr("Select the timezones you want to delete.")), this), "lblSelectTimeZones");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(lvTimeZones, 1);
    layout->addLayout(ButtonRow({btnRemove, btnCanel}));
    gui::GuardedConnect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    gui::GuardedConnect(btnCanel, &QPushButton::clicked, this, [this] { reject(); });
}

TRemoveTimeZoneForm::~TRemoveTimeZoneForm()
{
    rtl::Free(Chosen);
}

void TRemoveTimeZoneForm::Prepare(TkelNameOrderedSet* Set)
{
    Zones = Set;
    // Each run starts with nothing chosen, and every zone is listed unchecked.
    Chosen->RemoveAll();
    lvTimeZones->clear();
    for (int32_t i = 0; i < Set->GetSize(); ++i)
        AddCheckRow(lvTimeZones, Name(Set->GetElement(i)), false);
}

void TRemoveTimeZoneForm::btnRemoveClick()
{
    // Puts the zones of the checked rows into Chosen. With none checked, a message is shown and
    // the dialog stays open.
    CheckedEntries(lvTimeZones, Zones, Chosen);
    if (Chosen->IsEmpty()) {
        GMessages->ShowMessage(100206, "TRemoveTimeZoneForm.btnRemoveClick");
        return;
    }
    accept();
}
