/*
 * Translates texts for a selected region. BeginLookup builds the key: the text escaped, with
 * ampersands dropped when IgnoreAmpersand is on, and with an ignored suffix cut off. A subclass's
 * Search then sets the TLookup flags and the result from its databases, and Fallback tries the
 * fallback region. Complete and Mark finish the result. TkelTranslate searches one database by the
 * region's index. TkelMultiTranslate keeps lists of the databases that support the selected and
 * fallback regions, rebuilds them whenever a region or database is loaded or removed, and searches
 * them in load order. Both read their databases in AfterConstruction, and TranslateComponent walks
 * component trees through the hook, the rule table and the owned components.
 */
#include "kelTranslate.h"

#include "ClassBuilder.h"
#include "Component.h"
#include "kelList.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelRegion.h"
#include "kelRegionDB.h"
#include "kelSets.h"
#include "kelTranslationDB.h"

#include <cstring>


RTL_IMPLEMENT_CLASS(TkelCustomTranslate, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelTranslate, TkelCustomTranslate)
RTL_IMPLEMENT_CLASS(TkelMultiTranslate, TkelCustomTranslate)

namespace {

// "" or "not ", for the messages that say something will (not) be done.
const char* NotUnless(bool Value)
{
    return Value ? "" : "not ";
}

}  // namespace

// ---------------------------------------------------------------- TkelCustomTranslate

TkelCustomTranslate::TkelCustomTranslate(TkelLog* Log, std::string RegionDBFile)
    : FLog(Log),
      FIgnoreSuffixes(rtl::New<TkelList>(0, 4, true)),
      FDebugProbe(rtl::New<TkelDGMessage>()),
      FRegionDBFile(std::move(RegionDBFile))
{
}

TkelCustomTranslate::~TkelCustomTranslate()
{
    // FRegion and FFallbackRegion point into this database and are not freed on their own.
    rtl::Free(FRegionDB);
    rtl::Free(FIgnoreSuffixes);
    rtl::Free(FDebugProbe);
}

void TkelCustomTranslate::AfterConstruction()
{
    rtl::TObject::AfterConstruction();
    // Reading here rather than in the constructor lets the reader's exception fail the creation.
    // An empty FRegionDBFile leaves FRegionDB nil, and each later LoadRegion then logs 999903.
    FRegionDB = LoadRegionDB(FRegionDBFile);
}

TkelRegionDB* TkelCustomTranslate::LoadRegionDB(const std::string& FileName) const
{
    return FileName.empty() ? nullptr : rtl::New<TkelRegionDB>(FileName, FLog);
}

TkelTranslationDB* TkelCustomTranslate::LoadTranslationDB(const std::string& FileName) const
{
    return FileName.empty() ? nullptr : rtl::New<TkelTranslationDB>(FileName, FLog);
}

void TkelCustomTranslate::SetRegionDB(const std::string& FileName)
{
    FRegionDBFileName = FileName;
    // Both regions are cleared before the database is freed, because they point into it and would
    // dangle otherwise.
    FRegion = nullptr;
    FFallbackRegion = nullptr;
    rtl::FreeAndNil(FRegionDB);
    FRegionDB = LoadRegionDB(FileName);
}

void TkelCustomTranslate::LoadRegion(const std::string& Language, const std::string& Country)
{
    if (!FRegionDB) {
        LogMsg(999903, "LoadRegion", {});
        return;
    }
    // GetRegion may answer nil, and FRegion is then cleared, so an earlier selection does not
    // survive a failed load.
    FRegion = FRegionDB->GetRegion(Language, Country);
    if (FRegion)
        LogMsg(999980, "LoadRegion", {NameOf(FRegion)});
    else
        LogMsg(999904, "LoadRegion", {Language + "_" + Country});
}

void TkelCustomTranslate::LoadFallbackRegion(const std::string& Language, const std::string& Country)
{
    if (!FRegionDB) {
        LogMsg(999903, "LoadFallbackRegion", {});
        return;
    }
    // As in LoadRegion, a failed lookup clears the fallback region instead of keeping the old one.
    FFallbackRegion = FRegionDB->GetRegion(Language, Country);
    if (FFallbackRegion)
        LogMsg(999981, "LoadFallbackRegion", {NameOf(FFallbackRegion)});
    else
        LogMsg(999904, "LoadFallbackRegion", {Language + "_" + Country});
}

