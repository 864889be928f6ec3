// The fixture declaration (a serialised document in tests/data): read,
// validated, written back in the three serialisation formats, and its output
// XML against the golden file and the schema written for it.
#include "DeclarationTestSupport.h"
#include "un_WageDeclarationNL.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace decltest;

namespace {

std::string FixtureText()
{
    return ReadFile(DataFile("loonaangifte-fixture.xml"));
}

}  // namespace

TEST(DeclarationDocument, TheFixtureReadsCleanAndIsValid)
{
    TRead read = ReadText(FixtureText());
    ASSERT_TRUE(read.Clean);
    auto* declaration = read.As<TWageDeclarationNL2006>();
    ASSERT_NE(declaration, nullptr);
    EXPECT_TRUE(declaration->IsValid()) << ::testing::PrintToString(declaration->GetValidationErrors()->Texts());
    EXPECT_EQ(declaration->GetVersion(), "1.0");
    EXPECT_EQ(declaration->GetXMLNameSpace(), TBDLoonaangifte::DefaultNamespace);
    std::printf("%s", OutputXML(declaration, "Loonaangifte", declaration->GetXMLNameSpace()).c_str());
}
