// The simple types: their rules, declaration texts and serialised form, each
// read from a small document as declarations are.
#include "DeclarationTestSupport.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

using namespace decltest;

namespace {

// Keeps the whole read result; Get casts the read object to T on every call.
template <class T>
struct TElement {
    TRead Read;
    T* Get() const { return Read.As<T>(); }
};

// Reads a one-element document; an unclean read or a missing object fails the test without
// stopping it, so callers still check Get before using it.
template <class T = TBDSimpleType>
TElement<T> ReadElement(const Node& Element)
{
    TElement<T> result{ReadText(Document(Element))};
    EXPECT_TRUE(result.Read.Clean);
    EXPECT_NE(result.Get(), nullptr);
    return result;
}

// Text is the expected AsString result, which is also checked for invalid values.
struct ValidityCase {
    const char* Name;
    Node Element;
    bool Valid;
    const char* Text;
};

}  // namespace

TEST(SimpleTypes, RulesAndTexts)
{
    // The expected texts show the rules: SofiNr pads to nine digits even when invalid (1234 gives
    // "000001234"); a decimal is judged after rounding to its text, so 999999999.997 becomes
    // "1000000000.00" and fails while 999999999.994 passes; a postal code's letters are
    // upper-cased in the text though lower case input is invalid; years are written with four
    // digits, 999 as "0999"; a code outside its values is valid when the document allows it.
    const ValidityCase cases[] = {
        {"three of exactly three", Text("TBDCdSrtIV", "SrtIV", "abc", 3, 3), true, "abc"},
        {"two of exactly three", Text("TBDCdSrtIV", "SrtIV", "ab", 3, 3), false, "ab"},
        {"four of exactly three", Text("TBDCdSrtIV", "SrtIV", "abcd", 3, 3), false, "abcd"},
        {"characters, not bytes", Text("TBDSignNm", "SignNm", "M\xC3\xBCll", 1, 4), true, "M\xC3\xBCll"},
        {"8-bit text", Text("TBDSignNm", "SignNm", "M\xFCll", 4, 4), true, "M\xFCll"},
        {"below the range", Range("TBDNumIV", "NumIV", 0, 1, 99999), false, "0"},
        {"negative in range", Range("TBDBedrag10", "Saldo", -245, -9999999999, 9999999999), true, "-245"},
        {"eight-digit sofi number", Range("TBDSofiNr", "SofiNr", 12345678, 1, 999999999), true, "012345678"},
        {"short sofi number", Range("TBDSofiNr", "SofiNr", 1234, 1, 999999999), false, "000001234"},
        {"decimal at the bound", Decimal("TBDBedrag9_2", "LnSV", 1e9), false, "1000000000.00"},
        {"decimal at the lower bound", Decimal("TBDBedrag9_2", "LnSV", -1e9), false, "-1000000000.00"},
        {"decimal just inside", Decimal("TBDBedrag9_2", "LnSV", 999999999.99), true, "999999999.99"},
        {"decimal just inside below", Decimal("TBDBedrag9_2", "LnSV", -999999999.99), true, "-999999999.99"},
        {"decimal text", Decimal("TBDBedrag9_2", "LnSV", 1234.5), true, "1234.50"},
        {"decimal that rounds to the bound", Decimal("TBDBedrag9_2", "LnSV", 999999999.997), false, "1000000000.00"},
        {"decimal that rounds to the lower bound", Decimal("TBDBedrag9_2", "LnSV", -999999999.995), false,
         "-1000000000.00"},
        {"decimal that rounds inside", Decimal("TBDBedrag9_2", "LnSV", 999999999.994), true, "999999999.99"},
        {"whole decimal that rounds to the bound", Decimal("TBDBedrag9_2", "LnSV", 999999999.6, 9, 0), false,
         "1000000000"},
        {"postal code", PostalCode("Pc", 1234, "AB"), true, "1234AB"},
        {"postal code 999", PostalCode("Pc", 999, "AB"), false, "999AB"},
        {"postal code in lower case", PostalCode("Pc", 1234, "ab"), false, "1234AB"},
        {"postal code of three letters", PostalCode("Pc", 1234, "ABC"), false, "1234ABC"},
        {"wage table 021", Text("TBDLbTab", "LbTab", "021", 3, 3), true, "021"},
        {"wage table 957", Text("TBDLbTab", "LbTab", "957", 3, 3), true, "957"},
        {"wage table 111", Text("TBDLbTab", "LbTab", "111", 3, 3), false, "111"},
        {"wage table 0A1", Text("TBDLbTab", "LbTab", "0A1", 3, 3), false, "0A1"},
        {"wage table too short for its rule", Text("TBDLbTab", "LbTab", "02", 0, 3), false, "02"},
        {"initials", Text("TBDVoorl", "Voorl", "JP", 1, 6), true, "JP"},
        {"initials in lower case", Text("TBDVoorl", "Voorl", "Jp", 1, 6), false, "Jp"},
        {"code", Code(TBDIndicatie::StaticClass(), "IndWW", 'J'), true, "J"},
        {"code not allowed", Code(TBDIndicatie::StaticClass(), "IndWW", 'X'), false, "X"},
        {"code allowed by the document", Code(TBDIndicatie::StaticClass(), "IndWW", 'X', true, "X"), true, "X"},
        {"date", Day("DatAanv", 2007, 1, 31), true, "2007-01-31"},
        {"date before the year 1000", Day("DatAanv", 999, 3, 4), true, "0999-03-04"},
        {"date in the year 1", Day("DatAanv", 1, 1, 1), true, "0001-01-01"},
    };
    for (const ValidityCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto element = ReadElement(c.Element);
        ASSERT_NE(element.Get(), nullptr);
        EXPECT_TRUE(element.Get()->IsAssigned());
        EXPECT_EQ(element.Get()->IsValid(), c.Valid);
        // The decimal text has a point whatever the process's separator is.
        const char separator = rtl::FormatSettings.DecimalSeparator;
        rtl::FormatSettings.DecimalSeparator = ',';
        EXPECT_EQ(element.Get()->AsString(), c.Text);
        EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');
        rtl::FormatSettings.DecimalSeparator = separator;
    }
}