void TkelCustomTranslate::Translate(TkelComponent Component)
{
    // Owned components reach this point through TranslateComponent's loop, so a nil child is
    // logged here rather than dereferenced.
    if (!Component) {
        LogMsg(999957, "Translate", {});
        return;
    }
    // Logged only when neither the hook nor the rule table handled the component; its owned
    // components are translated either way.
    if (!TranslateComponent(Component))
        LogMsg(999958, "Translate", {Component.Path(), Component.ClassName()});
}

namespace {

// Sets Flag to Value for the lifetime of the scope, then puts it back (also
// when the translation raises).
class TFlagScope {
public:
    // Saves the current value, not Value, so nested scopes on the same flag unwind to what was
    // there before.
    TFlagScope(bool& Flag, bool Value) : FFlag(Flag), FSaved(Flag) { Flag = Value; }
    ~TFlagScope() { FFlag = FSaved; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FSaved;
};

}  // namespace

std::string TkelCustomTranslate::TranslateValue(const std::string& Text)
{
    // The four flags go off for this call only. The scope destructors put each flag back when
    // Translate returns or throws.
    TFlagScope unfound(FMarkUnfound, false);
    TFlagScope untranslated(FMarkUntranslated, false);
    TFlagScope fallback(FMarkFallback, false);
    TFlagScope ampersand(FIgnoreAmpersand, false);
    // Virtual call: the subclass's string Translate does the lookup while the flags are off.
    return Translate(Text);
}

bool TkelCustomTranslate::TranslateComponent(TkelComponent Component)
{
    bool handled = false;
    if (FCompTransHook)
        handled = FCompTransHook(Component, this, FLog);
    // The rule table runs only when there is no hook or the hook answered false.
    if (!handled && FCompTransRules)
        handled = FCompTransRules(Component, this, FLog);
    // The count is read on every round: a rule may add or drop components.
    for (int32_t i = 0; i < Component.ComponentCount(); ++i)
        Translate(Component.Components(i));
    return handled;
}

void TkelCustomTranslate::SetStringTransEnabled(bool Value)
{
    FStringTransEnabled = Value;
    LogMsg(999982, "SetStringTransEnabled", {Value ? "enabled" : "disabled"});
}

void TkelCustomTranslate::SetOnlyTranslateStatus(const std::string& Status)
{
    FOnlyTranslateStatus = Status;
    LogMsg(999983, "SetOnlyTranslateStatus", {Status});
}

void TkelCustomTranslate::SetMarkUnfound(bool Value)
{
    FMarkUnfound = Value;
    // NotUnless turns the flag into "" or "not " for the message text.
    LogMsg(999984, "SetMarkUnfound", {NotUnless(Value)});
}

void TkelCustomTranslate::SetMarkUntranslated(bool Value)
{
    FMarkUntranslated = Value;
    LogMsg(999985, "SetMarkUntranslated", {NotUnless(Value)});
}

void TkelCustomTranslate::SetMarkFallback(bool Value)
{
    FMarkFallback = Value;
    LogMsg(999986, "SetMarkFallback", {NotUnless(Value)});
}

void TkelCustomTranslate::SetIgnoreAmpersand(bool Value)
{
    FIgnoreAmpersand = Value;
    LogMsg(999987, "SetIgnoreAmpersand", {NotUnless(Value)});
}

void TkelCustomTranslate::AddIgnoreSuffix(const std::string& Suffix)
{
    for (int32_t i = 0; i < FIgnoreSuffixes->GetSize(); ++i) {
        // A duplicate is refused, so the list holds each suffix once.
        if (GetIgnoreSuffix(i) == Suffix) {
            LogMsg(999989, "AddIgnoreSuffix", {Suffix});
            return;
        }
    }
    // Appended at the end. RemoveSuffix tries suffixes in the order added, so with "." added
    // before "...", the text "Open..." loses only one dot.
    FIgnoreSuffixes->Add(rtl::New<TkelStringItem>(Suffix));
    LogMsg(999988, "AddIgnoreSuffix", {Suffix});
}

void TkelCustomTranslate::RemoveIgnoreSuffix(const std::string& Suffix)
{
    for (int32_t i = 0; i < FIgnoreSuffixes->GetSize(); ++i) {
        if (GetIgnoreSuffix(i) == Suffix) {
            // Only the first match is removed; because duplicates are refused, there is at most
            // one.
            FIgnoreSuffixes->RemoveElementAt(i);
            return;
        }
    }
    LogMsg(999990, "RemoveIgnoreSuffix", {Suffix});
}

std::string TkelCustomTranslate::GetIgnoreSuffix(int32_t Index) const
{
    // An element that does not answer to IkelNameOrderedItem gives the empty string.
    IkelNameOrderedItem* item = rtl::Query<IkelNameOrderedItem>(FIgnoreSuffixes->GetElement(Index));
    return item ? item->GetName() : std::string();
}

std::string TkelCustomTranslate::RemoveAmpersands(const std::string& Text)
{
    std::string result;
    result.reserve(Text.size() + 1);
    // Each "&" looks at the raw character before it, not at the output. A run of n ampersands
    // therefore yields 2(n-1) of them, and a single one yields none.
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '&')
            result += Text[i];
        else if (i > 0 && Text[i - 1] == '&')
            result += "&&";
    }
    return result;
}

