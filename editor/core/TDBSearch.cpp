/*
 * Holds the text rules behind finding, replacing and merging sentences in a translation database,
 * with no window involved. Whole-word matching decodes the character on each side of a hit. A byte
 * run that forms valid UTF-8 is read as UTF-8; any other byte is read as Windows-1252, so both
 * encodings a database may hold get the same answer. Case-insensitive search folds text and
 * pattern once and maps hit positions straight back onto the unfolded text. FilterSimilar
 * snapshots the sentences set and strips each item with SimilarText. It then re-adds the item or
 * merges it into one of the same name, carrying the user's answer from item to item.
 */
#include "TDBSearch.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "SysUtils.h"
#include "TDBModel.h"
#include "kelTranslationDB.h"

#include <algorithm>
#include <vector>

RTL_IMPLEMENT_CLASS(TkelTDBSearchOptions, rtl::TObject)

TkelTDBSearchOptions::TkelTDBSearchOptions()
    : Direction(sdDown),
      MatchWholeWord(false),
      MatchCase(false),
      ReplaceAll(true),
      OnlySelectedRegions(false),
      SearchRegions(rtl::New<TkelSupportedRegionSet>())
{
}

TkelTDBSearchOptions::~TkelTDBSearchOptions()
{
    rtl::Free(SearchRegions);
}

// Every region passes unless OnlySelectedRegions is set. In that case a null region fails, and any
// other region passes only when SearchRegions holds a region of the same name.
bool TkelTDBSearchOptions::Searches(TkelSupportedRegion* Region) const
{
    if (!OnlySelectedRegions)
        return true;
    return Region && SearchRegions->GetByName(Region->GetName()) != nullptr;
}

// ---------------------------------------------------------------- words

namespace {

bool IsWordLetter1252(uint8_t C)
{
    if ((C >= 0x41 && C <= 0x5A) || (C >= 0x61 && C <= 0x7A))
        return true;
    switch (C) {
    case 0x8A: case 0x8E: case 0x9A: case 0x9E: case 0x9F: case 0xA1: case 0xFF:
        return true;
    default:
        break;
    }
    return (C >= 0xC0 && C <= 0xD7) || (C >= 0xD9 && C <= 0xDD) || (C >= 0xE0 && C <= 0xEF) ||
           (C >= 0xF1 && C <= 0xF6) || (C >= 0xF9 && C <= 0xFD);
}

// The Unicode characters of the Windows-1252 codes 80-9F.
constexpr uint32_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The code point of the UTF-8 sequence that starts at Pos, and its length; a
// byte that begins no valid sequence stands for its Windows-1252 character.
uint32_t DecodeAt(std::string_view Text, size_t Pos, size_t* Length)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(Text[i]); };
    const uint8_t lead = byte(Pos);
    *Length = 1;
    if (lead < 0x80)
        return lead;
    // The lead byte gives the sequence length. A count of 0 (lead bytes 0x80 to 0xC1) means no
    // sequence starts here, and the byte falls through to the single-byte reading below. A
    // sequence cut off by the end of Text is never decoded.
    size_t count = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (count > 0 && Pos + count <= Text.size()) {
        uint32_t cp = lead & (0xFF >> (count + 1));
        bool valid = true;
        for (size_t i = 1; i < count && valid; ++i) {
            valid = (byte(Pos + i) & 0xC0) == 0x80;
            cp = (cp << 6) | (byte(Pos + i) & 0x3F);
        }
        if (valid) {
            *Length = count;
            return cp;
        }
    }
    // Bytes 80 to 9F map through the table, and an empty slot keeps the byte's own value. From A0
    // up, a Windows-1252 byte equals its code point.
    if (lead < 0xA0)
        return kCp1252High[lead - 0x80] ? kCp1252High[lead - 0x80] : lead;
    return lead;
}

// The code point of the character that ends just before Pos (Pos > 0).
uint32_t DecodeBefore(std::string_view Text, size_t Pos)
{
    // Needs Pos > 0. Steps back over at most three continuation bytes, never before index 0; for
    // "aé" (61 C3 A9) with Pos 3 it stops at 1 and decodes 0xE9. The result counts only when the
    // sequence ends exactly at Pos; otherwise the single byte before Pos is used.
    size_t start = Pos - 1;
    for (size_t back = 0; back < 3 && start > 0 && (static_cast<uint8_t>(Text[start]) & 0xC0) == 0x80; ++back)
        --start;
    size_t length = 0;
    const uint32_t cp = DecodeAt(Text, start, &length);
    if (start + length == Pos)
        return cp;
    // Not one sequence: the byte before Pos alone.
    return DecodeAt(Text, Pos - 1, &length);
}

}  // namespace

