// The parser of the expression language: recursive descent with one token of
// lookahead over the shared scanner. It builds the parse tree of one named
// expression and, as it resolves references against the tree the expression is
// evaluated in, records the dependencies between the expressions' states.
//
// Grammar, from lowest to highest binding ("and" and "or" share one level and
// group to the left, as stored expressions rely on):
//   Expression  = BooleanTerm { ("and" | "or") BooleanTerm }
//   BooleanTerm = [ "not" ] Sum { RelOp Sum }
//   Sum         = Term { ("+" | "-") Term }
//   Term        = Factor { ("*" | "/" | "%") Factor }
//   Factor      = [ "-" | "+" ] Primary
//   Primary     = number | "(" Expression ")" | Path | Conditional
//               | "true" | "false" | "nil" | Function
//   Path        = [ "parent" "." { "parent" "." } | "self" "." ] identifier { "." identifier }
//   Conditional = "if" Expression "then" Expression { "elseif" Expression "then" Expression }
//                 [ "else" Expression ] "fi"
//   Function    = ("Round" | "RoundDown" | "RoundUp") "(" Expression [ "," Expression ] ")"
//               | "Exists" "(" Path ")"
#pragma once

#include "Object.h"
#include "kelExpressionScanner.h"

#include <cstdint>
#include <string>
#include <vector>

class TkelLog;
class TkelExpression;
class TkelExpressionEvaluator;
class TExpressionNode;
class TExpressionPathNode;
class TFunctionNode;
class TExpressionNodeArena;
class TkelList;

class TkelExpressionParser : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelExpressionParser)
public:
    TkelExpressionParser();
    ~TkelExpressionParser() override;

    // The root of Expression's parse tree, owned by the caller. Syntax errors
    // raise EInvalidExpression (992001), a text nested deeper than
    // MaxExpressionDepth EInvalidExpression as well; what was built is freed. Number texts are
    // converted with the platform's decimal separator, which the caller sets
    // to ".".
    TExpressionNode* Parse(TkelExpressionEvaluator* Evaluator, TkelExpression* Expression);

    int32_t LinesParsed() const { return FLinesParsed; }

private:
    void Advance();
    // Node, made for the current token, once the next token is read (freed
    // should reading it raise).
    TExpressionNode* Taken(TExpressionNode* Node);
    void Term(TTokenKind Kind);
    [[noreturn]] void SyntaxError(const std::string& Expected, const std::string& Found, const std::string& Routine);
    // Raises when the text nests deeper than MaxExpressionDepth.
    void CheckDepth();
    TTokenKind Current() const;

    TExpressionNode* ParseExpression();
    TExpressionNode* ParseBooleanTerm();
    TExpressionNode* ParseSum();
    TExpressionNode* ParseTerm();
    TExpressionNode* ParseFactor();
    TExpressionNode* ParsePrimary();
    TExpressionNode* ParseSign();
    TExpressionNode* ParseAdditionOperator();
    TExpressionNode* ParseMultiplicationOperator();
    TExpressionNode* ParseRelationalOperator();
    TExpressionNode* ParseBooleanOperator();
    TExpressionNode* ParseConditional();
    TExpressionNode* ParseFunction();
    TExpressionNode* ParseReference();
    TExpressionPathNode* ParsePath();
    // Left-associative chain: Operand { Operator Operand } while IsOperator.
    template <class IsOperator, class ParseOperand, class ParseOperator>
    TExpressionNode* ParseChain(IsOperator isOperator, ParseOperand parseOperand, ParseOperator parseOperator);

    TkelExpressionEvaluator* FEvaluator = nullptr;
    TkelExpression* FExpression = nullptr;
    TkelLog* FLog = nullptr;
    kelExpressionScanner::TToken* FLookahead = nullptr;
    int32_t FLinesParsed = 0;
    TkelExpressionScanner* FScanner;
    kelExpressionScanner::TToken* FCurrentToken = nullptr;
    int32_t FNesting = 0;  // ParseExpression calls open on the stack
    TExpressionNodeArena* FArena = nullptr;  // where the tree being parsed is made
    kelExpressionScanner::TToken FToken;     // the current token's storage
    std::vector<TkelList*> FArgumentLists;   // ParseFunction's, by FFunctionDepth
    size_t FFunctionDepth = 0;
};

// The parser of the process: made on first use, freed when the library is finalised.
TkelExpressionParser* ExpressionParser();
void FreeExpressionParser();
