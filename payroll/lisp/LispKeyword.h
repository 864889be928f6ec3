// Keywords of the payroll rule language, the keyword table, and where the
// language writes its errors, traces and output.
//
// The library holds the keywords; the reader and evaluation loop that turn
// program text into keyword calls belong to the host. The loop evaluates the
// arguments of a plain keyword (kind 1) and calls Execute with them; the
// kinds IF, WHILE, CASE, CASEINC, SET/SETG and EXIST mark the keywords whose
// arguments the loop treats specially.
//
// Execute takes the arguments from the front of the list (what it leaves is
// freed with the list) and answers a new value that the caller owns, or nil.
// A problem is written through LispError and the keyword answers its neutral
// result; it never interrupts the program.
//
// The host's connections to the language are seams with a default: the status
// lines (errors; default: the status window, else standard error), the trace control, the default
// output target of PRINC, the input line of READLN, the dataset viewer of
// VIEWDBSET, the component and function stacks written with each error, and
// the connection the database keywords run on.
#pragma once

#include "LispValues.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TUniKvConnection;
namespace db {
class TDataSet;
}

enum TKeyWordKind : int32_t {
    kwFunction = 1,
    kwIf = 2,
    kwWhile = 3,
    kwCase = 4,
    kwCaseInc = 5,
    kwSet = 6,
    kwExist = 7,
};

class TKeyWord : public rtl::TObject {
    RTL_DECLARE_CLASS(TKeyWord)
public:
    TKeyWord(const std::string& Name, int32_t Kind, bool Traced = true);

    const std::string& Name() const { return FName; }
    int32_t Kind() const { return FKind; }
    // False for the keywords that write no trace line.
    bool Traced() const { return FTraced; }

    // The base keyword writes its trace line and answers nil (PROGN).
    virtual TParam* Execute(TParamList& Arguments, TLispEnvironment& Env);
    virtual std::string ParameterHelp() const { return "Hier komt de parameter definitie"; }
    virtual std::string ResultHelp() const { return "Hier komt de output beschrijving"; }
    virtual std::string Description() const { return "Hier moet een uitleg komen te staan"; }

protected:
    // Writes the trace line of this call when tracing is on and the keyword is traced.
    void TraceCall(const TParamList& Arguments) const;

private:
    std::string FName;
    int32_t FKind;
    bool FTraced;
};

// The keyword table: name to keyword, sorted, the first entry of a name kept.
// It owns the keywords.
class TLispKeywordTable {
public:
    TLispKeywordTable() = default;
    ~TLispKeywordTable();
    TLispKeywordTable(const TLispKeywordTable&) = delete;
    TLispKeywordTable& operator=(const TLispKeywordTable&) = delete;

    // Adds KeyWord (taken over); a name already present keeps its keyword and
    // the new one is freed. True when added.
    bool Add(TKeyWord* KeyWord);
    TKeyWord* Find(const std::string& Name) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    std::vector<std::string> Names() const;
    void Clear();

private:
    std::map<std::string, TKeyWord*> FItems;
};

// The process-wide keyword table (filled by the library's start-up).
TLispKeywordTable& LispKeywords();

// ---- errors, traces and output

using TLispLineSink = std::function<void(const std::string& Line)>;

// Where status lines go; an empty sink restores the default: the status window
// that the forms install (KvWindows().StatusLine), or standard error in a
// program without it or without windows. Answers the previous sink.
TLispLineSink SetLispStatusSink(TLispLineSink Sink);
// Writes Line to the status window.
void LispLogStatus(const std::string& Line);
// Writes the stacks that are set and then CR LF + Message; a failure while
// writing writes CR LF + "Error logging" instead.
void LispError(const std::string& Message);

// The component stack (lines) and the function stack (names) written with
// every error; nil: not set.
void SetLispComponentStack(const std::vector<std::string>* Lines);
void SetLispFunctionStack(const std::vector<std::string>* Names);

// Tracing: each traced keyword call writes CR LF + name + " " and each
// argument's trace text and a blank to the trace control.
void SetLispTracing(bool Value);
bool LispTracing();
TLispLineSink SetLispTraceSink(TLispLineSink Sink);
// An argument's trace text: strings as they are, numbers in 10 characters
// with 2 decimals, Booleans "True"/"False".
std::string LispTraceText(const TParam& Value);

// The default output target of PRINC (nil: PRINC writes to the status window).
void SetLispDefaultOutput(ILispOutput* Output);
ILispOutput* LispDefaultOutput();

// The line READLN reads; without a source READLN writes an error and answers
// an empty string. A GUI host never reads its terminal.
using TLispInputSource = std::function<bool(std::string& Line)>;
TLispInputSource SetLispInputSource(TLispInputSource Source);
bool LispReadLine(std::string& Line);

// Shows a dataset in a viewer form and answers the form (the host owns it);
// without a viewer VIEWDBSET writes an error.
using TLispDataSetViewer = std::function<rtl::TObject*(db::TDataSet* DataSet)>;
TLispDataSetViewer SetLispDataSetViewer(TLispDataSetViewer Viewer);
const TLispDataSetViewer& LispDataSetViewer();

// The connection QUERY and TABLE run on: the one set here, else the current
// session's database connection (TKVSession::Database), else nil.
void SetLispConnection(TUniKvConnection* Connection);
TUniKvConnection* LispConnection();

// Clears tracing, the stacks, the sinks, the output target, the input source,
// the viewer and the connection (start-up and tests).
void ResetLispRuntime();