std::string TkelCustomTranslate::RemoveSuffix(const std::string& Text, std::string& Suffix) const
{
    // The first suffix that Text ends with wins. An empty suffix, if added, matches any text and
    // cuts nothing.
    for (int32_t i = 0; i < FIgnoreSuffixes->GetSize(); ++i) {
        std::string suffix = GetIgnoreSuffix(i);
        if (Text.ends_with(suffix)) {
            // Example: "Save:" with suffix ":" gives "Save" and sets Suffix to ":".
            std::string rest = Text.substr(0, Text.size() - suffix.size());
            Suffix = std::move(suffix);
            return rest;
        }
    }
    // Suffix keeps its old value here, so the caller must start it empty, as TLookup does.
    return Text;
}

namespace {

// Whether Text holds a character that the escaped form writes otherwise: one
// pass over the text (every lookup asks this).
bool HasEscapedChars(const std::string& Text)
{
    // One library search per character: each goes through many bytes at once.
    for (char c : {'\\', '\n', '\r', '\t'})
        if (std::memchr(Text.data(), c, Text.size()))
            return true;
    return false;
}

}  // namespace

std::string TkelCustomTranslate::AddEscapeChars(const std::string& Text)
{
    // Text with none of the four characters is returned as it is, without the per-character loop.
    if (!HasEscapedChars(Text))
        return Text;
    std::string result;
    result.reserve(Text.size());
    for (char c : Text) {
        switch (c) {
        case '\t':
            result += "\\t";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        // Doubling the backslash lets RemoveEscapeChars tell a literal backslash followed by n
        // from an escaped line feed.
        case '\\':
            result += "\\\\";
            break;
        default:
            result += c;
        }
    }
    return result;
}

std::string TkelCustomTranslate::RemoveEscapeChars(const std::string& Text)
{
    // Only a backslash starts an escape, so text without one needs no work.
    if (Text.find('\\') == std::string::npos)
        return Text;
    std::string result;
    result.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        // A trailing backslash has nothing to escape and is kept.
        if (Text[i] != '\\' || i + 1 == Text.size()) {
            result += Text[i];
            continue;
        }
        // Steps onto the escaped character; the loop's own increment then moves past it. Example:
        // a, backslash, n, b becomes a, line feed, b.
        ++i;
        switch (Text[i]) {
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        case 't':
            result += '\t';
            break;
        default:  // a backslash, or any other character, stands for itself
            result += Text[i];
        }
    }
    return result;
}

void TkelCustomTranslate::LogMsg(int32_t Code, const std::string& Caller, TkelMessageArgs Args) const
{
    // Without a log, no message is built at all.
    if (!FLog)
        return;
    LogAndFree(FLog, kelI18nMessages::GetMessage(Code, ClassName() + "." + Caller, Args));
}

void TkelCustomTranslate::BeginLookup(TLookup& Lookup) const
{
    // The order matters: suffixes are matched against the escaped, ampersand-free key. With
    // IgnoreAmpersand on and suffix ":", "&Name:" gives key "Name" and Suffix ":".
    if (HasEscapedChars(Lookup.Key()))
        Lookup.SetKey(AddEscapeChars(Lookup.Key()));
    if (FIgnoreAmpersand)
        Lookup.SetKey(RemoveAmpersands(Lookup.Key()));
    // When no suffix is registered, Suffix stays empty.
    if (!FIgnoreSuffixes->IsEmpty())
        Lookup.SetKey(RemoveSuffix(Lookup.Key(), Lookup.Suffix));
}

