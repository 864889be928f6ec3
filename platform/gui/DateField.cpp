/*
 * Reads dates typed as free text and implements the date field widget built on that reading.
 * ReadTypedDate first tries the display format through the locale, then a lenient reader that
 * splits the text into ASCII digit groups plus a trailing AM/PM marker and maps them onto the day,
 * month and year order that DateFormatParts takes from the format. The widget keeps its value in
 * FValue together with FShown, the text rendered for it; while the edit still shows FShown the
 * value is given back as stored, otherwise Take reads the text again. The event filter runs Finish
 * on Enter and on focus loss, and DateTime throws through Refuse when the text is no date in
 * range. The calendar pop-up is made on first use and writes a chosen day back through Show.
 */
#include "DateField.h"

#include "ClassBuilder.h"
#include "SlotGuard.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QStringList>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

RTL_IMPLEMENT_CLASS(gui::EDateFieldError, rtl::Exception)

namespace gui {

namespace {

// The field's line edit, which has the keyboard focus for the field. It
// remembers the key it passed on: that key goes up to the field next, which
// must not hand it back to the edit as a key sent to the field itself.
class TDateLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // The key press that the edit left to its parents; the field takes it.
    QKeyEvent* PassedOn = nullptr;

protected:
    // PassedOn is reset first so a pointer left from an earlier key never matches; it is set only
    // when QLineEdit left the event unaccepted, which is when Qt hands it on to the field.
    void keyPressEvent(QKeyEvent* Event) override
    {
        PassedOn = nullptr;
        QLineEdit::keyPressEvent(Event);
        if (!Event->isAccepted())
            PassedOn = Event;
    }
};

// A clerk's date is a few dozen characters at most.
constexpr int MaxTypedLength = 64;

// The default range, so the range check and the calendar have bounds when SetDateRange is never
// called.
const QDate DefaultMin(1900, 1, 1);
const QDate DefaultMax(9999, 12, 31);

bool IsSeparator(QChar C)
{
    // Colons and commas count too, so "15-03-1980, 14:30" splits into the digit groups 15, 03,
    // 1980, 14 and 30.
    return C == u'-' || C == u'/' || C == u'.' || C == u':' || C == u',' || C.isSpace();
}

// The part of a text without dots and spaces, lower-cased: "p.m." -> "pm".
QString Marker(const QString& Text)
{
    QString result;
    for (QChar c : Text)
        if (c != u'.' && !c.isSpace())
            result += c.toLower();
    return result;
}

// Hours, minutes, seconds and milliseconds from the digit groups after the
// date; nullopt when they make no time.
std::optional<QTime> TypedTime(const QStringList& Groups, qsizetype First, const QString& AmPm, const QLocale& Locale)
{
    std::vector<int> parts;  // hour, minute, second, millisecond
    const qsizetype count = Groups.size() - First;
    // One group of four or six digits is read in pairs: "1430" gives 14 and 30, "143005" gives 14,
    // 30 and 5.
    if (count == 1 && (Groups[First].size() == 4 || Groups[First].size() == 6)) {
        const QString& g = Groups[First];
        for (qsizetype i = 0; i < g.size(); i += 2)
            parts.push_back(g.mid(i, 2).toInt());
    } else if (count > 4) {
        return std::nullopt;
    } else {
        for (qsizetype i = First; i < Groups.size(); ++i) {
            const QString& g = Groups[i];
            const qsizetype index = i - First;
            // Hour, minute and second take one or two digits each; a wider group is refused, not
            // cut short.
            if (index < 3 && g.size() > 2)
                return std::nullopt;
            if (index == 3) {
                // Milliseconds are the digits of a fraction: ".5" is 500.
                if (g.size() > 3)
                    return std::nullopt;
                // Padding then taking three digits reads the group as a fraction: "5" becomes 500,
                // "05" becomes 50, "123" stays 123.
                parts.push_back((g + QStringLiteral("00")).left(3).toInt());
            } else {
                parts.push_back(g.toInt());
            }
        }
    }
    // Missing parts become zero: a lone "14" is 14:00:00.000.
    parts.resize(4, 0);
    int hour = parts[0];
    if (!AmPm.isEmpty()) {
        const QString am = Marker(Locale.amText()), pm = Marker(Locale.pmText());
        // Both the English letters and the locale's own markers are accepted, each compared after
        // Marker has stripped dots and spaces.
        const bool isAm = AmPm == u"am" || AmPm == u"a" || (!am.isEmpty() && AmPm == am);
        const bool isPm = AmPm == u"pm" || AmPm == u"p" || (!pm.isEmpty() && AmPm == pm);
        if ((!isAm && !isPm) || hour < 1 || hour > 12)
            return std::nullopt;
        // 12 am becomes 0, 12 pm stays 12, 3 pm becomes 15, 3 am stays 3.
        hour = isPm ? (hour % 12) + 12 : hour % 12;
    }
    const QTime time(hour, parts[1], parts[2], parts[3]);
    // Catches values such as minute 60 or hour 25, which QTime does not take.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// The lenient reading: digit groups in the format's order of day, month and
// year, or eight digits in that order; then the time.
std::optional<QDateTime> LenientDate(const QString& Text, const TDateFormatParts& Parts, const QLocale& Locale,
                                     Qt::TimeSpec Spec)
{
    // Order must name all three of d, M and y; a format missing one of them cannot be read
    // leniently.
    if (Parts.Order.size() != 3)
        return std::nullopt;
    QStringList groups;
    QString letters;
    QString current;
    bool afterLetters = false;
    for (QChar c : Text) {
        // Only ASCII 0 to 9 form groups; another script's digit is no letter and no separator, so
        // it refuses the text below.
        if (c.isDigit() && c.unicode() < 128) {
            // Once a letter has appeared a later digit refuses the text, so the marker can only
            // come last.
            if (afterLetters)
                return std::nullopt;  // AM/PM comes last
            current += c;
            continue;
        }
        if (!current.isEmpty()) {
            groups << current;
            current.clear();
        }
        if (c.isLetter() || c == u'.') {
            if (c.isLetter())
                afterLetters = true;
            if (afterLetters)
                letters += c;
            continue;
        }
        if (!IsSeparator(c))
            return std::nullopt;
    }
    if (!current.isEmpty())
        groups << current;
    const QString amPm = Marker(letters);
    // Text without any digits, or with a marker in a format without hours, is no date.
    if (groups.isEmpty() || (!amPm.isEmpty() && !Parts.HasTime))
        return std::nullopt;

    int day = 0, month = 0, year = 0;
    qsizetype next = 0;
    // Order holds only d, M and y, so any letter other than d and M here is the year.
    const auto take = [&](QChar Which, const QString& Digits) {
        const int value = Digits.toInt();
        if (Which == u'd')
            day = value;
        else if (Which == u'M')
            month = value;
        else
            year = value;
    };
    // Eight digits are cut at widths 2, 2 and 4 in format order: in dMy "15031980" gives day 15,
    // month 3, year 1980; in yMd "19800315" gives the same date.
    if (groups[0].size() == 8) {
        qsizetype at = 0;
        for (QChar which : Parts.Order) {
            const qsizetype width = which == u'y' ? 4 : 2;
            take(which, groups[0].mid(at, width));
            at += width;
        }
        next = 1;
    } else if (groups.size() >= 3) {
        for (qsizetype i = 0; i < 3; ++i) {
            const QChar which = Parts.Order[i];
            const qsizetype size = groups[i].size();
            // The year needs exactly four digits and day and month one or two, so "15-3-1980" is
            // read but "15-3-80" is not; two-digit years come only through the strict format.
            if (which == u'y' ? size != 4 : (size < 1 || size > 2))
                return std::nullopt;
            take(which, groups[i]);
        }
        next = 3;
    } else {
        return std::nullopt;
    }
    // An impossible date such as 31-02-2020 is refused rather than rolled over into March.
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    QTime time(0, 0);
    // Groups left after the date, or a marker, are a time: a date-only format refuses them, and a
    // marker with no digits after the date is refused too.
    if (next < groups.size() || !amPm.isEmpty()) {
        if (!Parts.HasTime || next == groups.size())
            return std::nullopt;
        const std::optional<QTime> typed = TypedTime(groups, next, amPm, Locale);
        if (!typed)
            return std::nullopt;
        time = *typed;
    }
    return QDateTime(QDate(year, month, day), time, Spec);
}

}  // namespace

const TDateFieldTexts& DutchDateFieldTexts()
{
    // Built once on first call; the returned reference stays valid for the rest of the program.
    static const TDateFieldTexts texts{
        QStringLiteral("\"%1\" is geen geldige datum. Typ bijvoorbeeld %2."),
        QStringLiteral("\"%1\" is geen geldige datum en tijd. Typ bijvoorbeeld %2."),
        QStringLiteral("\"%1\" ligt niet tussen %2 en %3."),
    };
    return texts;
}

const TDateFieldTexts& EnglishDateFieldTexts()
{
    static const TDateFieldTexts texts{
        QStringLiteral("\"%1\" is not a valid date. Type for example %2."),
        QStringLiteral("\"%1\" is not a valid date and time. Type for example %2."),
        QStringLiteral("\"%1\" is not between %2 and %3."),
    };
    return texts;
}

QString DateFieldRefusal(const QString& Text, const QString& Typed, const QString& Second, const QString& Third)
{
    // One pass: a "%2" that the clerk typed stays as typed.
    QString refusal = Third.isNull() ? Text.arg(Typed, Second) : Text.arg(Typed, Second, Third);
    // An example ending in a dot, such as a locale's "P.M.", followed by the sentence's full stop
    // gives "..", and one dot is dropped; a real ellipsis is kept.
    if (refusal.endsWith(QLatin1String("..")) && !refusal.endsWith(QLatin1String("...")))
        refusal.chop(1);
    return refusal;
}

TDateFormatParts DateFormatParts(const QString& Format)
{
    TDateFormatParts parts;
    bool quoted = false;
    for (qsizetype i = 0; i < Format.size();) {
        const QChar c = Format[i];
        // A quote toggles literal text, whose letters count for nothing; a doubled quote toggles
        // twice and changes nothing.
        if (c == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        // Runs of one letter are handled as one token, so "dddd" is seen once, with its length.
        qsizetype run = 1;
        while (i + run < Format.size() && Format[i + run] == c)
            ++run;
        if (!quoted) {
            // Three or four d's are the day's name, not its number.
            const bool number = c == u'M' || c == u'y' || (c == u'd' && run <= 2);
            // Only the first occurrence is recorded: "dd-MM-yyyy" gives "dMy", "MM/dd/yyyy HH:mm"
            // gives "Mdy", and "dddd d MMMM yyyy" also gives "dMy" because M runs of any length
            // count.
            if (number && !parts.Order.contains(c))
                parts.Order += c;
            // Only H and h make a time, so a format with minutes but no hours is read as date
            // only.
            if (c == u'H' || c == u'h')
                parts.HasTime = true;
            if (c == u'A' || c == u'a')
                parts.TwelveHour = true;
        }
        i += run;
    }
    return parts;
}

TTypedDateResult ReadTypedDate(const QString& Text, const QString& Format, const QLocale& Locale, const QDate& Min,
                               const QDate& Max, Qt::TimeSpec Spec, QDateTime& Value)
{
    // Trimming keeps surrounding spaces from spoiling both the strict parse and the lenient one.
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return TTypedDateResult::Empty;
    const TDateFormatParts parts = DateFormatParts(Format);
    std::optional<QDateTime> read;
    // The display format itself first: month names, two-digit years, AM/PM.
    if (parts.HasTime) {
        // The parsed date and time are rewrapped so the result carries Spec rather than whatever
        // spec the locale parse produced.
        const QDateTime strict = Locale.toDateTime(text, Format);
        if (strict.isValid())
            read = QDateTime(strict.date(), strict.time(), Spec);
    } else {
        const QDate strict = Locale.toDate(text, Format);
        if (strict.isValid())
            read = QDateTime(strict, QTime(0, 0), Spec);
    }
    if (!read)
        read = LenientDate(text, parts, Locale, Spec);
    if (!read)
        return TTypedDateResult::NoDate;
    // Only the date is checked, so any time on the day of Max passes.
    if (read->date() < Min || read->date() > Max)
        return TTypedDateResult::OutOfRange;
    // Value is left untouched for every other result, including Empty; callers that want an empty
    // value must pass a null one.
    Value = *read;
    return TTypedDateResult::Valid;
}

// ---------------------------------------------------------------- the field

TDateField::TDateField(QWidget* Parent)
    : QWidget(Parent),
      FEdit(new TDateLineEdit(this)),
      FButton(new QToolButton(this)),
      FFormat(QStringLiteral("dd-MM-yyyy")),
      FParts(DateFormatParts(FFormat)),
      FMin(DefaultMin),
      FMax(DefaultMax),
      FTexts(DutchDateFieldTexts())
{
    setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    FEdit->setMaxLength(MaxTypedLength);
    // The filter lets the field see Enter, F4, Alt+Down and focus loss on its edit.
    FEdit->installEventFilter(this);
    FButton->setArrowType(Qt::DownArrow);
    // Clicking the button then does not take focus from the edit, so opening the calendar does not
    // finish the edit.
    FButton->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(FEdit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    GuardedConnect(FButton, &QToolButton::clicked, this, [this] { ShowCalendar(); });
    // Typing clears the red mark at once; the text is only judged again on leaving or Enter.
    GuardedConnect(FEdit, &QLineEdit::textEdited, this, [this] { MarkInvalid(false); });
}

QDate TDateField::Date()
{
    const QDateTime value = DateTime();
    return value.isValid() ? value.date() : QDate();
}

QDateTime TDateField::DateTime()
{
    bool changed = false;
    // Refuse throws, so FValue is returned only after an empty or valid read has been stored by
    // Take.
    const TTypedDateResult result = Take(changed);
    if (result == TTypedDateResult::NoDate || result == TTypedDateResult::OutOfRange)
        Refuse(result);
    return FValue;
}

bool TDateField::IsEmpty() const
{
    return FEdit->text().trimmed().isEmpty();
}

void TDateField::SetDate(const QDate& Value)
{
    Show(Value.isValid() ? QDateTime(Value, QTime(0, 0), FSpec) : QDateTime());
}

void TDateField::SetDateTime(const QDateTime& Value)
{
    Show(Value.isValid() ? Value : QDateTime());
}

void TDateField::Clear()
{
    Show(QDateTime());
}

void TDateField::SetDisplayFormat(const QString& Format)
{
    // Only a text still showing the rendered value is re-rendered; a text the clerk typed stays as
    // typed.
    const bool showing = FEdit->text() == FShown;
    FFormat = Format;
    FParts = DateFormatParts(Format);
    FShown = Render(FValue);
    if (showing)
        FEdit->setText(FShown);
    // Taking the current text as finished keeps a later focus loss without typing from sending
    // EditingFinished.
    FFinished = FEdit->text();
    updateGeometry();
}

void TDateField::SetDateRange(const QDate& Min, const QDate& Max)
{
    FMin = Min;
    FMax = Max;
}

QString TDateField::Text() const
{
    return FEdit->text();
}

bool TDateField::CalendarShown() const
{
    return FPopup && FPopup->isVisible();
}

void TDateField::ShowCalendar()
{
    // The pop-up is a child of this field and is kept after hiding, so later openings reuse it.
    if (!FPopup) {
        FPopup = new QFrame(this, Qt::Popup);
        FPopup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(FPopup);
        layout->setContentsMargins(1, 1, 1, 1);
        FCalendar = new QCalendarWidget(FPopup);
        FCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(FCalendar);
        // Both signals arrive for one choice; CalendarChosen ignores the one that comes after the
        // pop-up has hidden.
        GuardedConnect(FCalendar, &QCalendarWidget::clicked, this, [this](QDate Day) { CalendarChosen(Day); });
        GuardedConnect(FCalendar, &QCalendarWidget::activated, this, [this](QDate Day) { CalendarChosen(Day); });
    }
    FCalendar->setLocale(locale());
    FCalendar->setFirstDayOfWeek(locale().firstDayOfWeek());
    FCalendar->setDateRange(FMin, FMax);
    const std::optional<QDateTime> start = CalendarStart();
    // The start day is clamped into the range: with Max at 31-12-2020, today opens on 31-12-2020.
    const QDate day = std::clamp(start ? start->date() : QDate::currentDate(), FMin, FMax);
    FCalendar->setSelectedDate(day);
    FCalendar->setCurrentPage(day.year(), day.month());

    FPopup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        // When the pop-up does not fit below the field it is placed above it.
        if (at.y() + FPopup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - FPopup->height());
        // The max keeps the clamp bounds ordered when the pop-up is wider than the screen; then it
        // starts at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - FPopup->width())));
        at.setY(std::max(at.y(), area.top()));
    }
    FPopup->move(at);
    FPopup->show();
    // The event filter ignores focus loss with PopupFocusReason, so moving focus into the calendar
    // does not finish the edit.
    FCalendar->setFocus(Qt::PopupFocusReason);
}

QSize TDateField::sizeHint() const
{
    // Room for the longest text the format shows: a two-digit day, September,
    // a Thursday, an afternoon.
    const QString sample = Render(QDateTime(QDate(2000, 9, 28), QTime(23, 58, 58, 888), FSpec));
    const QFontMetrics metrics(FEdit->font());
    const QSize edit = FEdit->sizeHint();
    // Two zero widths and 12 pixels are added on top of the sample's width.
    const int text = metrics.horizontalAdvance(sample) + metrics.horizontalAdvance(QLatin1Char('0')) * 2 + 12;
    return {text + FButton->sizeHint().width(), std::max(edit.height(), FButton->sizeHint().height())};
}

QSize TDateField::minimumSizeHint() const
{
    // Layouts may not squeeze the field below the width of its longest possible text.
    return sizeHint();
}

bool TDateField::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FEdit) {
        if (Event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(Event);
            // Alt+Down or F4 opens the calendar and is consumed, so the edit never sees it.
            if ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) || key->key() == Qt::Key_F4) {
                Guarded([this] { ShowCalendar(); })();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                FFinished.clear();  // Enter always ends an edit
                // Enter is not consumed: after Finish the base filter returns false, so the edit
                // still gets the key and can pass it on.
                Guarded([this] { Finish(); })();
            }
        } else if (Event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) {
            Guarded([this] { Finish(); })();
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TDateField::keyPressEvent(QKeyEvent* Event)
{
    // Keys sent to the field itself go to its edit, once: what the edit
    // passes on (Enter for the dialog's default button) reaches this field's
    // parents through the edit, so this field lets it by. A key typed into
    // the edit and passed on from there is let by too: handed back to the
    // edit, it would end the edit a second time (and refuse a wrong date
    // twice).
    auto* edit = static_cast<TDateLineEdit*>(FEdit);
    const bool fromEdit = edit->PassedOn == Event;
    edit->PassedOn = nullptr;
    if (FForwarding || fromEdit) {
        QWidget::keyPressEvent(Event);
        return;
    }
    FForwarding = true;
    // A copy that the edit passes on comes back here while FForwarding is set and takes the first
    // branch instead of being sent to the edit again.
    QCoreApplication::sendEvent(FEdit, Event);
    FForwarding = false;
    Event->accept();
}

void TDateField::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::LocaleChange) {
        // As in SetDisplayFormat, a text the clerk typed is kept, and only the rendered one is
        // redone in the new locale.
        const bool showing = FEdit->text() == FShown;
        FShown = Render(FValue);
        if (showing)
            FEdit->setText(FShown);
        updateGeometry();
    } else if (Event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QWidget::changeEvent(Event);
}

