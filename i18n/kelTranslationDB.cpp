#include "kelTranslationDB.h"

#include "ClassBuilder.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelList.h"
#include "kelVersion.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

RTL_IMPLEMENT_CLASS(TkelSentenceItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelSentencesItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelSentencesSet, TkelNameOrderedSet)
RTL_IMPLEMENT_CLASS(TkelSupportedRegion, TkelRegionItem)
RTL_IMPLEMENT_CLASS(TkelSupportedRegionSet, TkelNameOrderedSet)
RTL_IMPLEMENT_CLASS(TkelTranslationDB, TkelI18nDB)

namespace {

// Obj as T, like rtl::As (nil stays nil, another class raises EInvalidCast), but
// through the cached query: lookups make these casts on every call.
template <class T>
T* CachedAs(rtl::TObject* Obj)
{
    if (!Obj)
        return nullptr;
    T* result = rtl::Query<T>(Obj);
    if (!result)
        rtl::RaiseInvalidCast();
    return result;
}

// Versions 1.0.0 and 1.0.1 wrote the escapes of CR, LF and tab with a doubled
// backslash: \\r, \\n, \\t become \r, \n, \t.
std::string UndoubleEscapes(const std::string& Text)
{
    if (Text.find("\\\\") == std::string::npos)
        return Text;
    std::string result = rtl::StringReplace(Text, "\\\\r", "\\r", rtl::rfReplaceAll);
    result = rtl::StringReplace(result, "\\\\n", "\\n", rtl::rfReplaceAll);
    return rtl::StringReplace(result, "\\\\t", "\\t", rtl::rfReplaceAll);
}

}  // namespace

// ---------------------------------------------------------------- sentences

// A list grows by a few places at a time: a database holds a list per sentence,
// each with one place per region.
TkelSentencesItem::TkelSentencesItem() : FSentenceList(rtl::New<TkelList>(0, 8, true))
{
}

TkelSentencesItem::~TkelSentencesItem()
{
    rtl::Free(FSentenceList);
}

std::string_view TkelSentencesItem::NameView()
{
    TkelSentenceItem* base = Sentence(0);
    return base ? std::string_view(base->Text) : std::string_view();
}

TkelSentenceItem* TkelSentencesItem::Sentence(int32_t Index) const
{
    return CachedAs<TkelSentenceItem>(FSentenceList->ElementAt(Index));
}

int32_t TkelSentencesItem::Count() const
{
    return FSentenceList->GetSize();
}

void TkelSentencesItem::Add(TkelSentenceItem* Sentence)
{
    FSentenceList->Add(Sentence);
}

void TkelSentencesItem::SetBaseRegion(int32_t Index)
{
    if (Index > 0 && Index < Count())
        FSentenceList->Swap(0, Index);
}

TkelSentencesItem* TkelSentencesItem::Copy() const
{
    TkelSentencesItem* copy = rtl::New<TkelSentencesItem>();
    for (int32_t i = 0; i < Count(); ++i) {
        TkelSentenceItem* sentence = Sentence(i);
        copy->Add(rtl::New<TkelSentenceItem>(sentence->Text, sentence->Status));
    }
    return copy;
}

void TkelSentencesSet::SetBaseRegion(int32_t Index)
{
    // Refuse a change that would leave two sentences with one base text: the set
    // would have to drop all but one of them.
    std::vector<std::string> baseTexts;
    baseTexts.reserve(static_cast<size_t>(GetSize()));
    for (int32_t i = 0; i < GetSize(); ++i) {
        auto* item = rtl::As<TkelSentencesItem>(GetElement(i));
        TkelSentenceItem* sentence = Index > 0 ? item->Sentence(Index) : nullptr;
        baseTexts.push_back(sentence ? sentence->Text : item->GetName());
    }
    std::sort(baseTexts.begin(), baseTexts.end());
    auto twice = std::adjacent_find(baseTexts.begin(), baseTexts.end());
    if (twice != baseTexts.end())
        throw EkelI18nDBError(
            rtl::Format("Cannot make region %d the base region: two sentences would have the base text '%s'.",
                        {Index, *twice}));

    TkelSentencesSet* rebased = rtl::New<TkelSentencesSet>();
    for (int32_t i = 0; i < GetSize(); ++i) {
        auto* item = rtl::As<TkelSentencesItem>(GetElement(i));
        item->SetBaseRegion(Index);
        rebased->Add(item);
    }
    Assign(rebased);
    rtl::Free(rebased);
}

