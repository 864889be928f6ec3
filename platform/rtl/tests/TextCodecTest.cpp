#include "TextCodec.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(TextCodecTest, ValidUtf8RoundTripsThroughUtf16)
{
    struct Case {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"plain ASCII", u"plain ASCII"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9D\x84\x9E", std::u16string{0xD834, 0xDD1E}},  // U+1D11E, a surrogate pair
        {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},  // U+10FFFF, the last code point
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsValidUtf8(c.utf8)) << c.utf8;
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
    // Embedded NUL bytes are characters like any other.
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(Utf8ToUtf16(withNul), std::u16string(u"a\0b", 3));
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(withNul)), withNul);
}

TEST(TextCodecTest, IllFormedUtf8IsRecognised)
{
    const char* const invalid[] = {
        "\x80",              // lone continuation byte
        "\xC0\x80",          // overlong NUL
        "\xC1\xBF",          // overlong
        "\xE0\x80\x80",      // overlong three-byte form
        "\xED\xA0\x80",      // surrogate U+D800
        "\xF0\x80\x80\x80",  // overlong four-byte form
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // lead byte beyond the range
        "\xE2\x82",          // truncated at the end
        "\xE2\x82z",         // truncated before ASCII
        "caf\xE9",           // Windows-1252 text
    };
    for (const char* bytes : invalid)
        EXPECT_FALSE(IsValidUtf8(bytes)) << testing::PrintToString(std::string(bytes));
}

TEST(TextCodecTest, InvalidBytesReadAsWindows1252)
{
    EXPECT_EQ(Utf8ToUtf16("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(Utf8ToUtf16("\x80"), u"\u20AC");
    // Valid sequences around invalid bytes keep their meaning.
    EXPECT_EQ(Utf8ToUtf16("\xC3\xA9\x93x\x94\xE2\x82"), u"\u00E9\u201Cx\u201D\u00E2\u201A");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\x9F")), "\xC5\xB8");  // Ÿ
}

TEST(TextCodecTest, Windows1252TableForTheHighControlRange)
{
    const char16_t expected[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToUtf16(Win1252ToUtf8(one)), std::u16string(1, expected[byte - 0x80])) << byte;
    }
    // Every byte has a character and converts back to itself.
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string utf8 = Win1252ToUtf8(one);
        EXPECT_TRUE(IsValidUtf8(utf8)) << byte;
        EXPECT_EQ(Utf8ToWin1252(utf8), one) << byte;
    }
}

TEST(TextCodecTest, Utf8ToWin1252ReplacesWhatItCannotHold)
{
    struct Case {
        const char* utf8;
        const char* win1252;
    };
    const Case cases[] = {
        {"na\xC3\xAFve \xE2\x82\xAC", "na\xEFve \x80"},
        {"\xC5\xA0koda \xE2\x80\x94 \xE2\x84\xA2", "\x8Akoda \x97 \x99"},
        {"\xC4\x80", "?"},            // U+0100 has no byte
        {"\xC2\x80", "?"},            // U+0080: byte 0x80 is the euro sign
        {"\xC2\x81", "\x81"},         // one of the five bytes read as their own code
        {"\xF0\x9D\x84\x9E!", "?!"},  // one '?' for a character beyond the BMP
        {"caf\xE9", "caf\xE9"},       // an invalid byte stays as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWin1252(c.utf8), c.win1252) << c.utf8;
}

TEST(TextCodecTest, BytesToUtf8DecidesForTheWholeText)
{
    EXPECT_EQ(BytesToUtf8(""), "");
    EXPECT_EQ(BytesToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // "Ã©" in Windows-1252 happens to be valid UTF-8 ("é") and stays.
    EXPECT_EQ(BytesToUtf8("\xC3\xA9"), "\xC3\xA9");
    // One invalid byte makes all of it Windows-1252, the valid-looking pair included.
    EXPECT_EQ(BytesToUtf8("\xC3\xA9 \xE9"), "\xC3\x83\xC2\xA9 \xC3\xA9");
    EXPECT_EQ(BytesToUtf8("\x80\x85"), "\xE2\x82\xAC\xE2\x80\xA6");
}

TEST(TextCodecTest, UnpairedSurrogatesBecomeReplacementCharacters)
{
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800}), replacement);
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00, u'a'}), replacement + "a");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD834, 0xD834, 0xDD1E}), replacement + "\xF0\x9D\x84\x9E");
    EXPECT_TRUE(IsValidUtf8(Utf16ToUtf8(std::u16string{0xDFFF, 0xD800})));
}