void TkelCustomTranslate::Complete(TLookup& Lookup)
{
    // A search that found a usable translation has already set Result, and it must not be replaced
    // with the key.
    if (Lookup.Answered)
        return;
    // Otherwise the answer is the key itself, unescaped and with the suffix put back; ampersands
    // dropped from the key stay dropped.
    Lookup.Result = Answer(Lookup.Key(), Lookup.Suffix);
    Lookup.Answered = true;
}

void TkelCustomTranslate::Mark(TLookup& Lookup) const
{
    Complete(Lookup);
    // An empty key or result gets no mark, so empty texts stay empty.
    if (Lookup.Key().empty() || Lookup.Result.empty())
        return;
    // Precedence is fallback, then unfound, then untranslated. A text whose translations all fail
    // the status filter has Translated true and StatusOK false, so it gets "? ".
    if (FMarkFallback && Lookup.UsedFallback)
        Lookup.Result.insert(0, "! ");
    else if (FMarkUnfound && !Lookup.Found)
        Lookup.Result.insert(0, "# ");
    else if (FMarkUntranslated && !(Lookup.Translated && Lookup.StatusOK))
        Lookup.Result.insert(0, "? ");
}

std::string TkelCustomTranslate::Answer(const std::string& Translation, const std::string& Suffix)
{
    if (Suffix.empty())
        return RemoveEscapeChars(Translation);
    // The suffix is appended before unescaping, so escape sequences in the suffix are converted
    // too.
    return RemoveEscapeChars(Translation + Suffix);
}

bool TkelCustomTranslate::StatusPasses(const std::string& Status) const
{
    // An empty filter lets every status through, including an empty one.
    return FOnlyTranslateStatus.empty() || Status == FOnlyTranslateStatus;
}

bool TkelCustomTranslate::TracesDebug() const
{
    // With no log, the answer is false and all tracing in the searches is skipped.
    return FLog && FLog->IsLogged(FDebugProbe);
}

// A nil Region is never a base region. DB is dereferenced and must not be nil.
bool TkelCustomTranslate::IsBaseRegion(TkelTranslationDB* DB, TkelRegion* Region)
{
    // The base region is the supported region with index 0.
    return Region && DB->GetRegionIdx(Region) == 0;
}

std::string TkelCustomTranslate::NameOf(TkelRegion* Region)
{
    // Region must not be nil; each call in these classes passes a region it has already checked.
    return Region->GetName();
}

// ---------------------------------------------------------------- TkelTranslate

TkelTranslate::TkelTranslate(TkelLog* Log, std::string TranslationDBFile, std::string RegionDBFile)
    : TkelCustomTranslate(Log, std::move(RegionDBFile)), FTranslationDBFile(std::move(TranslationDBFile))
{
}

TkelTranslate::~TkelTranslate()
{
    rtl::Free(FTranslationDB);
}

void TkelTranslate::AfterConstruction()
{
    TkelCustomTranslate::AfterConstruction();
    // Runs after the base has read the region database. An empty FTranslationDBFile leaves
    // FTranslationDB nil, and Translate then logs 999902.
    FTranslationDB = LoadTranslationDB(FTranslationDBFile);
}

void TkelTranslate::SetTranslationDB(const std::string& FileName)
{
    FTranslationDBFileName = FileName;
    // The selected regions are kept, because they come from the region database, not from this
    // one.
    rtl::FreeAndNil(FTranslationDB);
    FTranslationDB = LoadTranslationDB(FileName);
    // Logged when the selected region is the new database's base region, for which Translate
    // answers keys untranslated.
    if (FTranslationDB && IsBaseRegion(FTranslationDB, Region()))
        LogMsg(999950, "SetTranslationDB", {NameOf(Region()), FTranslationDB->FileName()});
}

void TkelTranslate::LoadRegion(const std::string& Language, const std::string& Country)
{
    TkelCustomTranslate::LoadRegion(Language, Country);
    TkelRegion* region = Region();
    if (!FTranslationDB || !region)
        return;
    const std::string& file = FTranslationDB->FileName();
    // A region the database does not support, with an index below 0, is still selected. Translate
    // then finds texts but goes straight to the fallback region.
    if (FTranslationDB->GetRegionIdx(region) >= 0)
        LogMsg(999979, "LoadRegion", {"Selected", NameOf(region), file});
    else
        LogMsg(999959, "LoadRegion", {"Selected", NameOf(region), file});
    if (IsBaseRegion(FTranslationDB, region))
        LogMsg(999950, "LoadRegion", {NameOf(region), file});
}