// ---------------------------------------------------------------- supported regions

TkelSupportedRegion* TkelSupportedRegionSet::GetByIndex(int32_t Index) const
{
    for (int32_t i = 0; i < GetSize(); ++i) {
        auto* region = rtl::As<TkelSupportedRegion>(GetElement(i));
        if (region->Index == Index)
            return region;
    }
    return nullptr;
}

TkelSupportedRegion* TkelSupportedRegionSet::AddRegion(const std::string& Language, const std::string& Country)
{
    auto* region = rtl::New<TkelSupportedRegion>(Language, Country, GetSize());
    if (Add(region))
        return region;
    rtl::Free(region);
    return nullptr;
}

void TkelSupportedRegionSet::RemoveRegion(int32_t Index)
{
    if (TkelSupportedRegion* region = GetByIndex(Index))
        Remove(region);
    for (int32_t i = 0; i < GetSize(); ++i) {
        auto* region = rtl::As<TkelSupportedRegion>(GetElement(i));
        if (region->Index > Index)
            --region->Index;
    }
}

void TkelSupportedRegionSet::SetBaseRegion(int32_t Index)
{
    TkelSupportedRegion* region = GetByIndex(Index);
    TkelSupportedRegion* base = GetBaseRegion();
    if (!region || region == base)
        return;
    region->Index = 0;
    if (base)
        base->Index = Index;
}

// ---------------------------------------------------------------- TkelTranslationDB

TkelTranslationDB::TkelTranslationDB(const std::string& FileName, TkelLog* Log)
    : TkelI18nDB(FileName, Log),
      FSupportedRegions(rtl::New<TkelSupportedRegionSet>()),
      FSentences(rtl::New<TkelSentencesSet>())
{
}

TkelTranslationDB::TkelTranslationDB(const std::string& FileName, TkelLog* Log, std::string Text)
    : TkelTranslationDB(FileName, Log)
{
    SetPendingText(std::move(Text));
}

TkelTranslationDB::~TkelTranslationDB()
{
    rtl::Free(FSupportedRegions);
    rtl::Free(FSentences);
}

void TkelTranslationDB::AfterConstruction()
{
    TkelI18nDB::AfterConstruction();
    if (HasPendingText() || !FFileName.empty())
        Parse();
}

int32_t TkelTranslationDB::GetRegionIdx(TkelRegionItem* Region) const
{
    if (!Region)
        return -1;
    TRegionCache& cache = FRegionCache;
    const uint64_t change = FSupportedRegions->Changes();
    if (!cache.Valid || cache.Change != change || cache.Language != Region->Language() ||
        cache.Country != Region->Country()) {
        cache.Found = CachedAs<TkelSupportedRegion>(FSupportedRegions->GetByName(Region->GetName()));
        cache.Language = Region->Language();
        cache.Country = Region->Country();
        cache.Change = change;
        cache.Valid = true;
    }
    // The index is read each time: it may be set in place.
    return cache.Found ? cache.Found->Index : -1;
}

TkelSentencesItem* TkelTranslationDB::GetSentences(const std::string& Text) const
{
    return CachedAs<TkelSentencesItem>(FSentences->GetByName(Text));
}

// The sentences read so far, in file order, before they go into the set: the
// set takes them sorted, each at its end, so that reading rows in any order
// costs n log n rather than a sorted insertion (n moves) per row. A base text
// read before is refused as the set would refuse it.
class TkelTranslationDB::TPendingSentences {
public:
    TPendingSentences() = default;
    TPendingSentences(const TPendingSentences&) = delete;
    TPendingSentences& operator=(const TPendingSentences&) = delete;
    ~TPendingSentences()
    {
        for (const TPending& pending : FItems)
            rtl::Free(pending.item);
    }

    // Takes Item over; false, leaving it to the caller, when its base text was
    // read before.
    bool Add(TkelSentencesItem* Item)
    {
        const std::string_view name = Item->NameView();
        if (!FNames.insert(name).second)
            return false;
        FItems.push_back({name, Item});
        return true;
    }

