// Resource strings translated and installed, and Qt's own texts through the
// translator.
#include "DXResTransDB.h"

#include "../../i18n-comp/tests/CompTestSupport.h"
#include "ResourceStrings.h"
#include "Widgets.h"
#include "kelQtTranslator.h"
#include "kelTranslate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

class DXResTransTest : public ::testing::Test {
protected:
    // A fresh translator per test, so every count in Calls starts at zero.
    void SetUp() override
    {
        log = rtl::New<TCodeLog>();
        translator = rtl::New<TDictTranslate>(log);
    }
    // The translation functions install into process-wide resource strings, so both tables are put
    // back to their sources. The translator is freed before the log it was created with.
    void TearDown() override
    {
        // Back to English for the next test.
        for (const auto& entry : gui::BarResourceStrings())
            gui::SetResourceString(entry.Identifier, entry.Source);
        for (const auto& entry : gui::GridResourceStrings())
            gui::SetResourceString(entry.Identifier, entry.Source);
        rtl::Free(translator);
        rtl::Free(log);
    }

    TCodeLog* log = nullptr;
    TDictTranslate* translator = nullptr;
};

// The expectations assume the test translator answers T(source) for texts missing from Dict and
// counts every request in Calls.
TEST_F(DXResTransTest, EveryEntryIsTranslatedFromItsSourceAndInstalled)
{
    DXBResTrans(translator);
    for (const auto& entry : gui::BarResourceStrings())
        EXPECT_EQ(gui::ResourceString(entry.Identifier), std::string("T(") + entry.Source + ")") << entry.Identifier;
    // The source is passed exactly as it stands, leading and trailing blanks included.
    EXPECT_EQ(translator->Calls[" Toolbars "], 1);  // blanks and all
    EXPECT_EQ(translator->Calls["Cancel"], 1);     // asked once per entry
    DXQGResTrans(translator);
    // The grid tables ask for "Cancel" twice more: 1 + 2 = 3.
    EXPECT_EQ(translator->Calls["Cancel"], 3);
    EXPECT_EQ(gui::TGrid::NoDataText(), "T(<No data to display>)");  // what the grid shows
}

// The source is translated each time, never the installed text, and the last installer of an
// identifier wins.
TEST_F(DXResTransTest, ASecondCallTranslatesFromEnglishAgainAndTheLastCallWins)
{
    translator->Dict["<No data to display>"] = "<Geen gegevens>";
    translator->Dict["Can't create the registry key: \\%s"] = "Bar text";
    DXBResTrans(translator);
    translator->Dict["Can't create the registry key: \\%s"] = "Grid text";
    DXQGResTrans(translator);
    EXPECT_EQ(gui::ResourceString("scxCantCreateRegistryKey"), "Grid text");
    translator->Dict["<No data to display>"] = "<Pas de données>";
    DXQGResTrans(translator);
    EXPECT_EQ(gui::ResourceString("scxGridNoDataInfoText"), "<Pas de données>");
    // The Dutch text installed earlier was never passed back as a source.
    EXPECT_EQ(translator->Calls.count("<Geen gegevens>"), 0u);
}

// The TkelTranslate created with empty arguments installs sources unchanged; once MarkUnfound is
// set, untranslated texts come back prefixed with "# ".
TEST_F(DXResTransTest, TheBaseRegionInstallsTheSourcesAndUnfoundTextsAreMarked)
{
    TkelTranslate* real = rtl::New<TkelTranslate>(log, "", "");
    DXQGResTrans(real);
    for (const auto& entry : gui::GridResourceStrings())
        EXPECT_EQ(gui::ResourceString(entry.Identifier), entry.Source);
    real->SetMarkUnfound(true);
    DXBResTrans(real);
    EXPECT_EQ(gui::ResourceString("dxSBAR_TOOLBAREXISTS"), "# A toolbar named '%s' already exists. Type another name.");
    rtl::Free(real);
}

// Dict holds both spellings of Cancel, and the button is expected to show the one without the
// accelerator.
TEST_F(DXResTransTest, QtTextsGoThroughTheTranslatorButKeyNamesAndLayoutDoNot)
{
    translator->Dict["&Cancel"] = "&Annuleren";
    translator->Dict["Cancel"] = "Annuleren";
    TkelQtTranslator bridge(translator);
    QCoreApplication::installTranslator(&bridge);
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Annuleren");
    // Key names and the layout-direction key come back unchanged and never reach the translator;
    // other Qt texts do.
    EXPECT_EQ(QCoreApplication::translate("QShortcut", "Ctrl"), "Ctrl");
    EXPECT_EQ(QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION"), "QT_LAYOUT_DIRECTION");
    EXPECT_EQ(translator->Calls.count("Ctrl"), 0u);
    EXPECT_EQ(translator->Calls.count("QT_LAYOUT_DIRECTION"), 0u);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Select All"), "T(Select All)");
    // Qt keeps only a pointer to an installed translator, so the local bridge is removed before it
    // goes out of scope.
    QCoreApplication::removeTranslator(&bridge);
}

}  // namespace
