/*
 * Reads the editor's settings from an ini file when constructed and writes them back when
 * destroyed: window position, view switches, font, language, log level, recent files and
 * remembered message answers. Load and Save mirror each other key by key, and lists are stored as
 * a Size key plus indexed keys. The remembered answers live in the set owned by GUserMessaging,
 * which TMessages also fills, so GUserMessaging and GMessages must exist before a TSettings. File
 * errors are reported in a dialog, and a file that could not be read is not written back.
 */
#include "EdSettings.h"

#include "ClassBuilder.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "Handles.h"
#include "IniFiles.h"
#include "MessageSeam.h"
#include "SysUtils.h"
#include "kelUserMessaging.h"

#include <array>

RTL_IMPLEMENT_CLASS(TRecentFiles, TkelList)
RTL_IMPLEMENT_CLASS(TSettings, rtl::TObject)

namespace {

// Both conversions use a level's value as the index here, so the names must stand in the order of
// the TkelLogLevel values.
constexpr std::array<const char*, 6> kLevelNames = {"llNone",          "llErrors", "llNormal",
                                                    "llInformational", "llDebug",  "llAll"};

// For example, Key("File%d", 3) gives "File3".
std::string Key(const char* Pattern, int32_t Index)
{
    return rtl::Format(Pattern, {Index});
}

}  // namespace

void TRecentFiles::Add(const std::string& FileName)
{
    TkelList::Add(rtl::New<TkelStringItem>(FileName));
}

std::vector<std::string> TRecentFiles::Names() const
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < GetSize(); ++i)
        names.push_back(rtl::As<TkelStringItem>(GetElement(i))->GetValue());
    return names;
}

std::string LogLevelToStr(TkelLogLevel Level)
{
    // A value past the end of the table is saved as "llNormal".
    return Level < kLevelNames.size() ? kLevelNames[Level] : kLevelNames[llNormal];
}

TkelLogLevel StrToLogLevel(const std::string& Name)
{
    for (size_t i = 0; i < kLevelNames.size(); ++i)
        if (Name == kLevelNames[i])
            return static_cast<TkelLogLevel>(i);
    // An unknown or mistyped name in the file falls back to llNormal.
    return llNormal;
}

namespace {
// Tells the user that the settings file failed; a failure to tell is let go
// (the settings are read at start-up and written at shut-down).
void ReportFileError(const char* Text, const std::string& FileName, const std::exception& E)
{
    try {
        // The text is translated first, then filled with the file name and the exception's
        // message.
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, rtl::Format(Tr(Text), {FileName, std::string(E.what())}));
    } catch (...) {
    }
}
}  // namespace

TSettings::TSettings(std::string IniFileName)
    : RecentFiles(rtl::New<TRecentFiles>()),
      UserMessageInfos(GUserMessaging->UserMessageInfos()),
      FIniFileName(std::move(IniFileName))
{
    try {
        Load();
    } catch (const std::exception& e) {
        // A file that cannot be read (a folder of that name, no right to
        // read it): the program runs with the defaults (Load reads the whole
        // file before it sets anything) and leaves the file as it is at the
        // end.
        FUnreadable = true;
        ReportFileError("The settings could not be read from '%s': %s", FIniFileName, e);
    } catch (...) {
        // A constructor that throws runs no destructor, so RecentFiles is freed here before the
        // exception goes on; errors derived from std::exception are caught above and do not reach
        // this handler.
        rtl::Free(RecentFiles);
        throw;
    }
}

TSettings::~TSettings()
{
    try {
        if (!FUnreadable)
            Save();
    } catch (const std::exception& e) {
        ReportFileError("The settings could not be written to '%s': %s", FIniFileName, e);
    }
    // RecentFiles is freed only after Save, which reads the recent file names.
    rtl::Free(RecentFiles);
}

void TSettings::Load()
{
    rtl::Owned<rtl::TMemIniFile> ini(rtl::New<rtl::TMemIniFile>(FIniFileName));
    Top = ini->ReadInteger("Position", "Top", -1);
    Left = ini->ReadInteger("Position", "Left", -1);
    Height = ini->ReadInteger("Position", "Height", -1);
    Width = ini->ReadInteger("Position", "Width", -1);
    Maximized = ini->ReadBool("Position", "Maximized", false);
    ShowAlfabetBar = ini->ReadBool("View", "ShowAlfabetBar", true);
    ShowTDBBar = ini->ReadBool("View", "ShowTDBBar", true);
    ShowMainBar = ini->ReadBool("View", "ShowMainBar", true);
    ShowStatusColumns = ini->ReadBool("View", "ShowStatusColumns", true);
    ImmediateEditor = ini->ReadBool("View", "ImmediateEditor", true);
    LoadFont(ini.Get(), TranslationsFont);
    Language = ini->ReadString("I18n", "Language", "en");
    Country = ini->ReadString("I18n", "Country", "US");
    LogLevel = StrToLogLevel(ini->ReadString("Tools", "LogLevel", "llNormal"));
    DatabasePassword = ini->ReadString("InterBase", "Password", "plumfrost");
    // Clears the list first so that a second Load does not append to the old entries.
    RecentFiles->RemoveAll();
    int32_t size = ini->ReadInteger("Files", "Size", 0);
    // With Size 3, the keys File0, File1 and File2 are read; a missing key still adds an empty
    // name.
    for (int32_t i = 0; i < size; ++i)
        RecentFiles->Add(ini->ReadString("Files", Key("File%d", i), ""));
    LoadUserMessages(ini.Get());
}

