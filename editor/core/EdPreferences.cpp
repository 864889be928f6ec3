/*
 * Keeps the preferences dialog's choices as indexes into two fixed lists, plus one row per
 * remembered message answer. Init copies the settings in, the setters change indexes or rows and
 * enable Apply, and Store writes back and disables Apply again. The constructor needs GMessages
 * for the row captions.
 */
#include "EdPreferences.h"

#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdSettings.h"
#include "kelUserMessages.h"

const std::vector<TLogLevelEntry>& LogLevelEntries()
{
    static const std::vector<TLogLevelEntry> entries = {
        {"None", llNone}, {"Error", llErrors}, {"Default", llNormal}, {"Informational", llInformational},
        {"Debug", llDebug}};
    return entries;
}

const std::vector<TLanguageEntry>& LanguageEntries()
{
    static const std::vector<TLanguageEntry> entries = {{"Dutch", "nl", "NL"}, {"English", "en", "US"}};
    return entries;
}

TPreferences::TPreferences(TSettings& Settings) : FSettings(Settings)
{
    TkelUserMessageInfoSet* infos = Settings.UserMessageInfos;
    for (int32_t i = 0; i < infos->GetSize(); ++i) {
        auto* info = rtl::As<TkelUserMessageInfo>(infos->GetElement(i));
        FRows.push_back({info, GMessages->CatalogueText(info->Code, "TPreferencesForm.Init")});
    }
}

void TPreferences::RefreshRow(TRow& Row)
{
    // A shown message is fixed, so the user can only bring back suppressed messages, not suppress
    // any here.
    Row.Checked = !Row.Info->NeverShowAgain;
    Row.Fixed = Row.Checked;
}

void TPreferences::Init()
{
    // A level matching no entry leaves the index as it was, which is 2 ("Default") on first use.
    TkelLogLevel level = FSettings.LogLevel == llAll ? llDebug : FSettings.LogLevel;
    const auto& levels = LogLevelEntries();
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].Level == level)
            FLogLevelIndex = static_cast<int>(i);
    const auto& languages = LanguageEntries();
    for (size_t i = 0; i < languages.size(); ++i)
        if (FSettings.Language == languages[i].Language && FSettings.Country == languages[i].Country)
            FLanguageIndex = static_cast<int>(i);
    for (TRow& row : FRows)
        RefreshRow(row);
    FApplyEnabled = false;
}

void TPreferences::SetLogLevelIndex(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(LogLevelEntries().size()))
        return;
    FLogLevelIndex = Index;
    FApplyEnabled = true;
}

void TPreferences::ChangeLanguage(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(LanguageEntries().size()))
        return;
    FLanguageIndex = Index;
    // Showing 100004 may change its stored answer if the user ticks the check box, so only that
    // row is refreshed afterwards.
    GMessages->ShowMessage(100004, "TPreferencesForm.cbLanguagePropertiesChange");
    for (TRow& row : FRows)
        if (row.Info->Code == 100004)
            RefreshRow(row);
    FApplyEnabled = true;
}

void TPreferences::ToggleRow(size_t Row)
{
    if (Row >= FRows.size() || FRows[Row].Fixed)
        return;
    FRows[Row].Checked = !FRows[Row].Checked;
    FApplyEnabled = true;
}

void TPreferences::Store()
{
    // The indexes are in range here, since the setters reject other values and Init only takes
    // found positions.
    FSettings.LogLevel = LogLevelEntries()[FLogLevelIndex].Level;
    FSettings.Language = LanguageEntries()[FLanguageIndex].Language;
    FSettings.Country = LanguageEntries()[FLanguageIndex].Country;
    for (TRow& row : FRows)
        row.Info->NeverShowAgain = !row.Checked;
    FApplyEnabled = false;
}
