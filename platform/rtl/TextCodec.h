// The text boundary: conversions between the byte texts of the system (UTF-8 for
// new text, Windows-1252 in files made by the original program) and UTF-16.
//
// Bytes that do not form valid UTF-8 are read as Windows-1252, one character per
// byte. In the Windows-1252 table the five bytes without a character of their own
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters with the same
// code (U+0081 ...), as Windows' best-fit conversion reads them, so every byte
// has a character and converts back to itself.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view Bytes);

// The well-formed UTF-8 sequence at Bytes[Pos]: its code point in Code and
// its length, or 0 (Code undefined) when the bytes there are none.
size_t DecodeUtf8(std::string_view Bytes, size_t Pos, char32_t& Code);

// Valid UTF-8 converts losslessly; an invalid byte is read as Windows-1252.
std::u16string Utf8ToUtf16(std::string_view Bytes);
// Valid UTF-16 converts losslessly; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view Text);

std::string Win1252ToUtf8(std::string_view Bytes);
// Characters without a Windows-1252 byte become '?'; an invalid UTF-8 byte is read
// as Windows-1252 and so stays as it is.
std::string Utf8ToWin1252(std::string_view Bytes);

// Valid UTF-8 stays as it is; anything else is read as Windows-1252 (files made by
// the original program).
std::string BytesToUtf8(std::string_view Bytes);

}  // namespace rtl