void TkelTranslate::LoadFallbackRegion(const std::string& Language, const std::string& Country)
{
    TkelCustomTranslate::LoadFallbackRegion(Language, Country);
    TkelRegion* region = FallbackRegion();
    if (!FTranslationDB || !region)
        return;
    const std::string& file = FTranslationDB->FileName();
    if (FTranslationDB->GetRegionIdx(region) >= 0)
        LogMsg(999979, "LoadFallbackRegion", {"Fallback", NameOf(region), file});
    else
        LogMsg(999959, "LoadFallbackRegion", {"Fallback", NameOf(region), file});
}

std::string TkelTranslate::Translate(const std::string& Text)
{
    TLookup lookup(Text);
    BeginLookup(lookup);
    // These failures still reach Mark, so the text comes back as its key with the suffix, marked
    // as unfound when that mark is on, because Found stays false.
    if (!FTranslationDB) {
        LogMsg(999902, "Translate", {});
    } else if (!Region()) {
        LogMsg(999901, "Translate", {});
    } else if (!lookup.Key().empty()) {
        // The region's index, found once: index 0 is the base region, whose
        // texts are the keys themselves, answered unmarked.
        const int32_t index = FTranslationDB->GetRegionIdx(Region());
        if (index == 0) {
            Complete(lookup);
            return std::move(lookup.Result);
        }
        // A negative index is passed on, and Search goes to the fallback region once the text is
        // found.
        Search(lookup, index);
    }
    Mark(lookup);
    return std::move(lookup.Result);
}

void TkelTranslate::Search(TLookup& Lookup, int32_t Index) const
{
    TkelRegion* region = Region();
    const bool trace = TracesDebug();
    // When the key is missing, Found stays false and no fallback is tried, because the fallback
    // reads the same missing entry.
    TkelSentencesItem* sentences = FTranslationDB->GetSentences(Lookup.Key());
    if (!sentences) {
        if (trace)
            LogMsg(999960, "Translate", {Lookup.Key()});
        return;
    }
    // From here on the text is known, and each failure below hands the same Sentences to Fallback.
    Lookup.Found = true;
    if (Index < 0) {
        if (trace)
            LogMsg(999961, "Translate", {NameOf(region)});
        Fallback(Lookup, sentences);
        return;
    }
    TkelSentenceItem* sentence = sentences->Sentence(Index);
    if (!sentence || sentence->Text.empty()) {
        if (trace)
            LogMsg(999962, "Translate", {NameOf(region), Lookup.Key()});
        Fallback(Lookup, sentences);
        return;
    }
    // Set before the status check, so a translation rejected by the filter counts as translated
    // but not usable.
    Lookup.Translated = true;
    if (!StatusPasses(sentence->Status)) {
        if (trace)
            LogMsg(999963, "Translate", {NameOf(region), Lookup.Key(), OnlyTranslateStatus()});
        Fallback(Lookup, sentences);
        return;
    }
    Lookup.StatusOK = true;
    if (trace)
        LogMsg(999969, "Translate", {sentence->Text, NameOf(region), Lookup.Key()});
    // Answered stops Complete from replacing Result with the key.
    Lookup.Result = Answer(sentence->Text, Lookup.Suffix);
    Lookup.Answered = true;
}

