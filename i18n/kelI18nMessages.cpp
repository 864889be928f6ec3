/*
 * Turns a numbered message code into a ready message object for the internationalisation library.
 * A constant table, kept in ascending code order and checked at compile time, holds each code's
 * kind, caption and text template. GetMessage finds the entry by binary search and fills the
 * template's placeholders with the caller's arguments, except for three codes whose text is used
 * as it stands. It then hands the text to a factory that picks the message class from the kind. An
 * unknown code yields a separate error message rather than failing.
 */
#include "kelI18nMessages.h"

#include "kelMessage.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace {

// Picks the class NewMessage builds: Error, Warning, Information and Debug map to TkelERMessage,
// TkelWAMessage, TkelIFMessage and TkelDGMessage in that order.
enum class Kind { Error, Warning, Information, Debug };

// One table row: code is the key FindEntry searches on, kind chooses the message class, caption
// becomes the message caption and text is the template whose placeholders GetMessage fills from
// Args in order.
struct MessageEntry {
    int32_t code;
    Kind kind;
    const char* caption;
    const char* text;
};

// Captions shared by groups of entries, so every message of one group carries the same caption
// text.
constexpr const char* kTranslateError = "kelTranslate error";
constexpr const char* kTranslate = "kelTranslate";
constexpr const char* kTranslaten = "kelTranslaten";
constexpr const char* kDBError = "I18n database error";
constexpr const char* kDBWarning = "I18n database warning";
constexpr const char* kRegionError = "Region database error";
constexpr const char* kRegionWarning = "Region database warning";
constexpr const char* kTranslationError = "Translation database error";
constexpr const char* kTranslationWarning = "Translation database warning";

