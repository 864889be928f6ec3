// The fixture declaration (a serialised document in tests/data): read,
// validated, written back in the three serialisation formats, and its output
// XML against the golden file and against the schema written for it.
#include "DeclarationTestSupport.h"
#include "un_WageDeclarationNL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace decltest;

namespace {

// Reads the fixture from disk on every call, so each helper below edits a fresh copy and no test
// sees another's changes.
std::string FixtureText()
{
    return ReadFile(DataFile("loonaangifte-fixture.xml"));
}

std::string FixtureXML(TBDLoonaangifte* Declaration)
{
    // The root element is named Loonaangifte and takes the namespace the declaration carries, so a
    // document read with another namespace is written under that one.
    return OutputXML(Declaration, "Loonaangifte", Declaration->GetXMLNameSpace());
}

// xmllint's verdict on Xml against the schema of tests/data.
bool SchemaValid(const std::string& Xml)
{
    // The output goes to a temporary file that is removed when this function returns, after
    // xmllint has finished with it.
    TTempFile file("out.xml");
    WriteFile(file.Path(), Xml);
    // Both paths are single-quoted for the shell and all xmllint output is discarded, so only the
    // exit status carries the verdict.
    const std::string command = "xmllint --noout --schema '" + DataFile("loonaangifte-2007-01.xsd") + "' '" +
                                file.Path() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    // The shell returns 127 when it cannot find the command, and that is reported as its own
    // failure so a missing tool is not taken for a schema refusal.
    EXPECT_NE(WEXITSTATUS(status), 127) << "xmllint (Debian package libxml2-utils) is not installed";
    return status == 0;
}

// The fixture with the object property Name of class Cls left out (nil).
std::string WithoutElement(const std::string& Cls, const std::string& Name)
{
    // The lazy [\s\S]*? stops at the first closing tag of the same class, so one element is cut,
    // and format_first_only leaves any later match untouched.
    const std::regex element("<" + Cls + " name=\"" + Name + "\">[\\s\\S]*?</" + Cls + ">");
    const std::string text = FixtureText();
    EXPECT_TRUE(std::regex_search(text, element)) << Cls << " " << Name;
    return std::regex_replace(text, element, "<nil name=\"" + Name + "\"/>", std::regex_constants::format_first_only);
}

// The fixture with the last nil PrUFO (the employee amounts') set to Value.
std::string WithEmployeePrUFO(const std::string& Value)
{
    const std::string nil = "<nil name=\"PrUFO\"/>";
    std::string text = FixtureText();
    // rfind takes the last nil PrUFO in the fixture; on a miss the fixture comes back unchanged
    // after the failed expectation.
    const size_t at = text.rfind(nil);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos
               ? text
               : text.replace(at, nil.size(),
                              "<TBDBedrag9_2 name=\"PrUFO\"><ElementName type=\"String\">PrUFO</ElementName>"
                              "<IsAssigned type=\"Boolean\">True</IsAssigned>"
                              "<IntegerPrecision type=\"Integer\">9</IntegerPrecision>"
                              "<FractionalPrecision type=\"Integer\">2</FractionalPrecision>"
                              "<Value type=\"Real\">" + Value + "</Value></TBDBedrag9_2>");
}

std::string Replaced(const std::string& From, const std::string& To)
{
    std::string text = FixtureText();
    // Only the first occurrence of From is replaced; a missing one fails the expectation and
    // leaves the text as read.
    const size_t at = text.find(From);
    EXPECT_NE(at, std::string::npos) << From;
    return at == std::string::npos ? text : text.replace(at, From.size(), To);
}

}  // namespace

TEST(DeclarationDocument, TheFixtureIsValidAndWritesTheGoldenXML)
{
    TRead read = ReadText(FixtureText());
    ASSERT_TRUE(read.Clean);
    auto* declaration = read.As<TWageDeclarationNL2006>();
    ASSERT_NE(declaration, nullptr);
    EXPECT_TRUE(declaration->IsValid()) << ::testing::PrintToString(declaration->GetValidationErrors()->Texts());
    EXPECT_TRUE(declaration->GetValidationErrors()->Texts().empty());
    EXPECT_EQ(declaration->GetVersion(), "1.0");
    EXPECT_EQ(declaration->GetXMLNameSpace(), "urn:vantrel:loonaangifte:2007-01");

    // The golden file is compared as a whole string, so any change in whitespace or attribute
    // order of the written XML fails here.
    const std::string xml = FixtureXML(declaration);
    EXPECT_EQ(xml, ReadFile(DataFile("loonaangifte-golden.xml")));
    EXPECT_TRUE(SchemaValid(xml));
}