    // Hands every sentence to Set in the order of the base texts.
    void MoveTo(TkelSentencesSet* Set)
    {
        std::sort(FItems.begin(), FItems.end(),
                  [](const TPending& a, const TPending& b) { return a.name < b.name; });
        FNames.clear();
        std::vector<TPending> items;
        items.swap(FItems);
        size_t next = 0;
        try {
            for (; next < items.size(); ++next)
                if (!Set->Add(items[next].item))
                    rtl::Free(items[next].item);
        } catch (...) {
            FItems.assign(items.begin() + static_cast<std::ptrdiff_t>(next), items.end());
            throw;
        }
    }

private:
    struct TPending {
        std::string_view name;  // the base text, which stays in place while the item lives
        TkelSentencesItem* item;
    };
    std::vector<TPending> FItems;
    std::unordered_set<std::string_view> FNames;  // the names of FItems
};

void TkelTranslationDB::Parse()
{
    {
        ScannerScope scanner(this);
        Accept(tkLeftBrace);
        Accept(tkHeader);
        Accept(tkRightBrace);
        ParseVersion();
        if (!FVersion->IsEqual(1, 0, 0, 0) && !FVersion->IsEqual(1, 0, 1, 0) && !FVersion->IsEqual(1, 0, 2, 0))
            LogMsg(999940, "Parse", {FFileName, ScannerLine(), FVersion->ToString()});
        Accept(tkCompression);
        Accept(tkEquals);
        Check(tkIdent);
        if (FToken->Text != "None")
            LogMsg(999923, "Parse", {FFileName, ScannerLine()});
        NextToken();

        // A region named twice is passed over and takes no index, so that the
        // indexes stay 0 to n-1.
        Accept(tkLanguages);
        Accept(tkEquals);
        std::string language;
        std::string country;
        for (;;) {
            ParseRegionId(language, country);
            if (!FSupportedRegions->AddRegion(language, country))
                LogMsg(999924, "Parse", {FFileName, ScannerLine(), language + "_" + country});
            if (FToken->Kind != tkComma)
                break;
            NextToken();
        }

        // An unknown base language leaves the first region as the base.
        Accept(tkBaseLanguage);
        Accept(tkEquals);
        ParseRegionId(language, country);
        int32_t baseIndex = 0;
        if (auto* base = rtl::As<TkelSupportedRegion>(FSupportedRegions->GetByName(language + "_" + country)))
            baseIndex = base->Index;

        Accept(tkLeftBrace);
        Accept(tkSentences);
        Accept(tkRightBrace);
        TPendingSentences pending;
        while (FToken->Kind == tkString)
            ParseSentences(baseIndex, pending);
        pending.MoveTo(FSentences);
        CheckEndOfText();
        FSupportedRegions->SetBaseRegion(baseIndex);
    }
    if (FHasErrors)
        throw EkelI18nDBError("Error reading translation database.");
    TkelSupportedRegion* base = FSupportedRegions->GetBaseRegion();
    LogMsg(999949, "Parse",
           {FFileName, FVersion->ToString(), FSupportedRegions->GetSize(), FSupportedRegions->ToString(),
            base ? base->GetName() : std::string(), FSentences->GetSize()});
}

// One line of sentences. Each is rotated to the base region as it is read, so
// that its place in the set, and the check for a repeated base text, go by the
// base region's text.
void TkelTranslationDB::ParseSentences(int32_t BaseIndex, TPendingSentences& Pending)
{
    const bool withStatus = FVersion->IsAtLeast(1, 0, 1, 0);
    const bool doubledEscapes = FVersion->IsAtMost(1, 0, 1, 0);
    TkelSentencesItem* item = rtl::New<TkelSentencesItem>();
    try {
        for (bool first = true;; first = false) {
            if (!first)
                Accept(tkComma);
            Check(tkString);
            std::string text = std::move(FToken->Text);
            NextToken();
            std::string status;
            if (withStatus) {
                Accept(tkComma);
                Check(tkString);
                status = std::move(FToken->Text);
                NextToken();
            }
            if (doubledEscapes) {
                text = UndoubleEscapes(text);
                status = UndoubleEscapes(status);
            }
            item->Add(rtl::New<TkelSentenceItem>(std::move(text), std::move(status)));
            if (FToken->Kind != tkComma)
                break;
        }
        item->SetBaseRegion(BaseIndex);
        int32_t count = item->Count();
        if (Pending.Add(item)) {
            item = nullptr;  // held until the set takes it
        } else {
            LogMsg(999942, "ParseSentences", {FFileName, ScannerLine(), item->GetName()});
            rtl::FreeAndNil(item);
        }
        if (count != FSupportedRegions->GetSize())
            LogMsg(999941, "ParseSentences", {FFileName, ScannerLine()});
        Accept(tkSemiColon);
    } catch (...) {
        rtl::Free(item);
        throw;
    }
}

