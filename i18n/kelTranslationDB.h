// The translation database (.tdb): every sentence of a program in each of the
// regions the database supports, with a translation status per region.
//
// One region is the base region; in memory it always has index 0. A sentence's
// base-region text is the key by which it is looked up and by which sentences are
// ordered (byte by byte). Texts and statuses are held in the escaped form of the
// database syntax (kelI18nDB.h).
//
// The file, as Save writes it (each line ends with CR LF):
//   [Header]
//   Version=1.0.2
//   Compression=None
//   Languages=en_US,nl_NL           the regions in index order, the base first
//   BaseLanguage=en_US
//   [Sentences]
//   'Yes','Final','Ja','';          text and status per region, in index order
// The reader also takes versions 1.0.0 (texts without statuses) and 1.0.1, whose
// escapes for CR, LF and tab carry a doubled backslash (\\n for \n).
#pragma once

#include "kelI18nDB.h"
#include "kelRegion.h"
#include "kelSets.h"

#include <cstdint>
#include <string>

class TkelList;

// One sentence in one region. Its name is its Text.
class TkelSentenceItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelSentenceItem)
public:
    TkelSentenceItem(std::string Text, std::string Status) : Text(std::move(Text)), Status(std::move(Status)) {}

    std::string GetName() override { return Text; }

    std::string Text;
    std::string Status;
};

// One sentence in every supported region: position i of SentenceList holds the
// sentence of the region with index i. Its name is the text at position 0 (the
// base region's), empty for an empty list.
class TkelSentencesItem : public TkelNameOrderedItem, public virtual IkelNameView {
    RTL_DECLARE_CLASS(TkelSentencesItem)
public:
    TkelSentencesItem();
    ~TkelSentencesItem() override;

    std::string GetName() final { return std::string(NameView()); }
    // The name without a copy, for the set's name search.
    std::string_view NameView() final;

    // The list of TkelSentenceItem, owned.
    TkelList* SentenceList() const { return FSentenceList; }
    // The sentence at Index, nil outside the list.
    TkelSentenceItem* Sentence(int32_t Index) const;
    int32_t Count() const;
    // Appends a sentence (the list takes it over).
    void Add(TkelSentenceItem* Sentence);

    // Exchanges positions 0 and Index (nothing happens when Index is outside the
    // list).
    void SetBaseRegion(int32_t Index);
    // A new item with new sentences of the same texts and statuses.
    TkelSentencesItem* Copy() const;

private:
    TkelList* FSentenceList;
};

// The sentences of a database, ordered by base-region text; two items with the
// same base text cannot both be in it.
class TkelSentencesSet : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TkelSentencesSet)
public:
    using TkelNameOrderedSet::TkelNameOrderedSet;

    // Makes position Index of every item its base position and reorders the set
    // by the new base texts. Raises EkelI18nDBError, and changes nothing, when two
    // items would then have the same base text.
    void SetBaseRegion(int32_t Index);

protected:
    // A base text is not edited while the set holds its sentences (Save refuses
    // a set that was), so lookups may answer from the index by name.
    bool NamesFixed() const override { return true; }
};

class TkelSupportedRegion : public TkelRegionItem {
    RTL_DECLARE_CLASS(TkelSupportedRegion)
public:
    TkelSupportedRegion(const std::string& Language, const std::string& Country, int32_t Index)
        : TkelRegionItem(Language, Country), Index(Index)
    {
    }

    // The position of this region's sentence in every SentenceList.
    int32_t Index;
};

// Ordered by region name. With n regions the indexes are 0 to n-1, and the
// region with index 0 is the base region.
class TkelSupportedRegionSet : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TkelSupportedRegionSet)
public:
    using TkelNameOrderedSet::TkelNameOrderedSet;

    TkelSupportedRegion* GetByIndex(int32_t Index) const;
    // A new region with the next index; nil when the set already holds one of
    // that name.
    TkelSupportedRegion* AddRegion(const std::string& Language, const std::string& Country);
    // Removes the region of that index and closes the gap in the indexes. The
    // sentence lists are the caller's to adjust.
    void RemoveRegion(int32_t Index);
    // The region of that index becomes index 0 and the base region takes Index.
    void SetBaseRegion(int32_t Index);
    TkelSupportedRegion* GetBaseRegion() const { return GetByIndex(0); }
    // Grows with every change to the set (what it holds or their order).
    uint64_t Changes() const { return ChangeCount(); }
};

class TkelTranslationDB : public TkelI18nDB {
    RTL_DECLARE_CLASS(TkelTranslationDB)
    RTL_NEW_ONLY
public:
    // Reads the file FileName unless it is empty (in AfterConstruction: create
    // with rtl::New). A read that fails raises EkelI18nDBError "Error reading
    // translation database." after logging every fault; a file that cannot be
    // opened raises EFOpenError.
    TkelTranslationDB(const std::string& FileName, TkelLog* Log);
    // Reads Text instead of a file; FileName names the database in diagnostics.
    TkelTranslationDB(const std::string& FileName, TkelLog* Log, std::string Text);
    ~TkelTranslationDB() override;

    void AfterConstruction() override;

    // Writes version 1.0.2. Raises EkelI18nDBError, before anything is written,
    // when the database holds what could not be read back: no region, a region
    // name that is not two codes of two identifier characters, indexes that are
    // not 0 to n-1, a sentence with another number of regions, or a text or
    // status that is not in the escaped form.
    void Save(const std::string& FileName) override;
    // The bytes Save writes, after the same checks.
    std::string SaveToText() const;

    TkelSupportedRegionSet* SupportedRegions() const { return FSupportedRegions; }
    TkelSentencesSet* Sentences() const { return FSentences; }

    // The index of the supported region of Region's name, -1 when not supported.
    int32_t GetRegionIdx(TkelRegionItem* Region) const;
    // The sentences whose base text is exactly Text, nil when none.
    TkelSentencesItem* GetSentences(const std::string& Text) const;

protected:
    class TPendingSentences;

    void Parse();
    // One line of sentences, rotated to the base region and kept in Pending.
    void ParseSentences(int32_t BaseIndex, TPendingSentences& Pending);

private:
    // The supported region found for the last region asked for (every lookup
    // asks): good while the set of supported regions is unchanged. The region
    // is known by its language and country, not by its address.
    struct TRegionCache {
        bool Valid = false;
        uint64_t Change = 0;
        std::string Language;
        std::string Country;
        TkelSupportedRegion* Found = nullptr;
    };

    TkelSupportedRegionSet* FSupportedRegions;
    TkelSentencesSet* FSentences;
    mutable TRegionCache FRegionCache;
};