void TkelTranslate::Fallback(TLookup& Lookup, TkelSentencesItem* Sentences) const
{
    TkelRegion* region = FallbackRegion();
    // Without a fallback region, the lookup stays as Search left it.
    if (!region)
        return;
    const bool trace = TracesDebug();
    if (trace)
        LogMsg(999951, "Fallback", {NameOf(region)});
    const int32_t index = FTranslationDB->GetRegionIdx(region);
    if (index < 0) {
        if (trace)
            LogMsg(999961, "Fallback", {NameOf(region)});
        return;
    }
    TkelSentenceItem* sentence = Sentences->Sentence(index);
    if (!sentence || sentence->Text.empty()) {
        if (trace)
            LogMsg(999962, "Fallback", {NameOf(region), Lookup.Key()});
        return;
    }
    // Set here too, because the fallback text can be the first translation found when the selected
    // region had none.
    Lookup.Translated = true;
    if (!StatusPasses(sentence->Status)) {
        if (trace)
            LogMsg(999963, "Fallback", {NameOf(region), Lookup.Key(), OnlyTranslateStatus()});
        return;
    }
    Lookup.StatusOK = true;
    // Only an answer taken from the fallback region sets UsedFallback, which Mark turns into "! ".
    Lookup.UsedFallback = true;
    if (trace)
        LogMsg(999969, "Fallback", {sentence->Text, NameOf(region), Lookup.Key()});
    Lookup.Result = Answer(sentence->Text, Lookup.Suffix);
    Lookup.Answered = true;
}

// ---------------------------------------------------------------- TkelMultiTranslate

TkelMultiTranslate::TkelMultiTranslate(TkelLog* Log, std::vector<std::string> TranslationDBFiles,
                                       std::string RegionDBFile)
    : TkelCustomTranslate(Log, std::move(RegionDBFile)),
      FDatabasesByName(rtl::New<TkelNameOrderedSet>(0, 4, true)),
      FSelectedDatabases(rtl::New<TkelList>(0, 4, true)),
      FFallbackDatabases(rtl::New<TkelList>(0, 4, true)),
      FDatabases(rtl::New<TkelList>(0, 4, true)),
      FTranslationDBFiles(std::move(TranslationDBFiles))
{
}

TkelMultiTranslate::~TkelMultiTranslate()
{
    rtl::Free(FFallbackDatabases);
    rtl::Free(FSelectedDatabases);
    rtl::Free(FDatabasesByName);
    rtl::Free(FDatabases);
}

void TkelMultiTranslate::AfterConstruction()
{
    TkelCustomTranslate::AfterConstruction();
    // Goes through the setter, so the initial setting is logged like any later change.
    SetMarkTranslationDBNr(false);
    // No region is selected yet, so AddTranslationDB below only loads and lists each database;
    // LoadRegion does the selecting later.
    FAllBase = true;
    for (const std::string& file : FTranslationDBFiles)
        AddTranslationDB(file);
}

std::string TkelMultiTranslate::TranslateValue(const std::string& Text)
{
    // The database-number mark goes off for this call only; the base then turns off the other
    // marks and the ignored ampersands.
    TFlagScope number(FMarkTranslationDBNr, false);
    return TkelCustomTranslate::TranslateValue(Text);
}

void TkelMultiTranslate::SetMarkTranslationDBNr(bool Value)
{
    FMarkTranslationDBNr = Value;
    LogMsg(999907, "SetMarkTranslationDBNr", {NotUnless(Value)});
}

void TkelMultiTranslate::AddTranslationDB(const std::string& FileName)
{
    // The name-ordered set catches a duplicate before the file is read again.
    if (FDatabasesByName->GetByName(FileName)) {
        LogMsg(999908, "AddTranslationDB", {FileName});
        return;
    }
    TkelTranslationDB* db = LoadTranslationDB(FileName);
    // An empty FileName gives nil and is skipped without a message.
    if (!db)
        return;
    // FDatabases keeps load order, and that order gives the numbers in the "[n]" mark.
    FDatabases->Add(db);
    FDatabasesByName->Add(db);
    // A database added after a region was chosen is selected at once, at the end of the list,
    // matching its load position.
    if (Region())
        SelectDatabase(db, "AddTranslationDB");
    if (FallbackRegion())
        SelectFallbackDatabase(db, "AddTranslationDB");
}

void TkelMultiTranslate::RemoveTranslationDB(const std::string& FileName)
{
    rtl::TObject* db = FDatabasesByName->GetByName(FileName);
    if (!db) {
        LogMsg(999909, "RemoveTranslationDB", {FileName});
        return;
    }
    // A reference of our own, so that the database outlives the removals: it is
    // compared with the elements of every structure it is removed from.
    TObjectItemAddRef(db);
    FDatabasesByName->Remove(db);
    FDatabases->Remove(db);
    FFallbackDatabases->Remove(db);
    // Remove answers whether the database was listed; only a change to the selected list can
    // change FAllBase.
    const bool wasSelected = FSelectedDatabases->Remove(db);
    TObjectItemRelease(db);
    if (!wasSelected || !Region())
        return;
    // Recomputed from the remaining selected databases, stopping at the first one that is not
    // base.
    FAllBase = true;
    for (int32_t i = 0; i < FSelectedDatabases->GetSize() && FAllBase; ++i)
        FAllBase = IsBaseRegion(rtl::As<TkelTranslationDB>(FSelectedDatabases->ElementAt(i)), Region());
}

