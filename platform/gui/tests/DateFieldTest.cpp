// The kit's date field as a clerk uses it: typed into key by key, over a
// selected date, cleared, an impossible date refused, the calendar.
#include "DateField.h"
#include "MessageSeam.h"
#include "SlotGuard.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

using gui::TDateField;
using gui::TTypedDateResult;

// What a clerk types, read by the field's format.
TEST(DateField, TypedTextsAreReadInTheFormatsOrder)
{
    // The Dutch locale supplies month names, so "15 maart 1980" reads under a MMMM format.
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    // The accepted range: "31-12-1899", one day before min, is a real date and so gives
    // OutOfRange, not NoDate.
    const QDate min(1900, 1, 1), max(9999, 12, 31);
    struct Case {
        const char* Format;
        const char* Text;
        TTypedDateResult Result;
        QDateTime Value;
    };
    // Expected values carry UTC because ReadTypedDate is given Qt::UTC below.
    const QDateTime march15(QDate(1980, 3, 15), QTime(0, 0), Qt::UTC);
    // The cases cover the typing rules. Any of - / . or no separator is allowed, and digits are
    // taken in the format's field order, so "03151980" is 15 March under MM/dd/yyyy. A one-digit
    // month is allowed with separators, a two-digit year or trailing text is refused, and a time
    // part is optional in a format with hours. "12 am" is midnight, and "2:59:59.999" keeps its
    // milliseconds.
    const Case cases[] = {
        {"dd-MM-yyyy", "15-03-1980", TTypedDateResult::Valid, march15},
        {"dd-MM-yyyy", "15031980", TTypedDateResult::Valid, march15},
        {"dd-MM-yyyy", "15-3-1980", TTypedDateResult::Valid, march15},
        {"dd-MM-yyyy", " 15/3/1980 ", TTypedDateResult::Valid, march15},
        {"dd-MM-yyyy", "15.03.1980", TTypedDateResult::Valid, march15},
        {"dd-MM-yyyy", "", TTypedDateResult::Empty, {}},
        {"dd-MM-yyyy", "   ", TTypedDateResult::Empty, {}},
        {"dd-MM-yyyy", "31-02-2020", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "29-02-2021", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "15-03-80", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "1503198", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "15-03", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "15-03-1980-1", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "15-03-1980 14:30", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "vijftien", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "15-03-1980;", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy", "31-12-1899", TTypedDateResult::OutOfRange, {}},
        {"MM/dd/yyyy", "3/15/1980", TTypedDateResult::Valid, march15},
        {"MM/dd/yyyy", "03151980", TTypedDateResult::Valid, march15},
        {"MM/dd/yyyy", "15/3/1980", TTypedDateResult::NoDate, {}},
        {"yyyy-MM-dd", "19800315", TTypedDateResult::Valid, march15},
        {"d MMMM yyyy", "15 maart 1980", TTypedDateResult::Valid, march15},
        {"d MMMM yyyy", "15-3-1980", TTypedDateResult::Valid, march15},
        {"dd-MM-yyyy HH:mm:ss", "15-03-1980 14:30", TTypedDateResult::Valid, march15.addSecs(14 * 3600 + 1800)},
        {"dd-MM-yyyy HH:mm:ss", "15031980 143005", TTypedDateResult::Valid, march15.addSecs(14 * 3600 + 1805)},
        {"dd-MM-yyyy HH:mm:ss", "15-03-1980", TTypedDateResult::Valid, march15},
        {"dd-MM-yyyy HH:mm:ss", "15-03-1980 24:00", TTypedDateResult::NoDate, {}},
        {"dd-MM-yyyy HH:mm:ss", "15-03-1980 14:30 pm", TTypedDateResult::NoDate, {}},
        {"MM/dd/yyyy h:mm:ss AP", "03/15/1980 2:30:00 PM", TTypedDateResult::Valid, march15.addSecs(14 * 3600 + 1800)},
        {"MM/dd/yyyy h:mm:ss AP", "3/15/1980 12 am", TTypedDateResult::Valid, march15},
        {"MM/dd/yyyy h:mm:ss AP", "3/15/1980 2:59:59.999", TTypedDateResult::Valid,
         march15.addMSecs(2 * 3600000 + 59 * 60000 + 59999)},
        {"MM/dd/yyyy h:mm:ss AP", "3/15/1980 pm 2", TTypedDateResult::NoDate, {}},
    };
    // Each case is read on its own. The value is compared only for a Valid result, and every
    // failure message names the format and text.
    for (const Case& c : cases) {
        QDateTime value;
        const TTypedDateResult result = gui::ReadTypedDate(QString::fromUtf8(c.Text), QString::fromUtf8(c.Format),
                                                           dutch, min, max, Qt::UTC, value);
        EXPECT_EQ(result, c.Result) << c.Format << " / " << c.Text;
        if (result == TTypedDateResult::Valid) {
            EXPECT_EQ(value, c.Value) << c.Format << " / " << c.Text << ": " << value.toString().toStdString();
        }
    }
}

// Types Text into the field as a clerk does, key by key, and leaves it.
void Type(TDateField& Field, const QString& Text)
{
    // keyClicks sends each character as its own key press to the field widget rather than to its
    // inner edit, so the field's passing of keys to the edit is exercised too.
    QTest::keyClicks(&Field, Text);
}

TEST(DateField, AClerkTypesADateWithAndWithoutSeparators)
{
    // Each typing, with or without separators, ends as 15-03-1980 after Return, and each Return
    // gives exactly one Edited.
    for (const char* typed : {"15-03-1980", "15031980", "15-3-1980"}) {
        TDateField field;
        ASSERT_TRUE(field.IsEmpty());
        EXPECT_EQ(field.Date(), QDate());
        int edited = 0;
        QObject::connect(&field, &TDateField::Edited, [&] { ++edited; });
        Type(field, QString::fromUtf8(typed));
        // Before Return the text is exactly as typed; the rewrite to the format checked below
        // comes with Return.
        EXPECT_EQ(field.Text(), QString::fromUtf8(typed)) << "every key reached the field";
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_EQ(edited, 1) << typed;
        EXPECT_EQ(field.Text(), QStringLiteral("15-03-1980")) << typed;
        EXPECT_EQ(field.Date(), QDate(1980, 3, 15)) << typed;
    }
}

TEST(DateField, TypingOverASelectedDateGivesTheTypedDate)
{
    TDateField field;
    field.SetDate(QDate(1980, 3, 15));
    EXPECT_EQ(field.Text(), QStringLiteral("15-03-1980"));
    // Focus plus Ctrl+A selects the shown date, so the typed keys replace it instead of appending
    // to it.
    field.LineEdit()->setFocus();
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    Type(field, QStringLiteral("20-04-1985"));
    // Reading Date() takes the typed text without any Return.
    EXPECT_EQ(field.Date(), QDate(1985, 4, 20));
    EXPECT_EQ(field.Text(), QStringLiteral("20-04-1985"));
}

TEST(DateField, AClearedFieldIsNoDate)
{
    TDateField field;
    field.SetDate(QDate(1980, 3, 15));
    int edited = 0;
    QObject::connect(&field, &TDateField::Edited, [&] { ++edited; });
    // Ctrl+A and Backspace empty the text. Return then commits an empty field: one Edited and no
    // date.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(field.IsEmpty());
    EXPECT_EQ(field.Date(), QDate());
    EXPECT_FALSE(field.DateTime().isValid());
}

// An impossible date is never another date: reading it raises the Dutch
// refusal, which a guarded Ok button hands to the message seam; leaving the
// field or Enter changes nothing.
TEST(DateField, AnImpossibleDateIsRefusedAloud)
{
    // Collects each text the seam would show, so the test sees whether and what the refusal
    // reports.
    std::vector<std::string> shown;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    TDateField field;
    field.SetDate(QDate(1980, 3, 15));
    int edited = 0;
    QObject::connect(&field, &TDateField::Edited, [&] { ++edited; });
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    Type(field, QStringLiteral("31-02-2020"));
    // Return over an impossible date neither edits nor reports: Edited stays 0, the text stays,
    // and nothing is shown.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(edited, 0);
    EXPECT_EQ(field.Text(), QStringLiteral("31-02-2020"));
    EXPECT_TRUE(shown.empty());

    QPushButton ok;
    QDate stored(2000, 1, 1);
    // Date() raises inside the slot, and Guarded catches it and reports it through the seam. So
    // the click shows one refusal and stored keeps its old value.
    gui::GuardedConnect(&ok, &QPushButton::clicked, &ok, [&] { stored = field.Date(); });
    ok.click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "\"31-02-2020\" is geen geldige datum. Typ bijvoorbeeld 15-03-1980.");
    EXPECT_EQ(stored, QDate(2000, 1, 1));
    // After the refusal the whole bad text is selected, ready to be typed over.
    EXPECT_EQ(field.LineEdit()->selectedText(), QStringLiteral("31-02-2020"));

    // With the narrowed range, 16-03-1980 is a real date but lies before 2000, so Date() raises
    // the range refusal. It is caught here directly because no guard stands in between, and the
    // bounds appear in the field's format.
    field.SetDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    field.LineEdit()->selectAll();
    Type(field, QStringLiteral("16-03-1980"));
    try {
        field.Date();
        ADD_FAILURE() << "a date outside the range was taken";
    } catch (const gui::EDateFieldError& E) {
        EXPECT_EQ(E.Message(), "\"16-03-1980\" ligt niet tussen 01-01-2000 en 31-12-2099.");
    }
}

