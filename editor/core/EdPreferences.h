// The preferences dialog's state and rules without the dialog: the log level,
// the user-interface language and the remembered "never show again" answers.
// Changes reach the settings only on Store (OK, Apply) and take effect at the
// next start of the program.
#pragma once

#include "kelLog.h"

#include <string>
#include <vector>

class TkelUserMessageInfo;
class TSettings;

struct TLogLevelEntry {
    const char* Caption;
    TkelLogLevel Level;
};
struct TLanguageEntry {
    const char* Caption;
    const char* Language;
    const char* Country;
};
// The entries of the two drop-downs, in order (llAll is not offered).
const std::vector<TLogLevelEntry>& LogLevelEntries();
const std::vector<TLanguageEntry>& LanguageEntries();

class TPreferences {
public:
    // One row per remembered answer of the settings' set, in the set's order,
    // captioned with the untranslated catalogue text of its message.
    explicit TPreferences(TSettings& Settings);

    struct TRow {
        TkelUserMessageInfo* Info;  // the set's entry, not owned
        std::string Caption;
        bool Checked = false;  // the message is shown (or will be again)
        bool Fixed = false;    // a shown message: greyed, cannot be changed
    };

    // From the settings: the log level (llDebug and llAll both "Debug"), the
    // language (unchanged when the settings hold another one), the rows.
    void Init();
    void SetLogLevelIndex(int Index);
    // A language picked by the user: message 100004, then the row of 100004
    // follows its entry (the user may have ticked "never show again").
    void ChangeLanguage(int Index);
    // A click on a row's check box: toggles a suppressed message only.
    void ToggleRow(size_t Row);
    // OK and Apply: level, language and the never-show-again flags to the settings.
    void Store();

    int LogLevelIndex() const { return FLogLevelIndex; }
    int LanguageIndex() const { return FLanguageIndex; }
    const std::vector<TRow>& Rows() const { return FRows; }
    bool ApplyEnabled() const { return FApplyEnabled; }

private:
    void RefreshRow(TRow& Row);

    TSettings& FSettings;
    std::vector<TRow> FRows;
    int FLogLevelIndex = 2;
    int FLanguageIndex = 1;
    bool FApplyEnabled = false;
};
