/*
 * Routes messages and unhandled exceptions: each goes to its installed handler when one is set,
 * otherwise to the default writer, which formats "Kind: text" and hands it to the log callback or
 * to standard error. The three handlers are function-local statics, so each exists from its first
 * use whatever the order of static initialization.
 */
#include "MessageSeam.h"

#include <cstdio>

namespace rtl {

namespace {

MessageHandler& Handler()
{
    static MessageHandler handler;
    return handler;
}

ExceptionHandler& ExceptHandler()
{
    static ExceptionHandler handler;
    return handler;
}

MessageLogCallback& LogCallback()
{
    static MessageLogCallback log;
    return log;
}

const char* KindName(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning:
        return "Warning";
    case TMsgDlgType::mtError:
        return "Error";
    case TMsgDlgType::mtInformation:
        return "Information";
    case TMsgDlgType::mtConfirmation:
        return "Confirmation";
    case TMsgDlgType::mtCustom:
        return "Message";
    }
    // Any value outside the listed enumerators reads as "Message".
    return "Message";
}

}  // namespace

void ShowDefaultMessage(TMsgDlgType kind, const std::string& text)
{
    std::string line = std::string(KindName(kind)) + ": " + text;
    if (LogCallback()) {
        LogCallback()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void ShowMessageOfKind(TMsgDlgType kind, const std::string& text)
{
    if (Handler()) {
        Handler()(kind, text);
        return;
    }
    ShowDefaultMessage(kind, text);
}

void ShowInformation(const std::string& text)
{
    ShowMessageOfKind(TMsgDlgType::mtInformation, text);
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    // The previous handler is moved out before the new one is stored so the caller gets it back;
    // an empty handler makes ShowMessageOfKind fall back to ShowDefaultMessage.
    MessageHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

ExceptionHandler SetExceptionHandler(ExceptionHandler handler)
{
    ExceptionHandler previous = std::move(ExceptHandler());
    ExceptHandler() = std::move(handler);
    return previous;
}

void HandleException(const std::exception& E)
{
    if (ExceptHandler()) {
        ExceptHandler()(E);
        return;
    }
    ShowDefaultMessage(TMsgDlgType::mtError, E.what());
}

void SetMessageLog(MessageLogCallback log)
{
    LogCallback() = std::move(log);
}

}  // namespace rtl