void TkelTranslationDB::Save(const std::string& FileName)
{
    rtl::WriteFileAtomically(FileName.empty() ? FFileName : FileName, SaveToText());
}

std::string TkelTranslationDB::SaveToText() const
{
    auto refuse = [this](const std::string& reason) {
        throw EkelI18nDBError(rtl::Format("Cannot save translation database %s: %s.", {FFileName, reason}));
    };
    const int32_t count = FSupportedRegions->GetSize();
    if (count == 0)
        refuse("it supports no region");
    std::vector<TkelSupportedRegion*> byIndex(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto* region = rtl::As<TkelSupportedRegion>(FSupportedRegions->GetElement(i));
        if (!IsRegionCode(region->Language()) || !IsRegionCode(region->Country()))
            refuse("the region name " + region->GetName() + " cannot be read back");
        if (region->Index < 0 || region->Index >= count || byIndex[static_cast<size_t>(region->Index)])
            refuse("the region indexes are not 0 to " + std::to_string(count - 1));
        byIndex[static_cast<size_t>(region->Index)] = region;
    }

    // Every sentence is checked before anything is written; the sizes found on
    // the way let the text be made in one piece.
    std::string fault;
    size_t size = 200 + 6 * static_cast<size_t>(count);
    std::vector<const TkelSentenceItem*> sentences;  // row by row, in index order
    sentences.reserve(static_cast<size_t>(FSentences->GetSize()) * static_cast<size_t>(count));
    std::string_view previous;
    for (int32_t row = 0; row < FSentences->GetSize(); ++row) {
        auto* item = rtl::As<TkelSentencesItem>(FSentences->GetElement(row));
        // A base text edited in place leaves the set as it was: the reader
        // would drop a repeated text and could not find one out of order.
        const std::string_view name = item->NameView();
        if (row > 0 && name == previous)
            refuse("two sentences have the base text '" + std::string(name) + "'");
        if (row > 0 && name < previous)
            refuse("the sentence '" + std::string(name) + "' is not in the order of the base texts");
        previous = name;
        if (item->Count() != count)
            refuse("the sentence '" + item->GetName() + "' has " + std::to_string(item->Count()) +
                   " translations for " + std::to_string(count) + " regions");
        for (int32_t i = 0; i < count; ++i) {
            TkelSentenceItem* sentence = item->Sentence(i);
            if (!IsEscapedText(sentence->Text, &fault) || !IsEscapedText(sentence->Status, &fault))
                refuse("the sentence '" + item->GetName() + "' in region " +
                       byIndex[static_cast<size_t>(i)]->GetName() + " holds " + fault);
            size += sentence->Text.size() + sentence->Status.size() + 6;
            sentences.push_back(sentence);
        }
    }

    std::string out;
    out.reserve(size + size / 16);  // room for the quotes' escapes
    out += "[Header]\r\nVersion=1.0.2\r\nCompression=None\r\nLanguages=";
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += byIndex[static_cast<size_t>(i)]->GetName();
    }
    out += "\r\nBaseLanguage=" + byIndex[0]->GetName() + "\r\n[Sentences]\r\n";
    for (size_t i = 0; i < sentences.size(); ++i) {
        AppendQuoted(out, sentences[i]->Text);
        out += ',';
        AppendQuoted(out, sentences[i]->Status);
        if ((i + 1) % static_cast<size_t>(count) != 0)
            out += ',';
        else
            out += ";\r\n";
    }
    return out;
}
