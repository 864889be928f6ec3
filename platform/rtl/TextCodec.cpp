/*
 * Converts text between UTF-8, UTF-16 and Windows-1252. DecodeUtf8 is the one place that decides
 * what counts as well-formed UTF-8. IsValidUtf8 uses it directly, and NextChar uses it for
 * Utf8ToUtf16 and Utf8ToWin1252. When NextChar gets a rejected sequence, it reads a single byte as
 * Windows-1252, so decoding never fails and always moves forward. Win1252Char and Win1252Byte map
 * each byte to a character and back to the same byte. Because of this, bytes that are not UTF-8
 * come back unchanged from Utf8ToWin1252.
 */
#include "TextCodec.h"


namespace rtl {

namespace {

// Windows-1252 bytes 0x80-0x9F; the other bytes stand for the code point of the
// same value.
constexpr char16_t kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char32_t kReplacement = 0xFFFD;

char32_t Win1252Char(unsigned char byte)
{
    return (byte >= 0x80 && byte <= 0x9F) ? kWin1252High[byte - 0x80] : byte;
}

// The Windows-1252 byte of cp, or -1 when it has none.
int Win1252Byte(char32_t cp)
{
    // Below 0x80 and from 0xA0 to 0xFF, the code point and the byte are equal. Anything else is
    // found by a linear search of the 32-entry table, which also finds the five control characters
    // that stand for themselves.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kWin1252High[i] == cp)
            return 0x80 + i;
    return -1;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

size_t DecodeUtf8(std::string_view bytes, size_t pos, char32_t& cp)
{
    // The caller must pass pos < bytes.size(). Only the lead byte is read before the length check
    // below.
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;  // bounds of the second byte
    unsigned char high = 0xBF;
    // Lead bytes 0xC0 and 0xC1 fall to the else branch because they could only start overlong
    // two-byte forms. Bytes above 0xF4 fall there too, along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        // Narrowing the second byte's range rejects bad sequences before any bits are combined.
        // For example, E0 80 80 (an overlong U+0000) fails because 0x80 < 0xA0, and ED A0 80
        // (U+D800) fails because 0xA0 > 0x9F.
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;  // no overlong forms
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The subtraction cannot wrap because pos < size. A sequence cut short at the end of the text
    // returns 0.
    if (bytes.size() - pos < length)
        return 0;
    if (at(1) < low || at(1) > high)
        return 0;
    // Each continuation byte adds six bits. The second byte was already range-checked, and the
    // loop still tests it as a continuation.
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(at(i)))
            return 0;
        cp = (cp << 6) | (at(i) & 0x3F);
    }
    return length;
}

namespace {

// The next character of bytes at pos: a well-formed UTF-8 sequence, or one byte
// read as Windows-1252. Advances pos.
char32_t NextChar(std::string_view bytes, size_t& pos)
{
    char32_t cp = 0;
    const size_t length = DecodeUtf8(bytes, pos, cp);
    // A zero length consumes exactly one byte. Later bytes of a broken sequence are examined again
    // on their own, so each one becomes a separate Windows-1252 character.
    if (length == 0)
        return Win1252Char(static_cast<unsigned char>(bytes[pos++]));
    pos += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The lead byte carries the top bits and each following byte carries six bits. For
        // example, U+20AC becomes 0xE2 0x82 0xAC.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
        return;
    }
    // Above U+FFFF the value is offset by 0x10000 and split into 10 high bits and 10 low bits,
    // which gives a surrogate pair.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

bool IsValidUtf8(std::string_view Bytes)
{
    char32_t cp = 0;
    for (size_t pos = 0; pos < Bytes.size();) {
        const size_t length = DecodeUtf8(Bytes, pos, cp);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view Bytes)
{
    std::u16string result;
    // Every byte yields at most one UTF-16 unit, and four bytes yield two, so the input size is an
    // upper bound.
    result.reserve(Bytes.size());
    for (size_t pos = 0; pos < Bytes.size();)
        AppendUtf16(result, NextChar(Bytes, pos));
    return result;
}

std::string Utf16ToUtf8(std::u16string_view Text)
{
    std::string result;
    result.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i];
        if (IsHighSurrogate(c) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
            // This is the inverse of AppendUtf16. For example, D83D followed by DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = U+1F600.
            AppendUtf8(result, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (Text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // A lone high surrogate, or a low surrogate that does not follow a high one, becomes
            // U+FFFD.
            AppendUtf8(result, kReplacement);
        } else {
            AppendUtf8(result, c);
        }
    }
    return result;
}

std::string Win1252ToUtf8(std::string_view Bytes)
{
    std::string result;
    result.reserve(Bytes.size());
    for (char byte : Bytes)
        AppendUtf8(result, Win1252Char(static_cast<unsigned char>(byte)));
    return result;
}

std::string Utf8ToWin1252(std::string_view Bytes)
{
    std::string result;
    result.reserve(Bytes.size());
    for (size_t pos = 0; pos < Bytes.size();) {
        const int byte = Win1252Byte(NextChar(Bytes, pos));
        // Invalid UTF-8 bytes were read through Win1252Char and map back to themselves here. Only
        // well-formed characters outside the table become '?'.
        result += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return result;
}

std::string BytesToUtf8(std::string_view Bytes)
{
    // One invalid sequence makes the whole input be read as Windows-1252, valid multi-byte
    // sequences included.
    return IsValidUtf8(Bytes) ? std::string(Bytes) : Win1252ToUtf8(Bytes);
}

}  // namespace rtl
