/*
 * Implements the keyword base class, the owning keyword table and the process-wide settings the
 * language reads: status and trace sinks, the tracing switch, the error stacks, the default
 * output, the input source, the dataset viewer and the connection. All settings live in one
 * function-local TLispRuntime made on first use. Each setter stores the new value, and the
 * function-valued ones hand back the old one so a caller can restore it. LispError writes through
 * LispLogStatus, which tries the installed sink, then the status window, then standard error.
 * ResetLispRuntime replaces the whole struct with a default one.
 */
#include "LispKeyword.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "KvSession.h"
#include "KvWindows.h"

#include <iostream>

RTL_IMPLEMENT_CLASS(TKeyWord, rtl::TObject)

namespace {

// The current value of every seam. A default-constructed struct means empty sinks, tracing off and
// null pointers, which is the state ResetLispRuntime restores.
struct TLispRuntime {
    TLispLineSink StatusSink;
    TLispLineSink TraceSink;
    bool Tracing = false;
    // Borrowed pointers that the runtime never frees. LispError dereferences them, so each vector
    // must outlive its registration or be unset with nullptr first.
    const std::vector<std::string>* ComponentStack = nullptr;
    const std::vector<std::string>* FunctionStack = nullptr;
    ILispOutput* DefaultOutput = nullptr;
    TLispInputSource InputSource;
    TLispDataSetViewer Viewer;
    TUniKvConnection* Connection = nullptr;
};

TLispRuntime& Runtime()
{
    // A function-local static, so it is built on first use whatever the static initialisation
    // order of other files.
    static TLispRuntime runtime;
    return runtime;
}

}  // namespace

// ---- TKeyWord

TKeyWord::TKeyWord(const std::string& Name, int32_t Kind, bool Traced) : FName(Name), FKind(Kind), FTraced(Traced) {}

TParam* TKeyWord::Execute(TParamList& Arguments, TLispEnvironment& /*Env*/)
{
    TraceCall(Arguments);
    return nullptr;
}

void TKeyWord::TraceCall(const TParamList& Arguments) const
{
    // Both the keyword's own flag and the global switch must be on.
    if (!FTraced || !Runtime().Tracing)
        return;
    // Example: keyword ADD with arguments 1 and "x" gives CR LF, "ADD ", "      1.00 " and "x ".
    // The leading CR LF starts each call on a new line.
    std::string line = "\r\n" + FName + " ";
    for (int32_t i = 0; i < Arguments.Count(); ++i)
        line += LispTraceText(*Arguments.Items(i)) + " ";
    // Without a trace sink the line is built and then dropped.
    if (Runtime().TraceSink)
        Runtime().TraceSink(line);
}

// ---- table

TLispKeywordTable::~TLispKeywordTable()
{
    Clear();
}

bool TLispKeywordTable::Add(TKeyWord* KeyWord)
{
    // Ownership is taken first, so a null or duplicate keyword is freed when keyword leaves scope.
    rtl::Owned<TKeyWord> keyword(KeyWord);
    if (!keyword || FItems.count(keyword->Name()))
        return false;
    FItems.emplace(keyword->Name(), keyword.Get());
    // Ownership is released only after emplace has stored the pointer, so a throwing emplace still
    // frees the keyword.
    keyword.Release();
    return true;
}

TKeyWord* TLispKeywordTable::Find(const std::string& Name) const
{
    auto it = FItems.find(Name);
    return it == FItems.end() ? nullptr : it->second;
}

std::vector<std::string> TLispKeywordTable::Names() const
{
    std::vector<std::string> names;
    // std::map iteration yields the names in sorted order.
    for (const auto& [name, keyword] : FItems)
        names.push_back(name);
    return names;
}

void TLispKeywordTable::Clear()
{
    // The map is emptied before any keyword is freed, so a keyword destructor that looks into the
    // table finds it empty rather than half freed.
    std::map<std::string, TKeyWord*> items;
    items.swap(FItems);
    for (auto& [name, keyword] : items)
        rtl::Free(keyword);
}

