// Helpers of the component translation tests: a translator that answers
// "T(text)" for every text and counts what it was asked, and a log that keeps
// message codes with their texts.
#pragma once

#include "kelLog.h"
#include "kelTranslate.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TDictTranslate : public TkelCustomTranslate {
    RTL_DECLARE_CLASS(TDictTranslate)
public:
    explicit TDictTranslate(TkelLog* Log);

    using TkelCustomTranslate::Translate;
    // The entry of Dict when it has one; else "T(Text)", the empty text as it stands.
    std::string Translate(const std::string& Text) override;
    std::string TranslateValue(const std::string& Text) override;

    std::map<std::string, std::string> Dict;
    std::map<std::string, int> Calls;   // texts asked for, with their counts
    std::vector<std::string> Values;    // texts asked for as values
};

class TCodeLog : public TkelLog {
    RTL_DECLARE_CLASS(TCodeLog)
public:
    TCodeLog();
    std::vector<std::pair<int32_t, std::string>> Messages;
    int Count(int32_t Code) const;

protected:
    void WriteMessage(const TkelMessage& Message) override;
};
