// What the expression tests share: a log that keeps what it is given, a tree
// with an evaluator, and a rendering of parse trees by node class.
#pragma once

#include "Handles.h"
#include "kelExpression.h"
#include "kelExpressionParseTree.h"
#include "kelLog.h"

#include <memory>
#include <string>
#include <vector>

struct LoggedMessage {
    int32_t Code;
    TkelMessageType Type;
    std::string Origin;
    std::string Caption;
    std::string Text;
};

class TRecordingLog : public TkelLog {
    RTL_DECLARE_CLASS(TRecordingLog)
public:
    TRecordingLog() { SetLevel(llAll); }
    std::vector<LoggedMessage> Messages;
    bool Has(int32_t Code) const;
    int Count(int32_t Code) const;

protected:
    void WriteMessage(const TkelMessage& Message) override;
};


// A tree named Tree with a recording log and an evaluator on it (decimals 2,
// rounding mode 1).
class ExpressionFixture {
public:
    ExpressionFixture();
    ~ExpressionFixture();

    TkelExpression* Add(const std::string& Name, const std::string& Text);
    TkelExpression* Get(const std::string& Path) const;
    double Eval(const std::string& Path);
    // Evaluates a text as the expression X below the root (replacing the text).
    double EvalText(const std::string& Text);
    TExpressionType TypeOf(const std::string& Text);
    // The parse tree of Text as class names: "Add(1, Multiply(2, 3))".
    std::string Shape(const std::string& Text);

    TkelExpressionTree* Tree;
    rtl::Owned<TRecordingLog> Log;
    rtl::Owned<TkelExpressionEvaluator> Evaluator;
};

std::string ShapeOf(TExpressionNode* Node);

// What evaluating Expression answers: its value ("%.17g"), or its exception's
// class and text.
std::string ValueOutcome(TkelExpressionEvaluator* Evaluator, TkelExpression* Expression);
// Its result type's name, or the exception's class and text.
std::string TypeOutcome(TkelExpressionEvaluator* Evaluator, TkelExpression* Expression);