TLispKeywordTable& LispKeywords()
{
    static TLispKeywordTable table;
    return table;
}

// ---- errors and traces

TLispLineSink SetLispStatusSink(TLispLineSink Sink)
{
    // std::exchange stores the new sink and returns the old one for the caller to put back.
    return std::exchange(Runtime().StatusSink, std::move(Sink));
}

void LispLogStatus(const std::string& Line)
{
    if (Runtime().StatusSink) {
        Runtime().StatusSink(Line);
        return;
    }
    // The status window, when the forms installed one; a program without it
    // or without windows (a command-line host, a fuzz run) gets its lines on
    // standard error.
    if (KvWindows().StatusLine && KvWindows().StatusLine(Line))
        return;
    std::cerr << Line << '\n';
}

void LispError(const std::string& Message)
{
    // Everything runs inside try, so a throwing sink or stack cannot leave LispError. Both stacks
    // are written before the message.
    try {
        if (const auto* lines = Runtime().ComponentStack) {
            LispLogStatus("Component Stack");
            for (const std::string& line : *lines)
                LispLogStatus(line);
        }
        if (const auto* names = Runtime().FunctionStack) {
            LispLogStatus("Function Stack");
            for (const std::string& name : *names)
                LispLogStatus(name);
        }
        LispLogStatus("\r\n" + Message);
    } catch (...) {
        try {
            LispLogStatus("\r\nError logging");
        } catch (...) {  // errors never interrupt a keyword
        }
    }
}

void SetLispComponentStack(const std::vector<std::string>* Lines)
{
    Runtime().ComponentStack = Lines;
}

void SetLispFunctionStack(const std::vector<std::string>* Names)
{
    Runtime().FunctionStack = Names;
}

void SetLispTracing(bool Value)
{
    Runtime().Tracing = Value;
}

bool LispTracing()
{
    return Runtime().Tracing;
}

TLispLineSink SetLispTraceSink(TLispLineSink Sink)
{
    return std::exchange(Runtime().TraceSink, std::move(Sink));
}

std::string LispTraceText(const TParam& Value)
{
    if (Value.IsString())
        return Value.AsString();
    if (Value.IsNumber())
        return LispFixed(Value.AsNumber(), 10, 2);
    if (Value.IsBoolean())
        return Value.AsBoolean() ? "True" : "False";
    return "";
}

void SetLispDefaultOutput(ILispOutput* Output)
{
    Runtime().DefaultOutput = Output;
}

ILispOutput* LispDefaultOutput()
{
    return Runtime().DefaultOutput;
}

TLispInputSource SetLispInputSource(TLispInputSource Source)
{
    return std::exchange(Runtime().InputSource, std::move(Source));
}

bool LispReadLine(std::string& Line)
{
    // Without a source the answer is false and Line is left as it was.
    return Runtime().InputSource && Runtime().InputSource(Line);
}

TLispDataSetViewer SetLispDataSetViewer(TLispDataSetViewer Viewer)
{
    return std::exchange(Runtime().Viewer, std::move(Viewer));
}

const TLispDataSetViewer& LispDataSetViewer()
{
    return Runtime().Viewer;
}

void SetLispConnection(TUniKvConnection* Connection)
{
    Runtime().Connection = Connection;
}

TUniKvConnection* LispConnection()
{
    // A connection set here wins over the session. Example: with none set and no current session,
    // the answer is nullptr.
    if (Runtime().Connection)
        return Runtime().Connection;
    TKVSession* session = CurrentSession();
    return session ? session->Database() : nullptr;
}

void ResetLispRuntime()
{
    // Assigning a fresh struct drops every sink and pointer at once. The objects pointed to are
    // not freed.
    Runtime() = TLispRuntime();
}
