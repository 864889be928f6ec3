/*
 * Test doubles: a translator that answers from Dict or else wraps each text as T(text), counting
 * every text asked and recording every value, and a log set to all levels that keeps each
 * message's code and text for counting.
 */
#include "CompTestSupport.h"

#include "ClassBuilder.h"
#include "kelMessage.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(TDictTranslate, TkelCustomTranslate)
RTL_IMPLEMENT_CLASS(TCodeLog, TkelLog)

TDictTranslate::TDictTranslate(TkelLog* Log) : TkelCustomTranslate(Log, "") {}

std::string TDictTranslate::Translate(const std::string& Text)
{
    ++Calls[Text];
    auto it = Dict.find(Text);
    if (it != Dict.end())
        return it->second;
    // Empty text comes back unchanged, so an empty caption never turns into T().
    return Text.empty() ? Text : "T(" + Text + ")";
}

std::string TDictTranslate::TranslateValue(const std::string& Text)
{
    Values.push_back(Text);
    return TkelCustomTranslate::TranslateValue(Text);
}

TCodeLog::TCodeLog()
{
    SetLevel(llAll);
}

int TCodeLog::Count(int32_t Code) const
{
    return static_cast<int>(std::count_if(Messages.begin(), Messages.end(), [Code](const auto& m) { return m.first == Code; }));
}

void TCodeLog::WriteMessage(const TkelMessage& Message)
{
    Messages.emplace_back(Message.Code(), Message.Text());
}
