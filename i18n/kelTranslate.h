// The run-time translator: texts, and whole component trees, translated for a
// selected region over translation databases, with a fallback region.
//
// TkelTranslate works over one translation database, TkelMultiTranslate over
// several, searched in the order in which they were loaded. Both take their
// regions from one region database. Databases hold their texts in the escaped
// form (\\ \n \r \t for a backslash, line feed, carriage return and tab); the
// translator takes and answers real text and converts at the edges.
//
// A text is looked up under its key: the escaped text, without its ampersands
// when IgnoreAmpersand is on, and without the first ignored suffix it ends
// with (the suffix goes back on after translation). A text that cannot be
// translated comes back as its key with the suffix (so without the ignored
// ampersands), and the reason is logged at debug level. Marks make the
// outcome visible: "! " a translation from the fallback region, "# " a text no
// database holds, "? " a text without a usable translation, and with
// TkelMultiTranslate "[n]" the number of the database that held it.
//
// Components. Translate(Component) translates a component and everything it
// owns, depth first in owned order. A component is seen through a
// TkelComponent handle: an rtl::TComponent (data modules and other
// non-visual components) or, through a kind that an adapter library
// provides, an object of another component model (a Qt form's objects). For
// each component the translator calls the program's CompTransHook, then (when
// the hook did not handle it) its rule table CompTransRules, then Translate on
// every owned component; a component that neither handled is logged with its
// path of owner names.
//
// Create translators with rtl::New: the databases are read in
// AfterConstruction. A translator is used from one thread. Its interface
// counts no references: the owner frees it.
#pragma once

#include "Object.h"
#include "kelI18nMessages.h"
#include "kelTranslator.h"

#include <cstdint>
#include <string>
#include <vector>

class TkelCustomTranslate;
class TkelList;
class TkelLog;
class TkelMessage;
class TkelNameOrderedSet;
class TkelRegion;
class TkelRegionDB;
class TkelSentencesItem;
class TkelTranslationDB;

// The program's own component rules: translates Component itself (not what it
// owns) and answers whether it did, so that the rule table is skipped.
using TkelCompTransHook = bool (*)(TkelComponent Component, IkelTranslator* Translator, TkelLog* Log);
// A rule table: applies the first rule whose test Component passes and
// answers that rule's answer; false when no rule applies or the rule leaves
// the component counted as not handled.
using TkelCompTransRules = bool (*)(TkelComponent Component, TkelCustomTranslate* Translator, TkelLog* Log);

// ---------------------------------------------------------------- translators

class TkelCustomTranslate : public rtl::TObject, public virtual IkelTranslator {
    RTL_DECLARE_CLASS(TkelCustomTranslate)
    RTL_NEW_ONLY
public:
    // Component string translation on, no status filter, no marks, ampersands
    // kept, no suffixes, no hook and no rule table. The region database
    // RegionDBFile (none when empty) is read in AfterConstruction; a database
    // that cannot be read makes the creation fail with the reader's exception.
    TkelCustomTranslate(TkelLog* Log, std::string RegionDBFile);
    ~TkelCustomTranslate() override;

    void AfterConstruction() override;