std::string TkelMultiTranslate::GetTranslationDB(int32_t Index) const
{
    auto* db = rtl::As<TkelTranslationDB>(FDatabases->ElementAt(Index));
    return db ? db->FileName() : std::string();
}

int32_t TkelMultiTranslate::GetTranslationDBNr(const std::string& FileName) const
{
    // Numbers are positions in FDatabases, counting from 0.
    for (int32_t i = 0; i < FDatabases->GetSize(); ++i)
        if (rtl::As<TkelTranslationDB>(FDatabases->ElementAt(i))->FileName() == FileName)
            return i;
    return -1;
}

void TkelMultiTranslate::LoadRegion(const std::string& Language, const std::string& Country)
{
    TkelCustomTranslate::LoadRegion(Language, Country);
    // Cleared even when the new region is nil, so a failed load leaves no database selected.
    FSelectedDatabases->RemoveAll();
    FAllBase = true;
    if (!Region())
        return;
    // Walks the databases in load order, so FSelectedDatabases keeps that order.
    for (int32_t i = 0; i < FDatabases->GetSize(); ++i)
        SelectDatabase(rtl::As<TkelTranslationDB>(FDatabases->ElementAt(i)), "LoadRegion");
}

void TkelMultiTranslate::LoadFallbackRegion(const std::string& Language, const std::string& Country)
{
    TkelCustomTranslate::LoadFallbackRegion(Language, Country);
    // Same rebuild as in LoadRegion, for the fallback list.
    FFallbackDatabases->RemoveAll();
    if (!FallbackRegion())
        return;
    for (int32_t i = 0; i < FDatabases->GetSize(); ++i)
        SelectFallbackDatabase(rtl::As<TkelTranslationDB>(FDatabases->ElementAt(i)), "LoadFallbackRegion");
}

void TkelMultiTranslate::SelectDatabase(TkelTranslationDB* DB, const std::string& Caller)
{
    TkelRegion* region = Region();
    // Worked out before the support check; a base region has index 0 and so always passes that
    // check.
    const bool isBase = IsBaseRegion(DB, region);
    if (isBase)
        LogMsg(999950, Caller, {NameOf(region), DB->FileName()});
    if (DB->GetRegionIdx(region) < 0) {
        LogMsg(999959, Caller, {"Selected", NameOf(region), DB->FileName()});
        return;
    }
    LogMsg(999979, Caller, {"Selected", NameOf(region), DB->FileName()});
    FSelectedDatabases->Add(DB);
    // One non-base database is enough to make Translate search instead of answering keys directly.
    if (!isBase)
        FAllBase = false;
}

void TkelMultiTranslate::SelectFallbackDatabase(TkelTranslationDB* DB, const std::string& Caller)
{
    TkelRegion* region = FallbackRegion();
    if (DB->GetRegionIdx(region) < 0) {
        LogMsg(999959, Caller, {"Fallback", NameOf(region), DB->FileName()});
        return;
    }
    LogMsg(999979, Caller, {"Fallback", NameOf(region), DB->FileName()});
    FFallbackDatabases->Add(DB);
}