TEST(DeclarationDocument, TheFixtureWritesAndReadsBackEqualInEveryFormat)
{
    TRead fixture = ReadText(FixtureText());
    ASSERT_TRUE(fixture.Clean);
    auto* original = fixture.As<TBDLoonaangifte>();
    for (TFormat format : {TFormat::Binary, TFormat::Xml, TFormat::TypedXml}) {
        SCOPED_TRACE(FormatName(format));
        const std::string written = WriteBytes(original, format);
        TRead back = ReadBytes(written, format);
        ASSERT_TRUE(back.Clean);
        auto* copy = back.As<TWageDeclarationNL2006>();
        ASSERT_NE(copy, nullptr);
        // Equality is checked from both sides, so a difference that IsEqual sees from only one of
        // them still fails.
        EXPECT_TRUE(copy->IsEqual(original));
        EXPECT_TRUE(original->IsEqual(copy));
        EXPECT_TRUE(copy->IsValid());
        // Writing the copy again must give the very same bytes, so the round trip is stable and
        // not only equal in value.
        EXPECT_EQ(WriteBytes(copy, format), written);
        EXPECT_EQ(FixtureXML(copy), FixtureXML(original));
    }
}

// One verdict from the binding and from the schema: what IsValid refuses,
// the schema refuses too, and the binding's first text says why.
TEST(DeclarationDocument, TheBindingAndTheSchemaAgree)
{
    // FirstError is compared only when Valid is false; the valid cases pass an empty text.
    struct Case {
        const char* Name;
        std::string Document;
        bool Valid;
        const char* FirstError;
    };
    const Case cases[] = {
        {"valid", FixtureText(), true, ""},
        {"PrUFO of 0 after PrAWF and PrWgf", WithEmployeePrUFO("0"), true, ""},
        {"choice broken", WithoutElement("TBDBedrag9_2", "PrWgf"), false,
         "Violation of choice constraint on the {'PrAWF', 'PrWGF'} sequence, and 'PrUFO' fields of the "
         "'Werknemergegevens' element."},
        {"required field missing", WithoutElement("TBDWoonpl", "Woonpl"), false,
         "Required field 'Woonpl' in 'AdresBinnenland' is not assigned."},
        {"postal code 999", Replaced("<IntPart type=\"Integer\">1234</IntPart>", "<IntPart type=\"Integer\">999</IntPart>"),
         false, "Format error in 'Pc' field of 'AdresBinnenland'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRead read = ReadText(c.Document);
        // Every case still reads cleanly: the edits break only the declaration's validity, not the
        // serialised document.
        ASSERT_TRUE(read.Clean);
        auto* declaration = read.As<TBDLoonaangifte>();
        EXPECT_EQ(declaration->IsValid(), c.Valid);
        EXPECT_EQ(SchemaValid(FixtureXML(declaration)), c.Valid);
        const std::vector<std::string> errors = declaration->GetValidationErrors()->Texts();
        if (c.Valid) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        // ASSERT ends this case before front() and back() could be taken on an empty list.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), c.FirstError);
        // Each level up to the root adds its format error.
        EXPECT_EQ(errors.back(), "Format error in 'AdministratieveEenheid' field of 'Loonaangifte'.");
    }
}

TEST(DeclarationDocument, ADocumentKeepsItsOwnNamespace)
{
    // Only the first occurrence of the namespace is replaced, and the read object must report the
    // replaced value.
    TRead read = ReadText(Replaced("urn:vantrel:loonaangifte:2007-01", "urn:example:other"));
    ASSERT_TRUE(read.Clean);
    EXPECT_EQ(read.As<TBDLoonaangifte>()->GetXMLNameSpace(), "urn:example:other");
}