TEST(DateField, TheCalendarOpensOnTheFieldsDateOrTodayInDutch)
{
    TDateField field;
    field.show();
    // With an empty field the calendar opens on today, with Dutch month names and Monday as the
    // first day.
    field.ShowCalendar();
    ASSERT_NE(field.Calendar(), nullptr);
    EXPECT_TRUE(field.CalendarShown());
    EXPECT_EQ(field.Calendar()->selectedDate(), QDate::currentDate());
    EXPECT_EQ(field.Calendar()->monthShown(), QDate::currentDate().month());
    EXPECT_EQ(field.Calendar()->locale().language(), QLocale::Dutch);
    EXPECT_EQ(field.Calendar()->locale().monthName(3), QStringLiteral("maart"));
    EXPECT_EQ(field.Calendar()->firstDayOfWeek(), Qt::Monday);

    // A day chosen there is the field's date.
    int edited = 0;
    QObject::connect(&field, &TDateField::Edited, [&] { ++edited; });
    // Emitting activated stands for the clerk picking a day: the popup closes, Edited fires once
    // and the text takes the field's format.
    Q_EMIT field.Calendar()->activated(QDate(1980, 3, 15));
    EXPECT_FALSE(field.CalendarShown());
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(field.Text(), QStringLiteral("15-03-1980"));

    // It opens on the date typed, else on the field's date.
    field.LineEdit()->selectAll();
    // Day comes first, so 1-7-2024 is 1 July, and clicking the button opens the calendar on that
    // day.
    Type(field, QStringLiteral("1-7-2024"));
    field.CalendarButton()->click();
    EXPECT_EQ(field.Calendar()->selectedDate(), QDate(2024, 7, 1));
    EXPECT_EQ(field.Calendar()->yearShown(), 2024);
    // Escape closes the calendar before the next typing.
    QTest::keyClick(field.Calendar(), Qt::Key_Escape);
    field.LineEdit()->selectAll();
    // An impossible typed date raises nothing here. The calendar falls back to the field's last
    // date, the day picked above.
    Type(field, QStringLiteral("31-02-2020"));
    field.ShowCalendar();
    EXPECT_EQ(field.Calendar()->selectedDate(), QDate(1980, 3, 15));
}

