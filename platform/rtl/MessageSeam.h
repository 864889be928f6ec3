// The seam through which library code shows a message to the user.
//
// Libraries never open windows themselves: they hand the message to the
// installed handler. Without a handler the message goes to the message log
// callback, or to standard error when none is set. A program with a user
// interface installs a handler that shows a dialog; tests install one that
// records what was shown.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace rtl {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using MessageHandler = std::function<void(TMsgDlgType kind, const std::string& text)>;
using MessageLogCallback = std::function<void(const std::string& line)>;

// Shows an information message with an OK button and returns when it is closed.
void ShowInformation(const std::string& text);
// Shows a message of the given kind with an OK button.
void ShowMessageOfKind(TMsgDlgType kind, const std::string& text);

// Installs handler (an empty one restores the default) and answers the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);
// Where the default handler writes its lines ("Information: text"); empty means
// standard error.
void SetMessageLog(MessageLogCallback log);
// Writes the message as the default handler does, whatever handler is
// installed: for a handler that passes a message on to the default.
void ShowDefaultMessage(TMsgDlgType kind, const std::string& text);

// Exceptions that nothing handled (one that left an event handler) go to the
// application's exception handler, which reports them to the user. Without one
// they are written like a message of kind mtError ("Error: <what>").
using ExceptionHandler = std::function<void(const std::exception& E)>;
// Installs handler (an empty one restores the default) and answers the previous one.
ExceptionHandler SetExceptionHandler(ExceptionHandler handler);
void HandleException(const std::exception& E);

// Installs a handler for the lifetime of the scope, then puts the previous one back.
class TMessageHandlerScope {
public:
    explicit TMessageHandlerScope(MessageHandler handler) : previous_(SetMessageHandler(std::move(handler))) {}
    ~TMessageHandlerScope() { SetMessageHandler(std::move(previous_)); }
    TMessageHandlerScope(const TMessageHandlerScope&) = delete;
    TMessageHandlerScope& operator=(const TMessageHandlerScope&) = delete;

private:
    MessageHandler previous_;
};

}  // namespace rtl
