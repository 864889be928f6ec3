/*
 * Unit tests for the expression scanner and the expression message table. Scan drains a scanner
 * into pairs of kind and text, which the cases compare using numeric token kinds. The message
 * tests check texts, message types, captions and origins through the global precision setting and
 * a TRecordingLog. SetExpressionPrecision changes state that later tests share, and the last call
 * leaves it at 2.
 */
#include "ExpressionTestSupport.h"
#include "Handles.h"
#include "kelExpressionMessages.h"
#include "kelExpressionScanner.h"
#include "kelMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Kind and text of every token up to the end.
std::vector<std::pair<int, std::string>> Scan(const std::string& Text)
{
    // ExpressionScanner() gives a shared scanner; each SetText starts scanning the new text from
    // its beginning, which lets every call reuse it.
    TkelExpressionScanner* scanner = ExpressionScanner();
    scanner->SetText(Text);
    std::vector<std::pair<int, std::string>> tokens;
    for (;;) {
        auto* token = scanner->NextToken();
        if (token->Kind == tk::EndOfString)
            return tokens;
        // Only these tokens keep their text: numbers, identifiers, the null symbol for an
        // unrecognised byte, keywords from If to False, and kinds from Self upward. Operators and
        // punctuation are compared by kind alone, with empty text.
        bool hasText = token->Kind == tk::Number || token->Kind == tk::Identifier || token->Kind == tk::NullSymbol ||
                       (token->Kind >= tk::If && token->Kind <= tk::False) || token->Kind >= tk::Self;
        tokens.emplace_back(token->Kind, hasText ? token->Text : "");
    }
}

using Tokens = std::vector<std::pair<int, std::string>>;

}  // namespace

// TokenName reduces the kind modulo 128 first, so 130 names the same token as 2; any index past
// the end-of-string entry gives "unknown".
TEST(ExpressionScanner, TokenNamesFollowTheTable)
{
    EXPECT_EQ(TokenName(0), "null symbol");
    EXPECT_EQ(TokenName(11), "identifier");
    EXPECT_EQ(TokenName(26), "<>");
    EXPECT_EQ(TokenName(31), "Exists");
    EXPECT_EQ(TokenName(35), "RoundUp");
    EXPECT_EQ(TokenName(36), "end of string");
    EXPECT_EQ(TokenName(37), "unknown");
    EXPECT_EQ(TokenName(128 + 2), "+");  // taken modulo 128
}