// In ascending code order. The warnings 999913, 999914, 999924, 999935 to
// 999937 and 999942 name input that a reader passes over or reads in place of
// something read before; they never make a read fail.
constexpr MessageEntry kMessages[] = {
    {999901, Kind::Error, kTranslateError,
     "Error translating sentence: No region selected to translate sentence into."},
    {999902, Kind::Error, kTranslateError, "Error translating sentence: No translation database loaded."},
    {999903, Kind::Error, kTranslateError, "Cannot load region: No region database loaded."},
    {999904, Kind::Error, kTranslateError, "Cannot load region: No such region %s in region database."},
    {999907, Kind::Information, kTranslate,
     "Translations will %sbe marked with the number of the containing translation database."},
    {999908, Kind::Error, kTranslateError,
     "Cannot add translation database: Translation database %s already loaded."},
    {999909, Kind::Error, kTranslateError, "Cannot remove translation database: Translation database %s not loaded."},
    {999910, Kind::Error, kDBError, "%s(%d): Unknown escape sequence %s."},
    {999911, Kind::Error, kDBError, "%s(%d): Number too large, truncated. Maximum value %d."},
    {999912, Kind::Error, kDBError, "%s(%d): String not terminated."},
    {999913, Kind::Warning, kDBWarning, "%s(%d): The text from here on is not read."},
    {999914, Kind::Warning, kDBWarning, "%s(%d): A UTF-8 byte-order mark opens the file; it is skipped."},
    {999920, Kind::Error, kDBError, "%s(%d): %s expected."},
    {999921, Kind::Error, kDBError, "%s(%d): Language code must be two characters."},
    {999922, Kind::Error, kDBError, "%s(%d): Country code must be two characters."},
    {999923, Kind::Error, kDBError, "%s(%d): Unsupported compression type."},
    {999924, Kind::Warning, kDBWarning, "%s(%d): Region %s is listed twice; the second is not read."},
    {999930, Kind::Error, kRegionError, "%s(%d): Region database version %s not supported."},
    {999931, Kind::Error, kRegionError, "%s(%d): Duplicate timezone %s in header part."},
    {999932, Kind::Error, kRegionError, "%s(%d): Time zone %s not found in header part."},
    {999933, Kind::Error, kRegionError, "%s(%d): Region %s not found in header part."},
    {999934, Kind::Error, kRegionError, "%s(%d): Malformed region or timezone ideintifier."},
    {999935, Kind::Warning, kRegionWarning,
     "%s(%d): Daylight-saving period (%d,%d) of time zone %s has the bounds of an earlier period and is not read."},
    {999936, Kind::Warning, kRegionWarning,
     "%s(%d): %s of [%s] was given before, on line %d; the value read last counts."},
    {999937, Kind::Warning, kRegionWarning,
     "%s(%d): Section [%s] was given before, on line %d; the values read last count."},
    {999939, Kind::Information, "Region database loaded",
     "Region database %s, version %s, successfully loaded: %d regions (%s), %d time zones (%s)."},
    {999940, Kind::Error, kTranslationError, "%s(%d): Translation database version %s not supported."},
    {999941, Kind::Error, kTranslationError, "%s(%d): Incorrect number of translations in data part."},
    {999942, Kind::Warning, kTranslationWarning,
     "%s(%d): Sentence '%s' repeats the base text of an earlier sentence and is not read."},
    {999949, Kind::Information, "Translation database loaded",
     "Translation database %s, version %s, successfully loaded: %d regions (%s), base region %s, %d translations."},
    {999950, Kind::Debug, kTranslate, "Selected region %s is base region for translation database %s."},
    {999951, Kind::Debug, kTranslate, "Falling back to region %s."},
    {999957, Kind::Warning, kTranslate, "Component not assgined."},
    {999958, Kind::Warning, kTranslate, "No functionality to translate component %s class %s."},
    {999959, Kind::Warning, kTranslate, "%s region %s not supported by translation database %s."},
    {999960, Kind::Debug, kTranslate, "Sentence not translated: No such sentence '%s' in translation database."},
    {999961, Kind::Debug, kTranslate, "Sentence not translated: Region %s not supported."},
    {999962, Kind::Debug, kTranslate,
     "Sentence not translated: No translation in region %s for sentence '%s' in translation database."},
    {999963, Kind::Debug, kTranslate,
     "Sentence not translated: Translation status in region %s for sentence '%s' not '%s'."},
    {999969, Kind::Debug, kTranslate,
     "Sentence translated: Located translation '%s' in region %s for sentence '%s'."},
    {999970, Kind::Debug, kTranslate,
     "Sentence not translated: No such sentence '%s' in any of the translation databases supporting region %s."},
    {999971, Kind::Debug, kTranslate,
     "Sentence not translated: Region %s not supported by any of the translation databases."},
    {999972, Kind::Debug, kTranslate, "No translation in region %s for sentence '%s' in translation database %s."},
    {999973, Kind::Debug, kTranslate,
     "Translation status in region %s for sentence '%s' not '%s' in translation database %s"},
    {999974, Kind::Debug, kTranslate,
     "Sentence not translated: None of the translation databases contains a translation in region %s for sentence "
     "'%s'."},
    {999975, Kind::Debug, kTranslate,
     "Sentence not translated: None of the translation databases contains a translation in region %s for sentence "
     "'%s' with status '%s'."},
    {999978, Kind::Debug, kTranslate,
     "Sentence translated: Located translation '%s' in region %s for sentence '%s' in translation database %s."},
    {999979, Kind::Information, kTranslate, "%s region %s supported by translation database %s."},
    {999980, Kind::Information, kTranslaten, "Selected region %s."},
    {999981, Kind::Information, kTranslaten, "Fallback region %s."},
    {999982, Kind::Information, kTranslate, "Component string translation %s."},
    {999983, Kind::Information, kTranslate, "Only translate sentences with status '%s'."},
    {999984, Kind::Information, kTranslate, "Unfound sentences will %sbe marked."},
    {999985, Kind::Information, kTranslate, "Untranslated sentences will %sbe marked."},
    {999986, Kind::Information, kTranslate, "Fallback translations will %sbe marked."},
    {999987, Kind::Information, kTranslate, "Ampersand (&) will %sbe ignored."},
    {999988, Kind::Information, kTranslate, "Suffix '%s' added to list of suffixes to ignore."},
    {999989, Kind::Error, kTranslateError,
     "Cannot add ignore suffix: List of suffixes to ignore already contains '%s'."},
    {999990, Kind::Error, kTranslateError,
     "Cannot remove ignore suffix: List of suffixes to ignore does not contain '%s'."},
};

