// The editor's user settings for one run: window placement, bar visibility,
// grid options, the translations font, the user-interface region, the log
// level, the recent files and the remembered answers of user messages. Read
// from the INI file at creation, written back at destruction (shut-down).
//
// The file's layout, in write order:
//   [Position]          Top, Left, Height, Width, Maximized
//   [View]              ShowAlfabetBar, ShowTDBBar, ShowMainBar, ShowStatusColumns, ImmediateEditor
//   [TranslationsFont]  Name, CharSet, Color, Size, Style
//   [I18n]              Language, Country
//   [Tools]             LogLevel ("llNone" .. "llAll")
//   [InterBase]         Password (read only, never written: the administrator
//                       password for a database server; the embedded engine
//                       checks none)
//   [Files]             Size, File0 .. File<Size-1>
//   [UserMessages]      Size, then per entry UserMessage<i>Code, ...Msg, ...NeverShowAgain, ...Button
// Booleans are written 1 and 0. Keys of earlier runs that are no longer
// written stay in the file and are not read (Size bounds the reading).
#pragma once

#include "Object.h"
#include "kelList.h"
#include "kelLog.h"

#include <cstdint>
#include <string>
#include <vector>

class TkelUserMessageInfoSet;

namespace rtl {
class TCustomIniFile;
}

// A font as the settings keep it: the colour is a platform colour value (red
// in the lowest byte; negative values are system colours), the style has bit
// 0 bold, 1 italic, 2 underline, 3 strike-out.
struct TTranslationsFont {
    std::string Name = "Tahoma";
    uint8_t CharSet = 1;  // the default character set
    int32_t Color = 0;    // black
    int32_t Size = 8;     // points
    uint8_t Style = 0;
    friend bool operator==(const TTranslationsFont&, const TTranslationsFont&) = default;
};

// The recent files, most recent first: a list of string items.
class TRecentFiles : public TkelList {
    RTL_DECLARE_CLASS(TRecentFiles)
public:
    using TkelList::Add;
    // Appends a new string item holding FileName.
    void Add(const std::string& FileName);
    std::vector<std::string> Names() const;
};

// The name of a log level ("llNone" .. "llAll") and back (exact; any other
// text gives llNormal).
std::string LogLevelToStr(TkelLogLevel Level);
TkelLogLevel StrToLogLevel(const std::string& Name);

class TSettings : public rtl::TObject {
    RTL_DECLARE_CLASS(TSettings)
public:
    // Defaults, then Load from IniFileName. Requires GUserMessaging and
    // GMessages. A file that cannot be read is reported to the user as an
    // error message and the defaults stay; it is then not written at the end.
    explicit TSettings(std::string IniFileName);
    // Writes the file (Save) unless it could not be read; a failed write is
    // reported to the user as an error message, never raised.
    ~TSettings() override;

    void Load();
    // Writes the file through a temporary file renamed over it; raises
    // EFCreateError (or another file error) when that fails.
    void Save();
    static void LoadFont(rtl::TCustomIniFile* Ini, TTranslationsFont& Font);
    static void SaveFont(rtl::TCustomIniFile* Ini, const TTranslationsFont& Font);

    const std::string& IniFileName() const { return FIniFileName; }

    int32_t Top = -1;
    int32_t Left = -1;
    int32_t Width = -1;
    int32_t Height = -1;
    bool Maximized = false;
    bool ShowAlfabetBar = true;
    bool ShowTDBBar = true;
    bool ShowMainBar = true;
    bool ShowStatusColumns = true;
    bool ImmediateEditor = true;
    TTranslationsFont TranslationsFont;
    std::string Language = "en";
    std::string Country = "US";
    TRecentFiles* RecentFiles;            // owned
    TkelUserMessageInfoSet* UserMessageInfos;  // GUserMessaging's, not owned
    TkelLogLevel LogLevel = llNormal;
    std::string DatabasePassword = "plumfrost";

private:
    void LoadUserMessages(rtl::TCustomIniFile* Ini);
    void SaveUserMessages(rtl::TCustomIniFile* Ini);

    std::string FIniFileName;
    bool FUnreadable = false;
};