void TSettings::LoadUserMessages(rtl::TCustomIniFile* Ini)
{
    int32_t size = Ini->ReadInteger("UserMessages", "Size", 0);
    for (int32_t i = 0; i < size; ++i) {
        int32_t code = Ini->ReadInteger("UserMessages", Key("UserMessage%dCode", i), 0);
        bool never = Ini->ReadBool("UserMessages", Key("UserMessage%dNeverShowAgain", i), false);
        TkelButton button = StrToBtn(Ini->ReadString("UserMessages", Key("UserMessage%dButton", i), ""));
        std::string msg = Ini->ReadString("UserMessages", Key("UserMessage%dMsg", i), "");
        rtl::Owned<TkelMessage> message(GMessages->GetMessage(code, "GSettings.Load"));
        // A stored answer is applied only for a catalogue number whose stored text equals the
        // current untranslated catalogue text. An answer for a message whose wording differs, or
        // for an unknown code such as the default 0, is dropped.
        if (message->Code() == NoSuchMessageCode || msg != message->Text())
            continue;
        // Remove followed by Add replaces the default entry that TMessages registered, or adds a
        // new one for another catalogue code.
        UserMessageInfos->Remove(code);
        UserMessageInfos->Add(code, never, button);
    }
}

void TSettings::Save()
{
    rtl::Owned<rtl::TMemIniFile> ini(rtl::New<rtl::TMemIniFile>(FIniFileName));
    ini->WriteInteger("Position", "Top", Top);
    ini->WriteInteger("Position", "Left", Left);
    ini->WriteInteger("Position", "Height", Height);
    ini->WriteInteger("Position", "Width", Width);
    ini->WriteBool("Position", "Maximized", Maximized);
    ini->WriteBool("View", "ShowAlfabetBar", ShowAlfabetBar);
    ini->WriteBool("View", "ShowTDBBar", ShowTDBBar);
    ini->WriteBool("View", "ShowMainBar", ShowMainBar);
    ini->WriteBool("View", "ShowStatusColumns", ShowStatusColumns);
    ini->WriteBool("View", "ImmediateEditor", ImmediateEditor);
    SaveFont(ini.Get(), TranslationsFont);
    ini->WriteString("I18n", "Language", Language);
    ini->WriteString("I18n", "Country", Country);
    ini->WriteString("Tools", "LogLevel", LogLevelToStr(LogLevel));
    std::vector<std::string> files = RecentFiles->Names();
    ini->WriteInteger("Files", "Size", static_cast<int32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
        ini->WriteString("Files", Key("File%d", static_cast<int32_t>(i)), files[i]);
    SaveUserMessages(ini.Get());
    // Nothing reaches the disk until UpdateFile, so an exception from an earlier write leaves the
    // file untouched.
    ini->UpdateFile();
}

void TSettings::SaveUserMessages(rtl::TCustomIniFile* Ini)
{
    // The catalogue text is written beside each code so that LoadUserMessages can tell whether the
    // message still reads the same.
    Ini->WriteInteger("UserMessages", "Size", UserMessageInfos->GetSize());
    for (int32_t i = 0; i < UserMessageInfos->GetSize(); ++i) {
        auto* info = rtl::As<TkelUserMessageInfo>(UserMessageInfos->GetElement(i));
        Ini->WriteInteger("UserMessages", Key("UserMessage%dCode", i), info->Code);
        Ini->WriteString("UserMessages", Key("UserMessage%dMsg", i),
                         GMessages->CatalogueText(info->Code, "TSettings.Save"));
        Ini->WriteBool("UserMessages", Key("UserMessage%dNeverShowAgain", i), info->NeverShowAgain);
        Ini->WriteString("UserMessages", Key("UserMessage%dButton", i), BtnToStr(info->Button));
    }
}

void TSettings::LoadFont(rtl::TCustomIniFile* Ini, TTranslationsFont& Font)
{
    // Each key defaults to the font's current value, so a missing key keeps what TranslationsFont
    // already held.
    Font.Name = Ini->ReadString("TranslationsFont", "Name", Font.Name);
    Font.CharSet = static_cast<uint8_t>(Ini->ReadInteger("TranslationsFont", "CharSet", Font.CharSet));
    Font.Color = Ini->ReadInteger("TranslationsFont", "Color", Font.Color);
    Font.Size = Ini->ReadInteger("TranslationsFont", "Size", Font.Size);
    // Only the low four bits of Style are kept; for example, a stored 0x13 is read as 0x03.
    Font.Style = static_cast<uint8_t>(Ini->ReadInteger("TranslationsFont", "Style", Font.Style) & 0x0F);
}

void TSettings::SaveFont(rtl::TCustomIniFile* Ini, const TTranslationsFont& Font)
{
    Ini->WriteString("TranslationsFont", "Name", Font.Name);
    Ini->WriteInteger("TranslationsFont", "CharSet", Font.CharSet);
    Ini->WriteInteger("TranslationsFont", "Color", Font.Color);
    Ini->WriteInteger("TranslationsFont", "Size", Font.Size);
    Ini->WriteInteger("TranslationsFont", "Style", Font.Style);
}