// Code points up to 0xFF use the Windows-1252 byte rules, except the C1 controls, which are never
// letters. Characters that Windows-1252 places at 80-9F map back to their byte there. Everything
// else beyond Latin-1 counts as a letter.
bool IsWordLetter(uint32_t CodePoint)
{
    if (CodePoint < 0x80)
        return IsWordLetter1252(static_cast<uint8_t>(CodePoint));
    for (uint32_t i = 0; i < 32; ++i)
        if (kCp1252High[i] == CodePoint && CodePoint > 0xFF)
            return IsWordLetter1252(static_cast<uint8_t>(0x80 + i));
    if (CodePoint >= 0x80 && CodePoint <= 0x9F)
        return false;  // C1 controls
    if (CodePoint <= 0xFF)
        return IsWordLetter1252(static_cast<uint8_t>(CodePoint));
    return true;
}

namespace {

// Text and Find prepared for comparing: folded when case does not count
// (the folding keeps every character's byte length, so positions agree).
struct TFolded {
    std::string Text;
    std::string Find;
};

// With MatchCase both strings are only copied; otherwise both are lowered with AnsiLowerCase.
// Callers rely on the folding keeping byte lengths, so an index in the folded text names the same
// character in the original.
TFolded Fold(std::string_view Text, std::string_view Find, bool MatchCase)
{
    if (MatchCase)
        return {std::string(Text), std::string(Find)};
    return {rtl::AnsiLowerCase(Text), rtl::AnsiLowerCase(Find)};
}

}  // namespace

// Only the first occurrence in the folded strings is examined, and an empty Find never matches.
// Whole-word checks then read the original Text just before the hit and at hit + Find's length.
bool TextMatches(std::string_view Text, std::string_view Find, bool MatchCase, bool MatchWholeWord)
{
    if (Find.empty())
        return false;
    const TFolded folded = Fold(Text, Find, MatchCase);
    const size_t at = folded.Text.find(folded.Find);
    if (at == std::string::npos)
        return false;
    if (!MatchWholeWord)
        return true;
    if (at > 0 && IsWordLetter(DecodeBefore(Text, at)))
        return false;
    const size_t end = at + Find.size();
    size_t length = 0;
    return end >= Text.size() || !IsWordLetter(DecodeAt(Text, end, &length));
}

// Copies the original text between hits and puts Replace in place of each hit, so unmatched text
// keeps its case. The search resumes after each hit, so hits never overlap and Replace is never
// searched: "aaa" with "aa" → "b" gives "ba".
std::string ReplaceText(std::string_view Text, std::string_view Find, std::string_view Replace, bool MatchCase)
{
    if (Find.empty())
        return std::string(Text);
    const TFolded folded = Fold(Text, Find, MatchCase);
    std::string result;
    size_t start = 0;
    for (size_t at = folded.Text.find(folded.Find); at != std::string::npos;
         at = folded.Text.find(folded.Find, start)) {
        result.append(Text.substr(start, at - start)).append(Replace);
        start = at + Find.size();
    }
    return result.append(Text.substr(start));
}

// ---------------------------------------------------------------- similar sentences

std::string SimilarText(const std::string& Text, bool IgnoreAmpersands, const std::vector<std::string>& Suffixes)
{
    std::string result;
    // A lone ampersand is dropped. Of a pair, the first is dropped and the second appends "&&", so
    // "&&File" stays "&&File" and "&File" becomes "File".
    if (IgnoreAmpersands) {
        result.reserve(Text.size());
        for (size_t i = 0; i < Text.size(); ++i) {
            if (Text[i] != '&')
                result += Text[i];
            else if (i > 0 && Text[i - 1] == '&')
                result += "&&";
        }
    } else {
        result = Text;
    }
    // Suffixes are tried in order, and only the first one the text ends with is cut, once. With
    // {":", "..."}, "Name::" becomes "Name:" and "&Open..." becomes "Open".
    for (const std::string& suffix : Suffixes) {
        if (suffix.empty() || result.size() < suffix.size())
            continue;
        if (result.compare(result.size() - suffix.size(), suffix.size(), suffix) == 0) {
            result.erase(result.size() - suffix.size());
            break;
        }
    }
    return result;
}