TTypedDateResult TDateField::Take(bool& Changed)
{
    Changed = false;
    const QString text = FEdit->text();
    // An untouched text returns the stored value without reading it again, so milliseconds the
    // format hides are kept.
    if (text == FShown)
        return FValue.isValid() ? TTypedDateResult::Valid : TTypedDateResult::Empty;
    QDateTime value;
    // value starts null, so an Empty result leaves the field's value null.
    const TTypedDateResult result = ReadTypedDate(text, FFormat, locale(), FMin, FMax, FSpec, value);
    if (result == TTypedDateResult::NoDate || result == TTypedDateResult::OutOfRange)
        return result;
    Changed = value != FValue || value.isValid() != FValue.isValid();
    FValue = value;
    FShown = Render(value);
    // Setting the text only when it differs leaves the clerk's cursor alone when the typed text is
    // already in display form.
    if (FEdit->text() != FShown)
        FEdit->setText(FShown);
    MarkInvalid(false);
    return result;
}

void TDateField::Finish()
{
    bool changed = false;
    const TTypedDateResult result = Take(changed);
    // Leaving or Enter only marks a bad text in red; unlike DateTime it throws nothing.
    MarkInvalid(result == TTypedDateResult::NoDate || result == TTypedDateResult::OutOfRange);
    // Edited comes before EditingFinished, so a handler of the second already sees the new value.
    if (changed)
        Q_EMIT Edited();
    // Like a line edit: leaving the field again without typing ends nothing.
    if (FEdit->text() == FFinished)
        return;
    FFinished = FEdit->text();
    Q_EMIT EditingFinished();
}