std::string TkelMultiTranslate::Translate(const std::string& Text)
{
    TLookup lookup(Text);
    BeginLookup(lookup);
    TkelTranslationDB* holder = nullptr;
    TkelRegion* region = Region();
    if (FDatabases->IsEmpty()) {
        LogMsg(999902, "Translate", {});
    } else if (!region) {
        LogMsg(999901, "Translate", {});
    } else if (!lookup.Key().empty()) {
        // Every selected database has the region as its base, so each text is its own translation
        // and is answered without any mark, including the number.
        if (!FSelectedDatabases->IsEmpty() && FAllBase) {
            Complete(lookup);
            return std::move(lookup.Result);
        }
        // No database supports the region, so the search goes straight to the fallback databases,
        // whether or not any database holds the text.
        if (FSelectedDatabases->IsEmpty()) {
            if (TracesDebug())
                LogMsg(999971, "Translate", {NameOf(region)});
            Fallback(lookup, holder);
        } else {
            Search(lookup, holder, FSelectedDatabases, region, false, "Translate");
            // A text that no selected database holds is not looked up in the
            // fallback region.
            if (lookup.Found && !(lookup.Translated && lookup.StatusOK))
                Fallback(lookup, holder);
        }
    }
    // If nothing answered, Complete fills Result with the key, so the number mark can also go onto
    // a text that was found but not translated.
    Complete(lookup);
    // Mark later inserts its own mark in front of the number. Example: "Save", found in database 0
    // without a translation and with both marks on, gives "? [0]Save".
    if (!lookup.Key().empty() && !lookup.Result.empty() && lookup.Found && FMarkTranslationDBNr) {
        std::string mark = "[";
        // holder is set whenever Found is, so the number is its position in load order.
        mark += std::to_string(holder ? GetTranslationDBNr(holder->FileName()) : 0);
        mark += ']';
        lookup.Result.insert(0, mark);
    }
    Mark(lookup);
    return std::move(lookup.Result);
}

void TkelMultiTranslate::Search(TLookup& Lookup, TkelTranslationDB*& Holder, TkelList* Databases,
                                TkelRegion* Region, bool IsFallback, const std::string& Caller) const
{
    const bool trace = TracesDebug();
    // Stops at the first usable translation; later databases are not consulted, even if they also
    // hold the text.
    for (int32_t i = 0; i < Databases->GetSize(); ++i) {
        auto* db = rtl::As<TkelTranslationDB>(Databases->ElementAt(i));
        TkelSentencesItem* sentences = db->GetSentences(Lookup.Key());
        if (!sentences)
            continue;
        Lookup.Found = true;
        // Holder follows the latest database that holds the key. Without an answer it ends as the
        // last holder; with one, it is the database that answered.
        Holder = db;
        const int32_t index = db->GetRegionIdx(Region);
        // A database that holds the key but does not support the region gives no sentence, and the
        // search moves on.
        TkelSentenceItem* sentence = index < 0 ? nullptr : sentences->Sentence(index);
        if (!sentence || sentence->Text.empty()) {
            if (trace)
                LogMsg(999972, Caller, {NameOf(Region), Lookup.Key(), db->FileName()});
            continue;
        }
        // The flags only ever go from false to true, so they describe the furthest step reached
        // over all the databases tried.
        Lookup.Translated = true;
        if (!StatusPasses(sentence->Status)) {
            if (trace)
                LogMsg(999973, Caller, {NameOf(Region), Lookup.Key(), OnlyTranslateStatus(), db->FileName()});
            continue;
        }
        Lookup.StatusOK = true;
        if (IsFallback)
            Lookup.UsedFallback = true;
        if (trace)
            LogMsg(999978, Caller, {sentence->Text, NameOf(Region), Lookup.Key(), db->FileName()});
        Lookup.Result = Answer(sentence->Text, Lookup.Suffix);
        Lookup.Answered = true;
        break;
    }
    // The reason logged is the first step no database got past: not found, then not translated,
    // then rejected by the status filter.
    if (!trace)
        return;
    if (!Lookup.Found)
        LogMsg(999970, Caller, {Lookup.Key(), NameOf(Region)});
    else if (!Lookup.Translated)
        LogMsg(999974, Caller, {NameOf(Region), Lookup.Key()});
    else if (!Lookup.StatusOK)
        LogMsg(999975, Caller, {NameOf(Region), Lookup.Key(), OnlyTranslateStatus()});
}

void TkelMultiTranslate::Fallback(TLookup& Lookup, TkelTranslationDB*& Holder) const
{
    TkelRegion* region = FallbackRegion();
    if (!region)
        return;
    const bool trace = TracesDebug();
    if (trace)
        LogMsg(999951, "Fallback", {NameOf(region)});
    // LoadFallbackRegion and AddTranslationDB fill this list for the current fallback region.
    if (FFallbackDatabases->IsEmpty()) {
        if (trace)
            LogMsg(999971, "Fallback", {NameOf(region)});
        return;
    }
    // With IsFallback true, a usable answer sets UsedFallback, and Holder may be replaced by a
    // fallback database.
    Search(Lookup, Holder, FFallbackDatabases, region, true, "Fallback");
}
