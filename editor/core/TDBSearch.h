// Searching and replacing in a translation database, and the merge of
// similar sentences: the rules without a window. The grid walks its cells
// in display order with these rules (TDBGrid.h); the find dialog fills the
// options; the similar-sentences wizard runs FilterSimilar.
#pragma once

#include "Object.h"
#include "kelUserMessages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TkelSupportedRegion;
class TkelSupportedRegionSet;
class TTDBModel;

// The options of a search, owned by the find dialog.
class TkelTDBSearchOptions : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelTDBSearchOptions)
public:
    TkelTDBSearchOptions();
    ~TkelTDBSearchOptions() override;

    uint8_t Direction;  // 1 up, 2 down
    bool MatchWholeWord;
    bool MatchCase;
    bool ReplaceAll;
    bool OnlySelectedRegions;
    // The regions searched when OnlySelectedRegions is set (not owning the
    // regions' databases: the set holds its own references).
    TkelSupportedRegionSet* SearchRegions;

    // Whether Region is searched under these options.
    bool Searches(TkelSupportedRegion* Region) const;
};

constexpr uint8_t sdUp = 1;
constexpr uint8_t sdDown = 2;

// Whether the character (a Unicode code point) is a letter of a word for
// whole-word matching: the letters of Windows-1252 (A-Z, a-z, Š Ž š ž Ÿ ¡,
// À-Ö, Ù-Ý, à-ï, ñ-ö, ù-ý, ÿ) and every character beyond Latin-1 that
// Windows-1252 does not hold. Digits, the underscore, punctuation, Ø, Þ, ß,
// ð, ÷, ø and þ separate words.
bool IsWordLetter(uint32_t CodePoint);

// Whether a cell's Text matches Find under the options' case and
// whole-word rules (the column and region rules are the grid's). Without
// MatchCase letters compare without regard to case (the letters of
// Latin-1, Latin Extended-A, Greek and Cyrillic). With MatchWholeWord only
// the first occurrence is examined: it matches when the characters around
// it are no word letters.
bool TextMatches(std::string_view Text, std::string_view Find, bool MatchCase, bool MatchWholeWord);

// Text with every occurrence of Find replaced by Replace, ignoring case (as
// TextMatches does without MatchCase) or not.
std::string ReplaceText(std::string_view Text, std::string_view Find, std::string_view Replace, bool MatchCase);

// The merge of similar sentences (the wizard's Filter).
struct TSimilarOptions {
    bool IgnoreAmpersands = true;
    bool Confirm = false;
    std::vector<std::string> Suffixes = {":", "..."};
    // The question 100106 with the existing text and status and the new
    // ones; answers a button.
    std::function<TkelButton(const std::string& Text, const std::string& Status, const std::string& NewText,
                             const std::string& NewStatus)>
        Ask;
    // Called once per item with the number done so far and the total.
    std::function<void(int32_t Done, int32_t Total)> Progress;
};

// Ampersands dropped (a doubled one stays doubled), then the first suffix
// of Suffixes with which the text ends cut off once.
std::string SimilarText(const std::string& Text, bool IgnoreAmpersands, const std::vector<std::string>& Suffixes);

// Strips ampersands and suffixes from every sentence and merges items
// whose base texts become equal (see the .cpp); an item whose base text
// becomes empty leaves the database. Cancel (or closing a question) ends
// the merge, putting the item being merged back whole. The database is
// changed directly; the model's views get Reload (csDocument) at the end.
// Answers whether the merge ran to the end.
bool FilterSimilar(TTDBModel& Model, const TSimilarOptions& Options);
