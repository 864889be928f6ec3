// Typed messages: what a library or program reports (a question, information, a
// debug trace, a warning, an error, a fatal error), with the routine that reports
// it, a number from the reporter's message table, a short caption and the text.
//
// The sender owns a message: it creates it, hands it to a log (which neither keeps
// nor frees it) and frees it afterwards.
#pragma once

#include "Object.h"

#include <atomic>
#include <cstdint>
#include <string>

// The kind of a message: 1 question, 2 information, 3 debug, 4 warning, 5 error,
// 6 fatal error; 0 for a message of none of these kinds. Held in one byte, so
// values outside 0..6 can reach the operations that take a kind.
using TkelMessageType = uint8_t;

constexpr TkelMessageType mtkNone = 0;
constexpr TkelMessageType mtkQuestion = 1;
constexpr TkelMessageType mtkInformation = 2;
constexpr TkelMessageType mtkDebug = 3;
constexpr TkelMessageType mtkWarning = 4;
constexpr TkelMessageType mtkError = 5;
constexpr TkelMessageType mtkFatalError = 6;

// The default answer of a question: 0 means none; the user-message dialogs give
// the other values their meaning (the ordinals of their buttons).
using TkelAnswer = uint8_t;

// A message of no particular kind; the kinds below derive from it.
class TkelMessage : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelMessage)
public:
    TkelMessage() = default;
    TkelMessage(std::string Origin, int32_t Code, std::string Text, std::string Caption);

    // The reporting routine: "Class.Method" or "Routine()".
    const std::string& Origin() const { return FOrigin; }
    // The number in the reporting library's message table.
    int32_t Code() const { return FCode; }
    const std::string& Caption() const { return FCaption; }
    const std::string& Text() const { return FText; }

    void SetOrigin(std::string Value) { FOrigin = std::move(Value); }
    void SetCode(int32_t Value) { FCode = Value; }
    void SetCaption(std::string Value) { FCaption = std::move(Value); }
    void SetText(std::string Value) { FText = std::move(Value); }

    // The kind this message's class belongs to (a subclass of a kind counts as
    // that kind), or mtkNone. Worked out once per message: its class is fixed.
    TkelMessageType GetMessageType() const;

private:
    std::string FOrigin;
    int32_t FCode = 0;
    std::string FCaption;
    std::string FText;
    mutable std::atomic<int8_t> FMessageType{-1};  // -1: not worked out yet
};

class TkelQNMessage : public TkelMessage {
    RTL_DECLARE_CLASS(TkelQNMessage)
public:
    TkelQNMessage() = default;
    TkelQNMessage(std::string Origin, int32_t Code, std::string Text, std::string Caption,
                  TkelAnswer DefaultAnswer);

    TkelAnswer DefaultAnswer() const { return FDefaultAnswer; }
    void SetDefaultAnswer(TkelAnswer Value) { FDefaultAnswer = Value; }

private:
    TkelAnswer FDefaultAnswer = 0;
};

// Declares a message kind with the base constructors.
#define KEL_DECLARE_MESSAGE_KIND(Name)  \
    class Name : public TkelMessage {   \
        RTL_DECLARE_CLASS(Name)         \
    public:                             \
        Name() = default;               \
        using TkelMessage::TkelMessage; \
    };

KEL_DECLARE_MESSAGE_KIND(TkelIFMessage)
KEL_DECLARE_MESSAGE_KIND(TkelDGMessage)
KEL_DECLARE_MESSAGE_KIND(TkelWAMessage)
KEL_DECLARE_MESSAGE_KIND(TkelERMessage)
KEL_DECLARE_MESSAGE_KIND(TkelFEMessage)

#undef KEL_DECLARE_MESSAGE_KIND

// The English name of a kind ("Question", ..., "Fatal error"; "Message" for
// mtkNone and for values outside the six kinds).
const char* MessageTypeName(TkelMessageType MessageType);
