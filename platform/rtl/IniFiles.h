// INI files as the original platform reads and writes them.
//
// A file is lines: "[Section]" starts a section, "Key=Value" is a key of the
// section above it; other lines (blank lines, ";" comments, lines before the
// first section) are kept as they stand and never reported. Section and key
// names are compared without regard to case (AnsiSameText) and trimmed of
// blanks, as is a value (no other change: quotes stay, bytes are never
// re-encoded). A section or key that occurs twice is found at its first place.
// Writing a key replaces its line, or adds the line after the section's last
// key, or adds the section at the end of the file; every other line keeps its
// bytes, and the file keeps its line breaks (CR LF or LF).
//
//   TMemIniFile  reads the file once and keeps it in memory; UpdateFile writes
//                it (to a temporary file beside it, renamed over it).
//   TIniFile     goes to the file on every call, as the original's profile
//                routines do: it re-reads the file before each call and writes
//                it after each change, so two objects on one file agree.
//
// A missing file reads as empty. A file that exists but cannot be read raises
// EFOpenError (an update would otherwise replace it with what little is known);
// a file that cannot be written raises EFCreateError. A name or value that
// would change the file's structure (a line break anywhere, "=" in a key, "]"
// in a section name) raises EIniFileException instead of being written.
#pragma once

#include "DateUtils.h"
#include "Exceptions.h"
#include "Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

class TStrings;

RTL_DECLARE_EXCEPTION(EIniFileException, Exception)

class TCustomIniFile : public TObject {
    RTL_DECLARE_CLASS(TCustomIniFile)
public:
    explicit TCustomIniFile(std::string FileName);

    const std::string& FileName() const { return FFileName; }

    // The value of Key in Section, or Default when either is missing.
    std::string ReadString(std::string_view Section, std::string_view Key, const std::string& Default);
    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);

    // Typed values: text that does not read as the type gives Default.
    // Integers may be hexadecimal ("0x1F"); Booleans are integers, written 1 and 0.
    int32_t ReadInteger(std::string_view Section, std::string_view Key, int32_t Default);
    void WriteInteger(std::string_view Section, std::string_view Key, int32_t Value);
    bool ReadBool(std::string_view Section, std::string_view Key, bool Default);
    void WriteBool(std::string_view Section, std::string_view Key, bool Value);
    double ReadFloat(std::string_view Section, std::string_view Key, double Default);
    void WriteFloat(std::string_view Section, std::string_view Key, double Value);
    TDateTime ReadDate(std::string_view Section, std::string_view Key, TDateTime Default);
    void WriteDate(std::string_view Section, std::string_view Key, TDateTime Value);
    TDateTime ReadDateTime(std::string_view Section, std::string_view Key, TDateTime Default);
    void WriteDateTime(std::string_view Section, std::string_view Key, TDateTime Value);
    TDateTime ReadTime(std::string_view Section, std::string_view Key, TDateTime Default);
    void WriteTime(std::string_view Section, std::string_view Key, TDateTime Value);

    bool SectionExists(std::string_view Section);
    bool ValueExists(std::string_view Section, std::string_view Key);

    // Strings is cleared and filled: the keys of Section, the section names,
    // or the "Key=Value" lines of Section, in file order.
    void ReadSection(std::string_view Section, TStrings* Strings);
    void ReadSections(TStrings* Strings);
    void ReadSectionValues(std::string_view Section, TStrings* Strings);

    // Removes the section (every occurrence) with its lines, or one key.
    void EraseSection(std::string_view Section);
    void DeleteKey(std::string_view Section, std::string_view Key);

    // Writes what is held to the file (TIniFile has nothing left to write).
    virtual void UpdateFile();

    // The file's text as it would be written.
    std::string Text() const;

protected:
    // Called before every operation and after every change.
    virtual void BeforeAccess() {}
    virtual void Changed() {}

    // Replaces what is held with the file's contents (empty when it is missing).
    void LoadFromFile();
    void SaveToFile() const;

private:
    struct Section {
        std::string name;
        bool hasHeader = false;
        std::vector<std::string> lines;  // every line after the header, as read
    };

    void Parse(std::string_view text);
    Section* FindSection(std::string_view name);
    bool FindKey(std::string_view section, std::string_view key, Section*& where, size_t& line);
    void Modify(std::string_view Section, std::string_view Key, const std::string* Value);

    std::string FFileName;
    std::vector<Section> FSections;  // the first one holds the lines before any header
    std::string FLineBreak = "\n";
};

class TMemIniFile : public TCustomIniFile {
    RTL_DECLARE_CLASS(TMemIniFile)
public:
    explicit TMemIniFile(std::string FileName);
};

class TIniFile : public TCustomIniFile {
    RTL_DECLARE_CLASS(TIniFile)
public:
    explicit TIniFile(std::string FileName);
    void UpdateFile() override {}

protected:
    void BeforeAccess() override { LoadFromFile(); }
    void Changed() override { SaveToFile(); }
};

}  // namespace rtl