    // No reference counting: the owner frees the translator.
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }

    // A new database read from FileName, logging to Log; nil when FileName is
    // empty. The caller owns it.
    TkelRegionDB* LoadRegionDB(const std::string& FileName) const;
    TkelTranslationDB* LoadTranslationDB(const std::string& FileName) const;

    // Replaces the region database (forgetting the selected and fallback
    // regions, which belonged to the old one) with the one read from FileName.
    void SetRegionDB(const std::string& FileName);

    // Selects the region Language_Country of the region database (nil, with an
    // error logged, when it has none).
    virtual void LoadRegion(const std::string& Language, const std::string& Country);
    virtual void LoadFallbackRegion(const std::string& Language, const std::string& Country);

    std::string Translate(const std::string& Text) override = 0;
    // The translation of a value rather than a caption (an edit's text, an
    // input mask): looked up as it stands, with no ampersands ignored, and
    // answered without marks; the text itself when there is no usable
    // translation.
    virtual std::string TranslateValue(const std::string& Text);
    // Translates Component and everything it owns (see the file comment).
    void Translate(TkelComponent Component) override;

    // The hook, then the rule table, for Component itself; then Translate on
    // every owned component, in order. Answers whether the hook or the rule
    // table handled Component.
    bool TranslateComponent(TkelComponent Component);

    // Options. Each setter logs the new setting.
    bool StringTransEnabled() const { return FStringTransEnabled; }
    void SetStringTransEnabled(bool Value);
    // When not empty, only translations with exactly this status are used.
    const std::string& OnlyTranslateStatus() const { return FOnlyTranslateStatus; }
    void SetOnlyTranslateStatus(const std::string& Status);
    bool MarkUnfound() const { return FMarkUnfound; }
    void SetMarkUnfound(bool Value);
    bool MarkUntranslated() const { return FMarkUntranslated; }
    void SetMarkUntranslated(bool Value);
    bool MarkFallback() const { return FMarkFallback; }
    void SetMarkFallback(bool Value);
    bool IgnoreAmpersand() const { return FIgnoreAmpersand; }
    void SetIgnoreAmpersand(bool Value);

    // Suffixes cut off a text before it is looked up, tried in the order added.
    // Adding one twice or removing an unknown one logs an error and changes
    // nothing.
    void AddIgnoreSuffix(const std::string& Suffix);
    void RemoveIgnoreSuffix(const std::string& Suffix);
    // The suffix at Index; empty when Index is out of range.
    std::string GetIgnoreSuffix(int32_t Index) const;
    // The list of TkelStringItem, owned.
    TkelList* IgnoreSuffixes() const { return FIgnoreSuffixes; }

    TkelCompTransHook CompTransHook() const { return FCompTransHook; }
    void SetCompTransHook(TkelCompTransHook Hook) { FCompTransHook = Hook; }
    TkelCompTransRules CompTransRules() const { return FCompTransRules; }
    void SetCompTransRules(TkelCompTransRules Rules) { FCompTransRules = Rules; }

    const std::string& RegionDBFileName() const { return FRegionDBFileName; }
    // Regions of RegionDB, not owned; nil when none is selected.
    TkelRegion* Region() const { return FRegion; }
    TkelRegion* FallbackRegion() const { return FFallbackRegion; }
    TkelLog* Log() const { return FLog; }
    // Owned; nil when none is loaded.
    TkelRegionDB* RegionDB() const { return FRegionDB; }

    // Every "&" dropped, except that one preceded by "&" gives "&&": "&Open"
    // gives Open, "Save && exit" stays, "&&&" gives four.
    static std::string RemoveAmpersands(const std::string& Text);
    // Text without the first ignored suffix it ends with, which goes to Suffix;
    // Text itself, and Suffix untouched, when none matches.
    std::string RemoveSuffix(const std::string& Text, std::string& Suffix) const;
    // Real text to the escaped form and back. A backslash before another
    // character gives that character; a backslash at the end stays.
    static std::string AddEscapeChars(const std::string& Text);
    static std::string RemoveEscapeChars(const std::string& Text);

    // Writes message Code, with the origin "<class>.<Caller>", to Log when set.
    void LogMsg(int32_t Code, const std::string& Caller, TkelMessageArgs Args) const;

protected:
    // One text on its way through a lookup. It refers to the text asked for,
    // which the caller holds while the lookup lasts.
    class TLookup {
    public:
        explicit TLookup(const std::string& Text) : FText(Text) {}
        TLookup(const TLookup&) = delete;
        TLookup& operator=(const TLookup&) = delete;

        // Escaped, without ignored ampersands and suffix: the text asked for
        // itself (not a copy) when none of that changes it.
        const std::string& Key() const { return FKeyMade ? FKey : FText; }
        void SetKey(std::string Value)
        {
            FKey = std::move(Value);
            FKeyMade = true;
        }

        std::string Suffix;  // the ignored suffix cut off
        std::string Result;  // made once the outcome is known (Complete)
        bool Answered = false;
        bool Found = false;
        bool Translated = false;
        bool StatusOK = false;
        bool UsedFallback = false;

    private:
        const std::string& FText;
        std::string FKey;
        bool FKeyMade = false;
    };
    // Key and Suffix; the result is left to the search, or to Complete.
    void BeginLookup(TLookup& Lookup) const;
    // Result as the key with the suffix put back, unless a translation was found.
    static void Complete(TLookup& Lookup);
    // Completes Lookup and marks Result: "! ", "# " or "? ", at most one, when
    // Key and Result are both not empty.
    void Mark(TLookup& Lookup) const;
    // The translation of a database text (escaped) with the suffix put back.
    static std::string Answer(const std::string& Translation, const std::string& Suffix);
    // Whether Status passes the status filter.
    bool StatusPasses(const std::string& Status) const;
    // Whether debug messages would reach the log: lookups trace every step, and
    // making a message costs more than the lookup.
    bool TracesDebug() const;
    // Whether Region is the base region of DB.
    static bool IsBaseRegion(TkelTranslationDB* DB, TkelRegion* Region);
    // The region's name, for messages.
    static std::string NameOf(TkelRegion* Region);

private:
    std::string FRegionDBFileName;
    TkelRegion* FRegion = nullptr;
    TkelRegion* FFallbackRegion = nullptr;
    TkelLog* FLog;
    TkelCompTransHook FCompTransHook = nullptr;
    TkelCompTransRules FCompTransRules = nullptr;
    bool FStringTransEnabled = true;
    std::string FOnlyTranslateStatus;
    bool FMarkUnfound = false;
    bool FMarkUntranslated = false;
    bool FMarkFallback = false;
    bool FIgnoreAmpersand = false;
    TkelList* FIgnoreSuffixes;
    TkelRegionDB* FRegionDB = nullptr;
    TkelMessage* FDebugProbe;  // a debug message, to ask the log whether it takes them
    std::string FRegionDBFile;  // given to the constructor, read in AfterConstruction
};