// Fails the build if an entry is inserted out of order; FindEntry's lower_bound relies on
// ascending codes and would otherwise miss codes without any error. Equal neighbouring codes still
// pass the check, and lower_bound then finds the first of them.
static_assert(std::is_sorted(std::begin(kMessages), std::end(kMessages),
                             [](const MessageEntry& a, const MessageEntry& b) { return a.code < b.code; }));

// lower_bound returns the first entry whose code is not less than Code, so an absent code lands on
// its successor or on the end. For example, 999905 lands on 999907, whose code differs, and
// nullptr comes back.
const MessageEntry* FindEntry(int32_t Code)
{
    const MessageEntry* entry = std::lower_bound(std::begin(kMessages), std::end(kMessages), Code,
                                                 [](const MessageEntry& e, int32_t code) { return e.code < code; });
    if (entry == std::end(kMessages) || entry->code != Code)
        return nullptr;
    return entry;
}

// These texts are taken as they stand.
bool IsUnformatted(int32_t Code)
{
    // The three codes whose template skips rtl::Format in GetMessage; any Args passed with them
    // are ignored.
    return Code == 999901 || Code == 999902 || Code == 999903;
}

// Origin and Text are moved into the new object; the caption arrives as a string built from the
// table's pointer.
TkelMessage* NewMessage(Kind kind, std::string Origin, int32_t Code, std::string Text, std::string Caption)
{
    switch (kind) {
    case Kind::Error:
        return rtl::New<TkelERMessage>(std::move(Origin), Code, std::move(Text), std::move(Caption));
    case Kind::Warning:
        return rtl::New<TkelWAMessage>(std::move(Origin), Code, std::move(Text), std::move(Caption));
    case Kind::Information:
        return rtl::New<TkelIFMessage>(std::move(Origin), Code, std::move(Text), std::move(Caption));
    case Kind::Debug:
        return rtl::New<TkelDGMessage>(std::move(Origin), Code, std::move(Text), std::move(Caption));
    }
    // Reached only for a kind outside the four enumerators; every table entry uses one of the
    // four.
    return nullptr;
}

}  // namespace

namespace kelI18nMessages {

TkelMessage* GetMessage(int32_t Code, const std::string& Caller, TkelMessageArgs Args)
{
    // A Caller of "LoadRegion" gives the origin "LoadRegion()"; the same origin text also names
    // the caller inside the not-found message.
    std::string origin = Caller + "()";
    const MessageEntry* entry = FindEntry(Code);
    // An unknown code does not throw: it yields error 999998 with origin "GetMessage()" and
    // caption "No such message", whose text carries the code and the caller's origin.
    if (!entry)
        return rtl::New<TkelERMessage>("GetMessage()", 999998,
                                       rtl::Format("Message %.6d not found, not able to service caller %s.",
                                                   {Code, origin}),
                                       "No such message");
    // Args go to rtl::Format as a span in their given order, so their count and types must match
    // the template's placeholders.
    std::string text = IsUnformatted(Code)
                           ? std::string(entry->text)
                           : rtl::Format(entry->text, std::span<const rtl::FormatArg>(Args.begin(), Args.size()));
    // Kind and caption come from the table entry, so the class and caption are fixed per code.
    return NewMessage(entry->kind, std::move(origin), Code, std::move(text), entry->caption);
}

}  // namespace kelI18nMessages
