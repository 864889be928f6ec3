/*
 * Tests TPreferences, the model behind the preferences page, against a fresh TSettings written to
 * a temporary p.ini. Init copies the settings into the page. Edits change only the page and turn
 * ApplyEnabled on, and Store writes them back and turns it off again. A remembered-answer row is
 * checked while its message is still shown; such rows are fixed, and only suppressed ones can be
 * ticked to show again.
 */
#include "EdPreferences.h"

#include "EditorTestSupport.h"
#include "kelUserMessages.h"

namespace {

class PreferencesTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since the settings file lives in its Temp folder.
        CatalogueFixture::SetUp();
        GSettings = rtl::New<TSettings>(Temp / "p.ini");
    }
    TkelUserMessageInfo* Info(int32_t Code) { return GSettings->UserMessageInfos->GetByCode(Code); }
};

TEST_F(PreferencesTest, InitShowsTheSettings)
{
    GSettings->LogLevel = llAll;
    GSettings->Language = "nl";
    GSettings->Country = "NL";
    Info(100109)->NeverShowAgain = true;
    TPreferences preferences(*GSettings);
    preferences.Init();
    // llAll is shown under the Debug caption, which is why Store later turns it into llDebug.
    EXPECT_STREQ(LogLevelEntries()[preferences.LogLevelIndex()].Caption, "Debug");
    EXPECT_STREQ(LanguageEntries()[preferences.LanguageIndex()].Caption, "Dutch");
    ASSERT_EQ(preferences.Rows().size(), 5u);
    // Rows follow the remembered-answer set, so row 1 is 100109. It is unchecked because it was
    // set never to show again, and for that reason it is not fixed either.
    EXPECT_EQ(preferences.Rows()[1].Caption, "Are you sure you want to delete the selected translations?");
    EXPECT_FALSE(preferences.Rows()[1].Checked);
    EXPECT_FALSE(preferences.Rows()[1].Fixed);
    EXPECT_TRUE(preferences.Rows()[0].Checked && preferences.Rows()[0].Fixed);
    // Nothing has been edited since Init.
    EXPECT_FALSE(preferences.ApplyEnabled());

    preferences.Store();  // a stored llAll comes back as llDebug
    EXPECT_EQ(GSettings->LogLevel, llDebug);
}

TEST_F(PreferencesTest, OnlySuppressedMessagesCanBeTurnedOnAgain)
{
    Info(100109)->NeverShowAgain = true;
    TPreferences preferences(*GSettings);
    preferences.Init();
    preferences.ToggleRow(0);  // shown: fixed
    EXPECT_FALSE(preferences.ApplyEnabled());
    // Ticking the suppressed row 100109 to show it again is a real edit and enables Apply.
    preferences.ToggleRow(1);
    EXPECT_TRUE(preferences.ApplyEnabled());
    preferences.Store();
    EXPECT_FALSE(Info(100109)->NeverShowAgain);
    // The fixed row 100004 keeps its state.
    EXPECT_FALSE(Info(100004)->NeverShowAgain);
    EXPECT_FALSE(preferences.ApplyEnabled());
}

TEST_F(PreferencesTest, ChangingTheLanguageWarnsAndFollowsNeverShowAgain)
{
    TPreferences preferences(*GSettings);
    preferences.Init();
    Dialogs.Expect(100004, mbtnOK, true);  // the user ticks "never show again"
    // Entry 0 is the one Store turns into nl / NL, and the change shows the restart warning 100004
    // at once.
    preferences.ChangeLanguage(0);
    EXPECT_TRUE(Dialogs.Requests().at(0).NeverShowAgain);
    EXPECT_FALSE(preferences.Rows()[0].Checked);  // the row of 100004, at once
    EXPECT_TRUE(preferences.ApplyEnabled());
    preferences.Store();
    EXPECT_EQ(GSettings->Language, "nl");
    EXPECT_EQ(GSettings->Country, "NL");
    // The tick made in the dialog reaches the settings only through Store.
    EXPECT_TRUE(Info(100004)->NeverShowAgain);
}

TEST_F(PreferencesTest, CancelAfterApplyKeepsWhatApplyStored)
{
    TPreferences preferences(*GSettings);
    preferences.Init();
    preferences.SetLogLevelIndex(0);
    EXPECT_TRUE(preferences.ApplyEnabled());
    preferences.Store();  // Apply
    preferences.SetLogLevelIndex(4);  // then Cancel: not stored
    // Only the first Store reached the settings, and index 0 gave llNone.
    EXPECT_EQ(GSettings->LogLevel, llNone);
}

TEST_F(PreferencesTest, NoRememberedAnswersGiveAnEmptyPage)
{
    GSettings->UserMessageInfos->RemoveAll();
    TPreferences preferences(*GSettings);
    preferences.Init();
    EXPECT_TRUE(preferences.Rows().empty());
}

}  // namespace