// The translator over one translation database.
class TkelTranslate : public TkelCustomTranslate {
    RTL_DECLARE_CLASS(TkelTranslate)
public:
    // Reads the region database, then the translation database TranslationDBFile
    // (none when empty), in AfterConstruction.
    TkelTranslate(TkelLog* Log, std::string TranslationDBFile, std::string RegionDBFile);
    ~TkelTranslate() override;

    void AfterConstruction() override;

    // Replaces the translation database with the one read from FileName.
    void SetTranslationDB(const std::string& FileName);

    void LoadRegion(const std::string& Language, const std::string& Country) override;
    void LoadFallbackRegion(const std::string& Language, const std::string& Country) override;

    using TkelCustomTranslate::Translate;
    std::string Translate(const std::string& Text) override;

    // The name last given to SetTranslationDB (empty after construction).
    const std::string& TranslationDBFileName() const { return FTranslationDBFileName; }
    // Owned; nil when none is loaded.
    TkelTranslationDB* TranslationDB() const { return FTranslationDB; }

private:
    // Looks Lookup up for Region, whose index in the database is Index.
    void Search(TLookup& Lookup, int32_t Index) const;
    // The fallback region's translation in Sentences, when there is one.
    void Fallback(TLookup& Lookup, TkelSentencesItem* Sentences) const;

    std::string FTranslationDBFileName;
    TkelTranslationDB* FTranslationDB = nullptr;
    std::string FTranslationDBFile;  // given to the constructor
};

// The translator over several translation databases, searched in load order.
//
// Which databases support the selected and the fallback region is worked out
// when a region or a database is loaded or removed, not per translation.
class TkelMultiTranslate : public TkelCustomTranslate {
    RTL_DECLARE_CLASS(TkelMultiTranslate)
public:
    // Reads the region database, then every translation database, in the given
    // order, in AfterConstruction.
    TkelMultiTranslate(TkelLog* Log, std::vector<std::string> TranslationDBFiles, std::string RegionDBFile);
    ~TkelMultiTranslate() override;

    void AfterConstruction() override;

    // Reads FileName and appends it to the load order (nothing for an empty
    // name; an error logged when a database of that name is loaded already).
    void AddTranslationDB(const std::string& FileName);
    // Drops the database of that file name (an error logged when none).
    void RemoveTranslationDB(const std::string& FileName);
    // The file name of the database at Index in load order; empty when out of range.
    std::string GetTranslationDB(int32_t Index) const;
    // The position in load order of the database of that file name; -1 when none.
    int32_t GetTranslationDBNr(const std::string& FileName) const;

    // Whether translations get the number of their database in front: "[1]".
    bool MarkTranslationDBNr() const { return FMarkTranslationDBNr; }
    void SetMarkTranslationDBNr(bool Value);

    void LoadRegion(const std::string& Language, const std::string& Country) override;
    void LoadFallbackRegion(const std::string& Language, const std::string& Country) override;

    using TkelCustomTranslate::Translate;
    std::string Translate(const std::string& Text) override;
    std::string TranslateValue(const std::string& Text) override;

    // The databases (TkelTranslationDB), shared by item reference count.
    TkelNameOrderedSet* DatabasesByName() const { return FDatabasesByName; }
    TkelList* SelectedDatabases() const { return FSelectedDatabases; }  // support Region, load order
    TkelList* FallbackDatabases() const { return FFallbackDatabases; }  // support FallbackRegion
    TkelList* Databases() const { return FDatabases; }                  // all, load order
    // Every selected database has Region as its base region (true when none).
    bool AllBase() const { return FAllBase; }

private:
    // Appends DB to the selected databases when it supports Region, logging
    // either way; Caller names the operation in the messages.
    void SelectDatabase(TkelTranslationDB* DB, const std::string& Caller);
    void SelectFallbackDatabase(TkelTranslationDB* DB, const std::string& Caller);
    // Looks Lookup up in Databases for Region, in order, until a usable
    // translation is found; then logs why none was, if none was. Holder is the
    // last database that holds the text (its number is only worked out when a
    // translation is marked with it).
    void Search(TLookup& Lookup, TkelTranslationDB*& Holder, TkelList* Databases, TkelRegion* Region,
                bool IsFallback, const std::string& Caller) const;
    // The fallback region's translation, when there is one.
    void Fallback(TLookup& Lookup, TkelTranslationDB*& Holder) const;

    TkelNameOrderedSet* FDatabasesByName;
    TkelList* FSelectedDatabases;
    TkelList* FFallbackDatabases;
    bool FAllBase = true;
    bool FMarkTranslationDBNr = false;
    TkelList* FDatabases;
    std::vector<std::string> FTranslationDBFiles;  // given to the constructor
};