TEST(ExpressionScanner, OperatorsNumbersAndIdentifiers)
{
    struct Case {
        std::string text;
        Tokens tokens;
    } cases[] = {
        {"a<>b", {{11, "a"}, {26, ""}, {11, "b"}}},
        {"=> =< <= >= < > =", {{28, ""}, {27, ""}, {27, ""}, {28, ""}, {24, ""}, {25, ""}, {8, ""}}},
        {"% ' ) * + , - . / (", {{7, ""}, {6, ""}, {10, ""}, {5, ""}, {2, ""}, {12, ""}, {3, ""}, {13, ""}, {4, ""}, {9, ""}}},
        {"12 1.25 2e3 2.5E-3", {{1, "12"}, {1, "1.25"}, {1, "2e3"}, {1, "2.5E-3"}}},
        {"1.2.3", {{1, "1.2.3"}}},
        {"3E+2", {{1, "3"}, {11, "E"}, {2, ""}, {1, "2"}}},
        {"1.x", {{1, "1"}, {13, ""}, {11, "x"}}},
        {"1e-x", {{1, "1"}, {3, ""}, {11, "x"}}},
        {"1ex", {{1, "1"}, {11, "ex"}}},
        {"_a1 b_2", {{11, "_a1"}, {11, "b_2"}}},
        {"a#", {{11, "a"}, {0, "#"}}},
        {"\xC3\xA9", {{0, "\xC3"}, {0, "\xA9"}}},  // letters are ASCII only
        {std::string("1\0 2", 4), {{1, "1"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

// Keywords match in any letter case, but each token keeps the text as written; IsKeyword compares
// the same way.
TEST(ExpressionScanner, KeywordsInAnyCaseKeepTheirSpelling)
{
    EXPECT_EQ(Scan("If IF if"), (Tokens{{14, "If"}, {14, "IF"}, {14, "if"}}));
    EXPECT_EQ(Scan("eXiStS ROUNDDOWN rounddown"), (Tokens{{31, "eXiStS"}, {34, "ROUNDDOWN"}, {34, "rounddown"}}));
    EXPECT_EQ(Scan("then else elseif fi and or not true false self parent nil Round RoundUp"),
              (Tokens{{15, "then"}, {16, "else"}, {17, "elseif"}, {18, "fi"}, {19, "and"}, {20, "or"},
                      {21, "not"}, {22, "true"}, {23, "false"}, {29, "self"}, {30, "parent"}, {32, "nil"},
                      {33, "Round"}, {35, "RoundUp"}}));
    EXPECT_TRUE(ExpressionScanner()->IsKeyword("ELSEIF"));
    EXPECT_FALSE(ExpressionScanner()->IsKeyword("Wage"));
}

TEST(ExpressionScanner, BlanksCommentsAndLines)
{
    TkelExpressionScanner* scanner = ExpressionScanner();
    scanner->SetText(" \t\r\n  ");
    EXPECT_EQ(scanner->NextToken()->Kind, tk::EndOfString);
    EXPECT_EQ(scanner->NextToken()->Kind, tk::EndOfString);  // every time

    // Comments run from "(*" to "*)" and produce no token, even when they touch each other or a
    // token.
    EXPECT_EQ(Scan("(* x *)1"), (Tokens{{1, "1"}}));
    EXPECT_EQ(Scan("(*a*)(*b**)2(**)"), (Tokens{{1, "2"}}));
    // The star of the opening "(*" cannot close the comment, so "(*)" is still open and the
    // comment ends at the next "*)".
    EXPECT_EQ(Scan("(*)*)3"), (Tokens{{1, "3"}}));

    scanner->SetText("(* one\ntwo\n*) x\ny");
    EXPECT_EQ(scanner->NextToken()->Text, "x");
    EXPECT_EQ(scanner->Line(), 3);
    EXPECT_EQ(scanner->NextToken()->Text, "y");
    EXPECT_EQ(scanner->Line(), 4);
}

TEST(ExpressionScanner, UnterminatedCommentIsReportedWithItsLine)
{
    TRecordingLog log;
    TkelExpressionScanner scanner(&log);
    scanner.SetText("1 +\n(* open *");
    EXPECT_EQ(scanner.NextToken()->Kind, tk::Number);
    EXPECT_EQ(scanner.NextToken()->Kind, tk::Plus);
    try {
        scanner.NextToken();
        FAIL() << "no exception";
    } catch (const EUnterminatedComment& e) {
        // The message shows the whole text, with the comment's opening line, 2, in parentheses.
        EXPECT_STREQ(e.what(), "Error in expression '1 +\n(* open *(2)', comment not terminated.");
    }
    // The scanner logs the error exactly once before it throws.
    ASSERT_EQ(log.Messages.size(), 1u);
    EXPECT_EQ(log.Messages[0].Code, 991001);
    EXPECT_EQ(log.Messages[0].Origin, "TkelExpressionScanner.SkipComment()");
    EXPECT_EQ(log.Messages[0].Caption, "Scanner error");
    EXPECT_EQ(log.Messages[0].Type, mtkError);
}

TEST(ExpressionMessages, TextsKindsAndPrecision)
{
    // Precision is a global setting for how many decimals a double gets in message texts: 3 gives
    // 2.500 and 2 gives 2.50.
    SetExpressionPrecision(3);
    rtl::Owned<TkelMessage> one(kelExpressionMessages::GetMessage(1, "X", {"A", 2.5, "double"}));
    EXPECT_EQ(one->Text(), "Expression 'A' evaluated to 2.500 (double)");
    EXPECT_EQ(one->GetMessageType(), mtkDebug);
    // The origin passed in gets "()" appended.
    EXPECT_EQ(one->Origin(), "X()");
    EXPECT_EQ(GetExpressionMessageText(2, {"A", 2.5, "double"}),
              "Expression 'A' evaluated to 2.500 (double) using the cache.");
    SetExpressionPrecision(2);
    EXPECT_EQ(GetExpressionMessageText(1, {"A", 2.5, "double"}), "Expression 'A' evaluated to 2.50 (double)");

    rtl::Owned<TkelMessage> warning(kelExpressionMessages::GetMessage(100002, "C", {"T.A"}));
    EXPECT_EQ(warning->GetMessageType(), mtkWarning);
    EXPECT_EQ(warning->Caption(), "Expression evaluation warning");
    EXPECT_EQ(warning->Text(), "The expression 'T.A' evaluated to Nil.");

    EXPECT_EQ(GetExpressionMessageText(992020, {"+", "double", "True", "Boolean", "T.X"}),
              "The '+' operator expects a double operand, but 'True' is a Boolean operand in expression 'T.X'.");
    EXPECT_EQ(GetExpressionMessageText(992002, {"T.X", 3, "y"}), "Error in expression 'T.X(3): y': Identifier expected.");
    EXPECT_EQ(GetExpressionMessageText(992004, {"T.X", "z"}), "The expression 'T.X: z' has an invalid type.");
    // A code with no entry gives a not-found text, with the code padded to six digits.
    EXPECT_EQ(GetExpressionMessageText(42), "Message '000042' not found.");
}

// GetMessage does not fail on an unknown code. It returns an error message of its own, whose
// origin is GetMessage() and whose text names the caller.
TEST(ExpressionMessages, UnknownCodeGivesTheNoSuchMessageError)
{
    rtl::Owned<TkelMessage> message(kelExpressionMessages::GetMessage(42, "X"));
    EXPECT_EQ(message->Code(), 999998);
    EXPECT_EQ(message->GetMessageType(), mtkError);
    EXPECT_EQ(message->Caption(), "No such message");
    EXPECT_EQ(message->Origin(), "GetMessage()");
    EXPECT_EQ(message->Text(), "Message '000042' not found, not able to service caller 'X()'.");
}

TEST(ExpressionMessages, ReportGoesToTheLogOrOnlyIntoTheText)
{
    TRecordingLog log;
    std::string text;
    // With a log, the text is returned in Text and also logged, with the origin built from class
    // and method as "Class.Method()".
    ReportExpressionMessage(&log, 992029, "TkelExpressionState", text, {"T.A"}, "Evaluate");
    EXPECT_EQ(text, "A circular reference to expression 'T.A' was encountered.");
    ASSERT_EQ(log.Messages.size(), 1u);
    EXPECT_EQ(log.Messages[0].Origin, "TkelExpressionState.Evaluate()");
    EXPECT_EQ(log.Messages[0].Caption, "Circular reference encountered");
    text.clear();
    // A null log is allowed; only the text is filled.
    ReportExpressionMessage(nullptr, 3, "TDivideNode", text, {"T.A"}, "CalculateValue");
    EXPECT_EQ(text, "A division by zero was encountered when evaluating expression 'T.A'.");
}