// A clerk empties the field: the old date is gone, and the calendar opens on
// today, also in a date-and-time field, whose chosen day then starts at 00:00.
TEST(DateField, AfterAClearedDateTheCalendarOpensOnToday)
{
    for (const char* format : {"dd-MM-yyyy", "dd-MM-yyyy HH:mm"}) {
        TDateField field;
        field.SetDisplayFormat(QString::fromUtf8(format));
        // 14:30 is set so the test can see that a day picked after clearing starts at 00:00, not
        // at the old time.
        field.SetDateTime(QDateTime(QDate(1980, 3, 15), QTime(14, 30)));
        field.show();
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_Backspace);
        field.CalendarButton()->click();
        ASSERT_TRUE(field.CalendarShown()) << format;
        EXPECT_EQ(field.Calendar()->selectedDate(), QDate::currentDate()) << format;
        EXPECT_EQ(field.Calendar()->monthShown(), QDate::currentDate().month()) << format;
        Q_EMIT field.Calendar()->activated(QDate(2001, 2, 3));
        EXPECT_EQ(field.DateTime(), QDateTime(QDate(2001, 2, 3), QTime(0, 0))) << format;
    }
}

// The field speaks its user's language: a program in English gives its texts
// and locale, and the refusal and the calendar follow them. A refusal ends
// with one full stop, also after an example that ends with one ("P.M.").
TEST(DateField, TheRefusalAndTheCalendarFollowTheUsersLanguage)
{
    std::vector<std::string> shown;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    // %1 is the typed text, %2 the example or the lower bound, and %3 the upper bound. The three
    // texts are the date refusal, the date-and-time refusal and the range refusal.
    const gui::TDateFieldTexts english{QStringLiteral("\"%1\" is not a valid date. Type for example %2."),
                                       QStringLiteral("\"%1\" is not a valid date and time. Type for example %2."),
                                       QStringLiteral("\"%1\" is not between %2 and %3.")};
    struct Case {
        QLocale Locale;
        const gui::TDateFieldTexts* Texts;  // nullptr: the field's own
        const char* Refusal;
        const char* March;
        Qt::DayOfWeek FirstDay;
    } const cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), &english,
         "\"02/30/2024 2:00:00 AM\" is not a valid date and time. Type for example 03/15/1980 2:30:00 PM.", "March",
         Qt::Sunday},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), nullptr,
         "\"02/30/2024 2:00:00 AM\" is geen geldige datum en tijd. Typ bijvoorbeeld 03/15/1980 2:30:00 P.M.",
         "maart", Qt::Monday},
    };
    for (const Case& c : cases) {
        shown.clear();
        TDateField field;
        // The locale set on the field drives the calendar's month names and first day of the week,
        // and the AM/PM wording in the example.
        field.setLocale(c.Locale);
        if (c.Texts)
            field.SetTexts(*c.Texts);
        // In this format the example, 15 March 1980 14:30, reads 03/15/1980 2:30:00 PM. The typed
        // text names 30 February, which no year has.
        field.SetDisplayFormat(QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
        field.show();
        QPushButton ok;
        // DateTime() raises inside the guarded slot, so the refusal reaches shown as exactly one
        // message.
        gui::GuardedConnect(&ok, &QPushButton::clicked, &ok, [&] { field.DateTime(); });
        Type(field, QStringLiteral("02/30/2024 2:00:00 AM"));
        ok.click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.Refusal);
        field.ShowCalendar();
        EXPECT_EQ(field.Calendar()->locale().monthName(3), QString::fromUtf8(c.March));
        EXPECT_EQ(field.Calendar()->firstDayOfWeek(), c.FirstDay);
    }
}

