#include "ReportText.h"

namespace report {

namespace {

// The end of the UTF-8 character that starts at Pos.
size_t CharEnd(std::string_view Text, size_t Pos)
{
    size_t end = Pos + 1;
    while (end < Text.size() && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80)
        ++end;
    return end;
}

// The end of the longest piece of Word from Start that fits Limit, at least
// one character. Characters are measured alone and summed; then the piece is
// measured whole, and lengthened or shortened while shaping (kerning, hinting)
// makes it narrower or wider than the sum.
size_t FittingEnd(std::string_view Word, size_t Start, const TTextWidth& Width, double Limit)
{
    const size_t first = CharEnd(Word, Start);
    size_t end = first;
    double sum = Width(Word.substr(Start, end - Start));
    while (end < Word.size()) {
        const size_t next = CharEnd(Word, end);
        sum += Width(Word.substr(end, next - end));
        if (sum > Limit)
            break;
        end = next;
    }
    while (end < Word.size()) {
        const size_t next = CharEnd(Word, end);
        if (Width(Word.substr(Start, next - Start)) > Limit)
            break;
        end = next;
    }
    while (end > first && Width(Word.substr(Start, end - Start)) > Limit) {
        do
            --end;
        while (end > first && (static_cast<unsigned char>(Word[end]) & 0xC0) == 0x80);
    }
    return end;
}

void WrapParagraph(std::string_view Paragraph, const TTextWidth& Width, double Limit, std::vector<std::string>& Lines)
{
    auto fits = [&](std::string_view Piece) { return Width(Piece) <= Limit; };
    if (Limit <= 0 || fits(Paragraph)) {
        Lines.emplace_back(Paragraph);
        return;
    }
    std::string line;
    size_t pos = 0;
    while (pos < Paragraph.size()) {
        const size_t space = Paragraph.find(' ', pos);
        const std::string_view word =
            Paragraph.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
        pos = space == std::string_view::npos ? Paragraph.size() : space + 1;
        if (!line.empty()) {
            std::string candidate = line + " ";
            candidate += word;
            if (fits(candidate)) {
                line = std::move(candidate);
                continue;
            }
            Lines.push_back(std::move(line));
            line.clear();
        }
        // The word starts a line: split it between characters where it is too wide.
        size_t start = 0;
        while (start < word.size()) {
            const size_t end = FittingEnd(word, start, Width, Limit);
            if (end == word.size()) {
                line = std::string(word.substr(start));
                break;
            }
            Lines.emplace_back(word.substr(start, end - start));
            start = end;
        }
    }
    Lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> WrapText(const std::string& Text, const TTextWidth& Width, double WidthLimit)
{
    std::vector<std::string> lines;
    const std::string_view text(Text);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        WrapParagraph(paragraph, Width, WidthLimit, lines);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

}  // namespace report