void TDateField::Show(const QDateTime& Value)
{
    FValue = Value;
    FShown = Render(Value);
    FEdit->setText(FShown);
    // Marking the set text as finished keeps a focus loss without typing from sending
    // EditingFinished for a value the program set.
    FFinished = FShown;
    MarkInvalid(false);
}

void TDateField::MarkInvalid(bool Invalid)
{
    // Returning early keeps an unchanged state from resetting the edit's palette.
    if (Invalid == FInvalid)
        return;
    FInvalid = Invalid;
    // The field's own palette is the base, so clearing the mark gives the edit the field's colours
    // back.
    QPalette colours = palette();
    if (Invalid)
        colours.setColor(QPalette::Text, Qt::red);
    FEdit->setPalette(colours);
}

QString TDateField::Render(const QDateTime& Value) const
{
    if (!Value.isValid())
        return {};
    // A date-only format is rendered from the date alone.
    return FParts.HasTime ? locale().toString(Value, FFormat) : locale().toString(Value.date(), FFormat);
}

void TDateField::Refuse(TTypedDateResult Result)
{
    MarkInvalid(true);
    // The whole text is selected so the clerk can type over it after the message.
    FEdit->selectAll();
    const QString typed = FEdit->text().trimmed();
    QString text;
    if (Result == TTypedDateResult::OutOfRange) {
        text = DateFieldRefusal(FTexts.OutOfRange, typed, Render(QDateTime(FMin, QTime(0, 0), FSpec)),
                                Render(QDateTime(FMax, QTime(0, 0), FSpec)));
    } else {
        // The example is a fixed day in the display format: "15-03-1980" for dd-MM-yyyy,
        // "15-03-1980 14:30" for dd-MM-yyyy HH:mm.
        const QString example = Render(QDateTime(QDate(1980, 3, 15), QTime(14, 30), FSpec));
        text = DateFieldRefusal(FParts.HasTime ? FTexts.NoDateTime : FTexts.NoDate, typed, example);
    }
    throw EDateFieldError(text.toStdString());
}

