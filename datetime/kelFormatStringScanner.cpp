#include "kelFormatStringScanner.h"

#include "ClassBuilder.h"

#include <array>

RTL_IMPLEMENT_CLASS(TToken, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelFormatStringScanner, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelDTFormatScanner, TkelFormatStringScanner)

// ---------------------------------------------------------------- TkelFormatStringScanner

TkelFormatStringScanner::TkelFormatStringScanner() : FToken(new TToken()), FLookahead(new TToken()) {}

TkelFormatStringScanner::~TkelFormatStringScanner()
{
    for (TToken* keyword : FKeywords)
        rtl::Free(keyword);
    rtl::Free(FToken);
    rtl::Free(FLookahead);
}

void TkelFormatStringScanner::AfterConstruction()
{
    rtl::TObject::AfterConstruction();
    InitKeywords();
}

void TkelFormatStringScanner::SetText(const std::string& text)
{
    FText = text;
    FPosition = 1;
    NextToken();
    FToken->Kind = 0;
    FToken->Text.clear();
}

char TkelFormatStringScanner::NextChar()
{
    if (FPosition > static_cast<int32_t>(FText.size())) {
        FCurrentChar = 0;
        return 0;
    }
    FCurrentChar = FText[FPosition - 1];
    ++FPosition;
    return FCurrentChar;
}

// ---------------------------------------------------------------- TkelDTFormatScanner

namespace {

// The keyword table, in table order; the kinds run from 2.
constexpr const char* kKeywords[] = {"h",  "hh",  "H",    "HH", "ap", "AP",  "m",   "mm", "s",    "ss",  "S",
                                     "SS", "bbb", "d",    "dd", "ddd", "dddd", "D",  "DD", "DDD",  "w",   "ww",
                                     "M",  "MM",  "MMM",  "MMMM", "yy", "yyyy", "DST", "GMT", "tz"};
constexpr uint8_t kKinds[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                              18, 28, 29, 30, 19, 20, 21, 22, 23, 24, 25, 26, 27, 31, 32};
static_assert(std::size(kKeywords) == std::size(kKinds));

// Indexes of the keywords that begin with a text, in table order.
class Candidates {
public:
    void Collect(const TKWTable& keywords, const std::string& text)
    {
        count_ = 0;
        for (size_t i = 0; i < keywords.size() && count_ < index_.size(); ++i) {
            const std::string& keyword = keywords[i]->Text;
            if (!keyword.empty() && keyword[0] == text[0] && keyword.compare(0, text.size(), text) == 0)
                index_[count_++] = static_cast<uint8_t>(i);
        }
    }
    // Keeps those that also match the last character of text (the ones before
    // it matched already).
    void Narrow(const TKWTable& keywords, const std::string& text)
    {
        size_t last = text.size() - 1;
        size_t kept = 0;
        for (size_t i = 0; i < count_; ++i) {
            const std::string& keyword = keywords[index_[i]]->Text;
            if (keyword.size() > last && keyword[last] == text[last])
                index_[kept++] = index_[i];
        }
        count_ = kept;
    }
    bool Empty() const { return count_ == 0; }
    size_t First() const { return index_[0]; }

private:
    std::array<uint8_t, 256> index_;  // the first count_ entries are set
    size_t count_ = 0;
};

}  // namespace

void TkelDTFormatScanner::InitKeywords()
{
    for (size_t i = 0; i < std::size(kKeywords); ++i)
        FKeywords.push_back(new TToken(kKinds[i], kKeywords[i]));
}

TToken* TkelDTFormatScanner::NextToken()
{
    FToken->Kind = FLookahead->Kind;
    FToken->Text = FLookahead->Text;
    char c = NextChar();
    if (c == 0) {
        FLookahead->Kind = 0;
        FLookahead->Text.clear();
        return FToken;
    }
    FLookahead->Kind = 1;
    FLookahead->Text.assign(1, c);

    std::string text(1, c);
    Candidates candidates;
    candidates.Collect(FKeywords, text);
    bool brokenOff = false;  // a character ended every candidate
    while (!candidates.Empty()) {
        char next = NextChar();
        if (next == 0)
            break;
        text += next;
        candidates.Narrow(FKeywords, text);
        brokenOff = candidates.Empty();
    }
    // Only the character that ended every candidate is given back. At the end
    // of the pattern nothing ended them, so a keyword cut short there reads as
    // it does before any other character: "DS" at the very end is DST (as is
    // "DS-"), "yyy" is yyyy and "GM" is GMT. Giving the last character back
    // there too would make "DS" read as D followed by S (milliseconds), so a
    // pattern would change meaning when a literal is appended to it.
    if (brokenOff) {
        --FPosition;
        text.pop_back();
        candidates.Collect(FKeywords, text);
    }
    if (!candidates.Empty()) {
        const TToken* keyword = FKeywords[candidates.First()];
        FLookahead->Kind = keyword->Kind;
        FLookahead->Text = keyword->Text;
    }
    return FToken;
}
