// Logs and the process-wide timing log.
//
// A log writes the messages its level lets through; it never keeps or frees a
// message: the sender frees it right after Log returns.
//
// Levels and kinds (each level lets through what the one before it does):
//   llNone           nothing
//   llErrors         errors and fatal errors
//   llNormal         + warnings and questions
//   llInformational  + information
//   llDebug          + debug traces
//   llAll            + messages of no kind (plain TkelMessage)
//
// The eight output switches, in their fixed order, say which items a written
// message carries besides its kind colour, caption and text (TkelLogItem). All
// are on at creation.
#pragma once

#include "Object.h"
#include "kelMessage.h"

#include <cstdint>
#include <string>

class TkelDTFormat;

namespace rtl {
class TStringList;
template <class E>
struct EnumTraits;
}  // namespace rtl

enum TkelLogLevel : uint8_t { llNone = 0, llErrors = 1, llNormal = 2, llInformational = 3, llDebug = 4, llAll = 5 };

template <>
struct rtl::EnumTraits<TkelLogLevel> {
    static const rtl::EnumInfo& Info();
};

// The items a log's output switches control, in the order of the switches.
enum TkelLogItem : uint8_t {
    liAppName,
    liAppVersion,
    liUserName,
    liDate,
    liTime,
    liOriginator,
    liMessageType,
    liCode,
};
constexpr int kelLogItemCount = 8;

class TkelLog : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelLog)
public:
    TkelLog();

    // Whether the level lets Message through.
    virtual bool IsLogged(const TkelMessage* Message) const;
    // Writes Message when the level lets it through. Nil is ignored. The log
    // neither keeps nor frees the message.
    virtual void Log(const TkelMessage* Message);

    TkelLogLevel Level() const { return FLevel; }
    void SetLevel(TkelLogLevel Level) { FLevel = Level; }

    const std::string& AppName() const { return FAppName; }
    void SetAppName(std::string Value) { FAppName = std::move(Value); }
    const std::string& AppVersion() const { return FAppVersion; }
    void SetAppVersion(std::string Value) { FAppVersion = std::move(Value); }
    // The user a written message is attributed to (empty at creation).
    const std::string& UserName() const { return FUserName; }
    void SetUserName(std::string Value) { FUserName = std::move(Value); }

    bool GetSwitch(TkelLogItem Item) const { return FSwitches[Item]; }
    void SetSwitch(TkelLogItem Item, bool On) { FSwitches[Item] = On; }

protected:
    // Writes one message that the level let through.
    virtual void WriteMessage(const TkelMessage& Message) = 0;

    // The date and the time of "now" (local), for the switches liDate and
    // liTime: through Format's short date and long time patterns when Format is
    // set, else as "yyyy-mm-dd" and "hh:mm:ss.zzz".
    struct TkelLogStamp {
        std::string Date;
        std::string Time;
    };
    static TkelLogStamp Stamp(TkelDTFormat* Format);

private:
    TkelLogLevel FLevel = llNormal;
    std::string FAppName;
    std::string FAppVersion;
    std::string FUserName;
    bool FSwitches[kelLogItemCount] = {true, true, true, true, true, true, true, true};
};

// How a library reports: hands Message to Log when there is one, then frees
// Message, also when logging raises.
void LogAndFree(TkelLog* Log, TkelMessage* Message);

// The timing log: numbered lines of timings, kept in memory. Its users reach
// Lines directly (clear it, save it to a file).
class TLogClass : public rtl::TObject {
    RTL_DECLARE_CLASS(TLogClass)
public:
    TLogClass();
    ~TLogClass() override;

    // Appends "<Counter> : <Start> : <Stop - Start> <Text>", both times
    // (TDateTime values) as "hh:mm:ss:zzz", and counts on.
    void LogTiming(const std::string& Text, double Start, double Stop);
    // The same for two readings of the performance counter (GetCounter): the
    // readings are turned into times through the counter's frequency first.
    void LogTiming(const std::string& Text, int64_t StartTicks, int64_t StopTicks);

    // The current reading of the high-resolution performance counter.
    static int64_t GetCounter();

    rtl::TStringList* Lines() const { return FLines; }
    int32_t Counter() const { return FCounter; }
    int64_t Frequency() const { return FFrequency; }

private:
    rtl::TStringList* FLines;
    int32_t FCounter = 1;
    int64_t FFrequency;
};

// The process-wide timing log: made by kelLogInitialize, freed by kelLogFinalize;
// nil outside that span.
TLogClass* LogClass();