// The date-and-time field (a format with hours) shares the typing rules; a
// value set by the program comes back exactly while the text is untouched.
TEST(DateField, TheDateAndTimeFieldTakesATypedTime)
{
    TDateField field;
    // Both dates used below fall on European daylight-saving changes, where a local hour is
    // missing or doubled; UTC keeps them plain.
    field.SetTimeSpec(Qt::UTC);
    field.SetDisplayFormat(QStringLiteral("dd-MM-yyyy HH:mm"));
    const QDateTime exact(QDate(2024, 10, 27), QTime(2, 59, 59, 999), Qt::UTC);
    field.SetDateTime(exact);
    // The format has no seconds, so 02:59:59.999 shows as 02:59, yet the full value comes back.
    EXPECT_EQ(field.Text(), QStringLiteral("27-10-2024 02:59"));
    EXPECT_EQ(field.DateTime(), exact);
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    // Digits without separators fill day, month, year, hour and minute in format order, giving 31
    // March 2024 02:00. Reading then rewrites the text in the format.
    Type(field, QStringLiteral("31032024 0200"));
    EXPECT_EQ(field.DateTime(), QDateTime(QDate(2024, 3, 31), QTime(2, 0), Qt::UTC));
    EXPECT_EQ(field.Text(), QStringLiteral("31-03-2024 02:00"));
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    // Hour 26 does not exist, so reading raises EDateFieldError.
    Type(field, QStringLiteral("31-03-2024 26:00"));
    EXPECT_THROW(field.DateTime(), gui::EDateFieldError);
}

// Keys sent to the field reach its edit once, and Enter goes on to the
// field's parents (a dialog's default button) once.
TEST(DateField, EnterReachesTheParentOnce)
{
    // Counts the Return presses that reach it. The field is its child, so Enter, once the field is
    // done with it, arrives here.
    class TCounting : public QWidget {
    public:
        int Enters = 0;

    protected:
        void keyPressEvent(QKeyEvent* Event) override
        {
            if (Event->key() == Qt::Key_Return)
                ++Enters;
        }
    } parent;
    auto* field = new TDateField(&parent);
    Type(*field, QStringLiteral("1-1-2000"));
    QTest::keyClick(field, Qt::Key_Return);
    // Return both committed the text, rewritten as 01-01-2000, and reached the parent exactly
    // once.
    EXPECT_EQ(parent.Enters, 1);
    EXPECT_EQ(field->Text(), QStringLiteral("01-01-2000"));
}

}  // namespace