std::optional<QDateTime> TDateField::CalendarStart() const
{
    const QString text = FEdit->text();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QDateTime typed;
    // Only a changed text is read again; a text that reads as no valid date falls back to the
    // field's value.
    if (text != FShown &&
        ReadTypedDate(text, FFormat, locale(), FMin, FMax, FSpec, typed) == TTypedDateResult::Valid)
        return typed;
    if (FValue.isValid())
        return FValue;
    return std::nullopt;
}

void TDateField::CalendarChosen(const QDate& Day)
{
    // Guards against the second of the clicked and activated signals for one choice, which arrives
    // after the pop-up has hidden.
    if (!CalendarShown())
        return;
    FPopup->hide();
    QTime time(0, 0);
    // A date-and-time field keeps the time of the typed or current value; a date field gets
    // midnight.
    if (FParts.HasTime)
        if (const std::optional<QDateTime> start = CalendarStart())
            time = start->time();
    const QDateTime value(Day, time, FSpec);
    const bool changed = value != FValue || !FValue.isValid();
    Show(value);
    FFinished.clear();
    FEdit->setFocus(Qt::PopupFocusReason);
    if (changed)
        Q_EMIT Edited();
    Q_EMIT EditingFinished();
    // The text is recorded after the signals, so a focus loss right afterwards sends no second
    // EditingFinished.
    FFinished = FEdit->text();
}

}  // namespace gui