namespace {

bool Stops(TkelButton Answer)
{
    return Answer == mbtnCancel || Answer == mbtnCloseDlg;
}

bool AnsweredForAll(TkelButton Answer)
{
    return Answer == mbtnNoToAll || Answer == mbtnYesToAll || Stops(Answer);
}

// Merges Copy into the texts and statuses of Existing (given as Merged,
// changed in place). Answers false when the user stopped.
bool MergeSentences(TkelSentencesItem* Copy, std::vector<std::pair<std::string, std::string>>& Merged,
                    const TSimilarOptions& Options, TkelButton& Answer)
{
    for (int32_t i = 0; i < Copy->Count() && i < static_cast<int32_t>(Merged.size()); ++i) {
        const TkelSentenceItem* mine = Copy->Sentence(i);
        auto& [text, status] = Merged[static_cast<size_t>(i)];
        // Only region indexes both items hold are merged. An empty existing text takes the copy's
        // text without a question but keeps its own status.
        if (text.empty()) {
            text = mine->Text;
            continue;
        }
        const bool differs = mine->Text != text || mine->Status != status;
        if (mine->Text.empty() || !Options.Confirm || !differs)
            continue;
        // Answer carries over from earlier sentences and items. Only Yes or Yes to all takes the
        // copy's text and status; No, No to all and an unset answer (no Ask given) keep the
        // existing pair.
        if (!AnsweredForAll(Answer) && Options.Ask)
            Answer = Options.Ask(text, status, mine->Text, mine->Status);
        if (Stops(Answer))
            return false;
        if (Answer == mbtnYes || Answer == mbtnYesToAll) {
            text = mine->Text;
            status = mine->Status;
        }
    }
    return true;
}

}  // namespace

// Elements are snapshotted first because the loop removes items from the set and adds items to it.
bool FilterSimilar(TTDBModel& Model, const TSimilarOptions& Options)
{
    TkelSentencesSet* sentences = Model.Sentences();
    std::vector<rtl::TObject*> items;
    items.reserve(static_cast<size_t>(sentences->GetSize()));
    for (int32_t i = 0; i < sentences->GetSize(); ++i)
        items.push_back(sentences->GetElement(i));
    const int32_t total = static_cast<int32_t>(items.size());
    TkelButton answer = mbtnUnknown;
    bool completed = true;
    for (int32_t done = 0; done < total; ++done) {
        if (Stops(answer)) {
            completed = false;
            break;
        }
        if (Options.Progress)
            Options.Progress(done + 1, total);
        auto* item = rtl::As<TkelSentencesItem>(items[static_cast<size_t>(done)]);
        // The item is held while it is out of the set, because the stopped path below adds this
        // same object back.
        const TObjectItemRef hold(item);
        rtl::Owned<TkelSentencesItem> copy(item->Copy());
        sentences->Remove(item);
        for (int32_t i = 0; i < copy->Count(); ++i) {
            TkelSentenceItem* sentence = copy->Sentence(i);
            sentence->Text = SimilarText(sentence->Text, Options.IgnoreAmpersands, Options.Suffixes);
        }
        // The name is read after the sentences are stripped. An empty name drops the item, since
        // its copy is never added.
        const std::string base(copy->NameView());
        if (base.empty())
            continue;
        TkelSentencesItem* existing = Model.ItemByName(base);
        if (!existing) {
            sentences->Add(copy.Release());
            continue;
        }
        // Existing texts are merged in a scratch list and written back only after the whole merge
        // succeeds, so a stop leaves the existing item unchanged.
        std::vector<std::pair<std::string, std::string>> merged;
        for (int32_t i = 0; i < existing->Count(); ++i)
            merged.emplace_back(existing->Sentence(i)->Text, existing->Sentence(i)->Status);
        if (!MergeSentences(copy.Get(), merged, Options, answer)) {
            // Stopped: the item being merged goes back as it was.
            sentences->Add(item);
            completed = false;
            break;
        }
        for (int32_t i = 0; i < existing->Count(); ++i) {
            existing->Sentence(i)->Text = merged[static_cast<size_t>(i)].first;
            existing->Sentence(i)->Status = merged[static_cast<size_t>(i)].second;
        }
    }
    // The set and its sentences were changed directly, so the views reload once here, also after a
    // stop.
    Model.Reload(csDocument);
    return completed;
}
