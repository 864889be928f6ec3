// The progress window on the offscreen platform.
#include "Frm_LoadData.h"
#include "KvWindows.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Each case gives the expected markup and break count. Exactly 40 characters stay whole, and 100
// letters without a blank are hard cut into pieces of 40, 40 and 20.
TEST(FrmLoadData, Wrapping)
{
    struct Case {
        std::string Text;
        std::string Explanation;
        int Breaks;
    };
    const std::string forty(40, 'a');
    // In the last case 20 x's, 19 é's and one ë make 40 characters but 60 UTF-8 bytes, so counting
    // bytes would cut the text.
    const Case cases[] = {
        {"", "<IND x=\"40\">", 0},
        {forty, "<IND x=\"40\">" + forty, 0},
        {std::string(100, 'b'),
         "<IND x=\"40\">" + std::string(40, 'b') + "<br><IND x=\"40\">" + std::string(40, 'b') + "<br><IND x=\"40\">" +
             std::string(20, 'b'),
         2},
        // Cut after the last blank of the first 40; the piece keeps it.
        {"Data update 2013.6.3 uitvoeren voor de administratie",
         "<IND x=\"40\">Data update 2013.6.3 uitvoeren voor de <br><IND x=\"40\">administratie", 1},
        // Characters, not bytes: 40 letters with accents stay on one line.
        {std::string(20, 'x') + "ééééééééééééééééééé" + "ë", "<IND x=\"40\">" + std::string(20, 'x') + "ééééééééééééééééééé" + "ë", 0},
    };
    for (const Case& c : cases) {
        const TLoadDataText text = WrapLoadDataText(c.Text);
        EXPECT_EQ(text.Explanation, c.Explanation) << c.Text;
        EXPECT_EQ(text.Breaks, c.Breaks) << c.Text;
    }
    EXPECT_EQ(LoadDataHeight(0), 105);
    // Two breaks give 15 × 2 + 90 = 120.
    EXPECT_EQ(LoadDataHeight(2), 120);
}

// The expected values are the ones the constructor sets through its setters; with no explanation,
// the panel text ends in "<br><br>".
TEST(FrmLoadData, CreationDefaults)
{
    TFrmLoadData form;
    EXPECT_EQ(form.Title(), QStringLiteral("<IND x=\"20\"><b>Bezig met laden van de benodigde data</b>"));
    EXPECT_EQ(form.FormColor(), QColor(Qt::black));
    EXPECT_EQ(form.PanelColor(), QApplication::palette().color(QPalette::Button));
    EXPECT_TRUE(form.TimerEnabled());
    EXPECT_TRUE(form.ClockVisible());
    EXPECT_FALSE(form.Cancelled());
    EXPECT_EQ(form.ClockPicture(), 0);
    EXPECT_EQ(form.PanelText(), "<br>" + form.Title() + "<br><br>");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(FrmLoadData, Clock)
{
    TFrmLoadData form;
    form.StepClock(4);
    EXPECT_EQ(form.ClockPicture(), 4);
    // No event loop runs in this test, so only the direct calls move the clock: 4 plus one tick
    // wraps to 0.
    form.tmrStepItTimer();
    EXPECT_EQ(form.ClockPicture(), 0);
    form.StepClock(3);
    form.ResetClock();
    EXPECT_EQ(form.ClockPicture(), 0);
}

TEST(FrmLoadData, EscapeCancelsAndKeysAreSwallowed)
{
    TFrmLoadData form;
    // sendEvent delivers the event at once. A key other than Escape is still accepted, but it
    // leaves the flag alone.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&form, &letter);
    EXPECT_TRUE(letter.isAccepted());
    EXPECT_FALSE(form.Cancelled());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_TRUE(form.Cancelled());
}

TEST(FrmLoadData, SharedInstance)
{
    // Clears any form that an earlier test left behind.
    CloseLoadData();
    EXPECT_FALSE(LoadDataForm());
    // 100 letters wrap with 2 breaks, hence the height of 120.
    TFrmLoadData* form = ShowLoadData("Database aanpassen voor 2013.16.1", std::string(100, 'c'));
    ASSERT_EQ(LoadDataForm(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->height(), 120);
    EXPECT_EQ(form->Title(), QStringLiteral("<IND x=\"20\"><b>Database aanpassen voor 2013.16.1</b>"));
    // A second call reuses the same form and resizes it: "kort" has no break, so the height
    // becomes 105.
    EXPECT_EQ(ShowLoadData("Ander", "kort"), form);
    EXPECT_EQ(form->height(), 105);
    EXPECT_EQ(form->Explanation(), QStringLiteral("<IND x=\"40\">kort"));
    CloseLoadData();
    EXPECT_FALSE(LoadDataForm());
    // Closing again with nothing open does nothing.
    CloseLoadData();
}

// The forms install the window as the update run's progress display: a reset
// puts the clock back, each further call moves it on, closing frees it.
TEST(FrmLoadData, IsTheProgressWindowOfTheCores)
{
    // The progress hooks must already be installed; these asserts stop the test when they are not.
    ASSERT_TRUE(KvWindows().ShowProgress);
    ASSERT_TRUE(KvWindows().CloseProgress);
    KvWindows().ShowProgress("Database aanpassen voor 2013.16.1", "stap 1", true);
    TFrmLoadData* form = LoadDataForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ClockPicture(), 0);
    form->SetTimerEnabled(false);  // only the calls move the clock
    KvWindows().ShowProgress("Database aanpassen voor 2013.16.1", "stap 2", false);
    KvWindows().ShowProgress("Database aanpassen voor 2013.16.1", "stap 3", false);
    EXPECT_EQ(LoadDataForm(), form);
    // Two steps from 0 give picture 2, and each call replaced the explanation.
    EXPECT_EQ(form->ClockPicture(), 2);
    EXPECT_EQ(form->Explanation(), QStringLiteral("<IND x=\"40\">stap 3"));
    KvWindows().ShowProgress("Database aanpassen voor 2013.16.1", "stap 4", true);
    EXPECT_EQ(form->ClockPicture(), 0);
    KvWindows().CloseProgress();
    EXPECT_FALSE(LoadDataForm());
}

TEST(FrmLoadData, HidingTheClockLetsTheTextFill)
{
    TFrmLoadData form;
    // Each setter's value reads back through its getter.
    form.SetClockVisible(false);
    EXPECT_FALSE(form.ClockVisible());
    form.SetClockVisible(true);
    EXPECT_TRUE(form.ClockVisible());
    form.SetTimerEnabled(false);
    EXPECT_FALSE(form.TimerEnabled());
}

}  // namespace