// A declaration date has four digits of year: a date before 0001-01-01 or
// after 9999-12-31 is not valid and has no text, as the day before year 1 and
// a five-digit year would otherwise be written.
TEST(SimpleTypes, DatesOutsideTheFourDigitYearsAreRefused)
{
    // Milliseconds in one day; the cases show that 0 stands for the first moment of 0001-01-01.
    constexpr int64_t day = 86400000;
    const auto dateTime = [](int64_t Millis) {
        return Node{"TBDDateTime", Head("DatTdAanm", true) + "<TkelDateTime name=\"Value\">\n" +
                                        Prop("DateTimeRepr", "Int64", std::to_string(Millis)) + "<nil name=\"TimeZone\"/>\n" +
                                        "</TkelDateTime>\n"};
    };
    const auto date = [](int64_t Millis) {
        return Node{"TBDDate", Head("DatAanv", true) + "<TkelDate name=\"Value\">\n" +
                                    Prop("DateTimeRepr", "Int64", std::to_string(Millis)) + "</TkelDate>\n"};
    };
    const struct {
        const char* Name;
        Node Element;
        // For a null Text the element must be invalid and AsString must throw EConvertError.
        const char* Text;  // nil: refused
    } cases[] = {
        {"the first day", date(0), "0001-01-01"},
        {"the day before", date(-day), nullptr},
        {"a moment before the first day", date(-1), nullptr},
        {"a century before", date(-36524 * day), nullptr},
        {"the last day", date(Millis(9999, 12, 31)), "9999-12-31"},
        {"the day after", date(Millis(9999, 12, 31) + day), nullptr},
        {"a five-digit year", date(Millis(12345, 6, 7)), nullptr},
        {"the first moment", dateTime(0), "0001-01-01T00:00:00"},
        {"a moment before it", dateTime(-1000), nullptr},
        {"the last second", dateTime(Millis(9999, 12, 31) + day - 1000), "9999-12-31T23:59:59"},
        {"the moment after", dateTime(Millis(9999, 12, 31) + day), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto element = ReadElement(c.Element);
        ASSERT_NE(element.Get(), nullptr);
        EXPECT_TRUE(element.Get()->IsAssigned());
        EXPECT_EQ(element.Get()->IsValid(), c.Text != nullptr);
        if (c.Text)
            EXPECT_EQ(element.Get()->AsString(), c.Text);
        else
            EXPECT_THROW(element.Get()->AsString(), rtl::EConvertError);
    }
}

// The last argument false leaves the code unassigned; its value then reads as '\0'.
TEST(SimpleTypes, AnUnassignedCodeReadsNoValue)
{
    // Neither flag set: no "Value" in the document, and none is asked for.
    auto code = ReadElement<TBDEnumeration>(Code(TBDCdAGH::StaticClass(), "CdAGH", '0', false));
    EXPECT_FALSE(code.Get()->IsAssigned());
    EXPECT_EQ(code.Get()->GetValue(), '\0');
    EXPECT_EQ(code.Get()->AssignedFlagName(), "CdAGHCdAGHAs");
    EXPECT_EQ(code.Get()->GetEnumValues().count(), 5u);
}

// After Clear a code is unassigned, holds '\0' and is invalid; a date is unassigned, has no value
// and an empty text.
TEST(SimpleTypes, ClearEmptiesTheValue)
{
    auto code = ReadElement<TBDEnumeration>(Code(TBDGesl::StaticClass(), "Gesl", '9'));
    code.Get()->Clear();
    EXPECT_FALSE(code.Get()->IsAssigned());
    EXPECT_EQ(code.Get()->GetValue(), '\0');
    EXPECT_FALSE(code.Get()->IsValid());

    auto date = ReadElement<TBDDate>(Day("Gebdat", 1970, 5, 17));
    date.Get()->Clear();
    EXPECT_FALSE(date.Get()->IsAssigned());
    EXPECT_EQ(date.Get()->GetValue(), nullptr);
    EXPECT_EQ(date.Get()->AsString(), "");
}

// A date-time whose Value is nil has an empty text and still counts as valid.
TEST(SimpleTypes, ADateTimeWithoutValueHasNoText)
{
    auto dateTime = ReadElement<TBDDateTime>({"TBDDateTime", Head("DatTdAanm", true) + "<nil name=\"Value\"/>\n"});
    EXPECT_EQ(dateTime.Get()->AsString(), "");
    EXPECT_TRUE(dateTime.Get()->IsValid());
}

// Equality looks at element name, type and value text, not at the bounds: value 5 with bounds 1 to
// 9 equals value 5 with 0 to 99.
TEST(SimpleTypes, EqualityNeedsNameTypeAndText)
{
    auto a = ReadElement(Range("TBDNumIV", "NumIV", 5, 1, 9));
    auto same = ReadElement(Range("TBDNumIV", "NumIV", 5, 0, 99));
    auto otherValue = ReadElement(Range("TBDNumIV", "NumIV", 6, 1, 9));
    auto otherName = ReadElement(Range("TBDNumIV", "Other", 5, 1, 9));
    auto otherType = ReadElement(Range("TBDVolgNr", "NumIV", 5, 1, 9));
    EXPECT_TRUE(a.Get()->IsEqual(same.Get()));
    EXPECT_FALSE(a.Get()->IsEqual(otherValue.Get()));
    EXPECT_FALSE(a.Get()->IsEqual(otherName.Get()));
    EXPECT_FALSE(a.Get()->IsEqual(otherType.Get()));
    EXPECT_FALSE(a.Get()->IsEqual(nullptr));
    // The short type name is the class name without its "TBD" prefix.
    EXPECT_EQ(otherType.Get()->ShortTypeName(), "VolgNr");
}

// For every format the copy must read cleanly, equal the original, keep its assigned state, and
// write exactly the bytes the original wrote; the unassigned code is included.
TEST(SimpleTypes, EveryTypeWritesWhatItReads)
{
    const Node elements[] = {
        Text("TBDStrt", "Strt", "Dorpsstraat \xC3\xA9", 1, 24),
        Range("TBDSofiNr", "SofiNr", 12345678, 1, 999999999),
        Decimal("TBDBedrag9_2", "LnSV", 0.1),
        Code(TBDCdRdnGnBijt::StaticClass(), "CdRdnGnBijt", '5'),
        Code(TBDCdRdnGnBijt::StaticClass(), "CdRdnGnBijt", '5', false),
        PostalCode("Pc", 1234, "AB"),
        Day("DatAanv", 2007, 2, 28),
    };
    for (const Node& element : elements) {
        SCOPED_TRACE(element.Class);
        auto read = ReadElement(element);
        for (TFormat format : {TFormat::Binary, TFormat::Xml, TFormat::TypedXml}) {
            SCOPED_TRACE(FormatName(format));
            const std::string written = WriteBytes(read.Get(), format);
            TRead back = ReadBytes(written, format);
            ASSERT_TRUE(back.Clean);
            auto* copy = back.As<TBDSimpleType>();
            EXPECT_TRUE(copy->IsEqual(read.Get()));
            EXPECT_EQ(copy->IsAssigned(), read.Get()->IsAssigned());
            EXPECT_EQ(WriteBytes(copy, format), written);
        }
    }
}
