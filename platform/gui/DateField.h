// The date field of the kit: a line edit that takes a date as a clerk types
// it, with a button that opens a calendar.
//
// What is typed is free text, read when the value is asked for (or when the
// clerk leaves the field or presses Enter): "15-03-1980", "15031980" and
// "15-3-1980" are the same date in a dd-MM-yyyy field. The parts come in the
// order of the display format (day, month, year for a Dutch field, month
// first for MM/dd/yyyy); the year has four digits; the separators are any of
// "-", "/", "." and spaces; eight digits without separators are the date in
// that order. A text in the display format itself (month names, a two-digit
// year, AM/PM) is read as that format says. With a time in the format the
// field is a date-and-time field: the time follows the date (hours, minutes,
// seconds, milliseconds; "HHmm" or "HHmmss" without separators; "am"/"pm"
// where the format is a 12-hour one) and is midnight when left out.
//
// An empty field is no date. A text that is no date, an impossible date
// ("31-02-2020") or one outside the field's range is never turned into
// another date: asking for the value raises EDateFieldError with a message
// that repeats what was typed, so a form that reads the field on Ok says so
// (through the slot guard and the message seam) and writes nothing. Leaving
// the field with such a text only marks it in red.
//
// The field speaks its user's language: the refusals are the field's texts
// (SetTexts) and the calendar's month and day names and first day of the
// week are those of the field's locale (setLocale). Both are Dutch unless the
// user sets others, as the payroll forms are.
//
// The calendar opens on the typed date, else the field's date while its text
// is untouched or no date, else (an emptied field) today. Its inner line
// edit, button and calendar carry no object name: the translator walks the
// field itself only (a date is no text).
#pragma once

#include "Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace gui {

// A date field's value asked for while the field holds a text that is no
// date (or none in its range); the message is the field's refusal.
RTL_DECLARE_EXCEPTION(EDateFieldError, rtl::Exception)

// The refusals of a date field, in its user's language. %1 is the text typed;
// in NoDate and NoDateTime %2 is an example in the display format, in
// OutOfRange %2 and %3 are the first and the last date the field takes.
struct TDateFieldTexts {
    QString NoDate;
    QString NoDateTime;
    QString OutOfRange;
};
// The Dutch refusals of the payroll forms ("... is geen geldige datum. Typ
// bijvoorbeeld 15-03-1980.").
const TDateFieldTexts& DutchDateFieldTexts();
// The same refusals in English, for a program whose texts are English and go
// through its translator (Verbatix): the translations of these texts are the
// Dutch ones above.
const TDateFieldTexts& EnglishDateFieldTexts();
// The same texts with the example or the last date filled in: a sentence
// ends with one full stop, also where the last value ends with one ("P.M.").
QString DateFieldRefusal(const QString& Text, const QString& Typed, const QString& Second,
                         const QString& Third = QString());

// How a display format is read: the order of day, month and year ("dMy",
// "Mdy", "yMd", ...) and whether it holds a time.
struct TDateFormatParts {
    QString Order;
    bool HasTime = false;
    bool TwelveHour = false;
};
TDateFormatParts DateFormatParts(const QString& Format);

enum class TTypedDateResult { Empty, Valid, NoDate, OutOfRange };

// Reads Text as typed into a field with Format (see above), in Locale, with
// the date range [Min, Max]. Value is set when the result is Valid; the time
// part is 00:00 for a format without time, and Value carries Spec.
TTypedDateResult ReadTypedDate(const QString& Text, const QString& Format, const QLocale& Locale, const QDate& Min,
                               const QDate& Max, Qt::TimeSpec Spec, QDateTime& Value);

class TDateField : public QWidget {
    Q_OBJECT
public:
    explicit TDateField(QWidget* Parent = nullptr);

    // The date: null when the field is empty. Reads what was typed (and shows
    // it in the display format); raises EDateFieldError, with the text
    // selected and marked, when the text is no date in the field's range.
    QDate Date();
    // The same with the time of a date-and-time field.
    QDateTime DateTime();
    // True when the text is empty (the value is no date); what is typed is
    // not read.
    bool IsEmpty() const;
    // Shows Value (an invalid date or a null date-time: empty). A value set
    // here is given back exactly while the text is not changed (the display
    // format may show less of it, such as milliseconds).
    void SetDate(const QDate& Value);
    void SetDateTime(const QDateTime& Value);
    void Clear();

    // "dd-MM-yyyy" by default; a format with hours makes a date-and-time field.
    QString DisplayFormat() const { return FFormat; }
    void SetDisplayFormat(const QString& Format);
    // The dates the field takes; 1-1-1900 to 31-12-9999 by default.
    void SetDateRange(const QDate& Min, const QDate& Max);
    QDate MinimumDate() const { return FMin; }
    QDate MaximumDate() const { return FMax; }
    // The time spec of the values a date-and-time field gives (local time by
    // default).
    void SetTimeSpec(Qt::TimeSpec Spec) { FSpec = Spec; }
    // The refusals, in the language of the field's user (Dutch by default).
    const TDateFieldTexts& Texts() const { return FTexts; }
    void SetTexts(const TDateFieldTexts& Texts) { FTexts = Texts; }

    QString Text() const;
    QLineEdit* LineEdit() const { return FEdit; }
    QToolButton* CalendarButton() const { return FButton; }
    // The calendar of the pop-up (made when it first opens; nil before).
    QCalendarWidget* Calendar() const { return FCalendar; }
    // Opens the calendar under the field (the button and Alt+Down do).
    void ShowCalendar();
    bool CalendarShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The clerk changed the value: a typed text read when leaving the field
    // or on Enter, a day chosen in the calendar. Values set by the program
    // send nothing.
    void Edited();
    // The clerk left the field, pressed Enter or chose a day in the calendar.
    void EditingFinished();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // Reads the typed text without telling anyone: an empty or valid text
    // becomes the value (shown reformatted); Changed tells whether it differs.
    TTypedDateResult Take(bool& Changed);
    void Finish();
    void Show(const QDateTime& Value);
    void MarkInvalid(bool Invalid);
    QString Render(const QDateTime& Value) const;
    [[noreturn]] void Refuse(TTypedDateResult Result);
    void CalendarChosen(const QDate& Day);
    // The date and time the calendar starts from: the typed value, else the
    // field's value while the text is not emptied; nothing for an empty text.
    std::optional<QDateTime> CalendarStart() const;

    QLineEdit* FEdit;
    QToolButton* FButton;
    QFrame* FPopup = nullptr;
    QCalendarWidget* FCalendar = nullptr;
    QString FFormat;
    TDateFormatParts FParts;
    QDate FMin, FMax;
    Qt::TimeSpec FSpec = Qt::LocalTime;
    TDateFieldTexts FTexts;
    // The value and the text it was shown as: while the text is that text,
    // the value stands as it was set.
    QDateTime FValue;
    QString FShown;
    // The text when EditingFinished was last sent (or the value was set).
    QString FFinished;
    bool FInvalid = false;
    bool FForwarding = false;
};

}  // namespace gui
