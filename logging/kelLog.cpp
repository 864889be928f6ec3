/*
 * Holds the level filter that all logs share, the time stamp they print, and the in-memory timing
 * log. Log asks IsLogged, which compares the lowest level a kind needs with FLevel, and only then
 * calls the subclass's WriteMessage. LogAndFree wraps that for callers that own the message.
 */
#include "kelLog.h"

#include "ClassBuilder.h"
#include "DateUtils.h"
#include "StringList.h"
#include "SysUtils.h"
#include "kelDTFormat.h"
#include "kelDateTime.h"

RTL_IMPLEMENT_CLASS(TkelLog, rtl::TObject)
RTL_IMPLEMENT_CLASS(TLogClass, rtl::TObject)

const rtl::EnumInfo& rtl::EnumTraits<TkelLogLevel>::Info()
{
    // The names are in the enum's order, so each name's position is its value.
    static const rtl::EnumInfo info{"TkelLogLevel",
                                    {"llNone", "llErrors", "llNormal", "llInformational", "llDebug", "llAll"}};
    return info;
}

// ---------------------------------------------------------------- TkelLog

namespace {

// The lowest level that lets a kind through.
TkelLogLevel LevelOf(TkelMessageType type)
{
    // With FLevel at llNormal (2), a warning (2) passes and a debug trace (4) does not; llNone is
    // refused in IsLogged itself, since no kind maps to 0.
    switch (type) {
    case mtkError:
    case mtkFatalError: return llErrors;
    case mtkWarning:
    case mtkQuestion: return llNormal;
    case mtkInformation: return llInformational;
    case mtkDebug: return llDebug;
    default: return llAll;
    }
}

}  // namespace

TkelLog::TkelLog() = default;

void LogAndFree(TkelLog* Log, TkelMessage* Message)
{
    // Message is freed on both paths, and an exception raised by the log still reaches the caller.
    try {
        if (Log)
            Log->Log(Message);
    } catch (...) {
        rtl::Free(Message);
        throw;
    }
    rtl::Free(Message);
}

bool TkelLog::IsLogged(const TkelMessage* Message) const
{
    return Message && FLevel != llNone && LevelOf(Message->GetMessageType()) <= FLevel;
}

void TkelLog::Log(const TkelMessage* Message)
{
    if (IsLogged(Message))
        WriteMessage(*Message);
}

TkelLog::TkelLogStamp TkelLog::Stamp(TkelDTFormat* Format)
{
    if (!Format) {
        // Fixed separators, whatever the program has set for its own texts.
        static const rtl::TFormatSettings fixed;
        rtl::TDateTime now = rtl::Now();
        return {rtl::FormatDateTime("yyyy-mm-dd", now, fixed), rtl::FormatDateTime("hh:nn:ss.zzz", now, fixed)};
    }
    // The date and the time patterns format the same instant, which is freed on both paths.
    TkelDateTime* now = rtl::New<TkelDateTime>(static_cast<TkelTimeZone*>(nullptr));
    TkelLogStamp stamp;
    try {
        stamp.Date = Format->Format(Format->GetDateFormat(false), now);
        stamp.Time = Format->Format(Format->GetTimeFormat(true), now);
    } catch (...) {
        now->Free();
        throw;
    }
    now->Free();
    return stamp;
}

// ---------------------------------------------------------------- TLogClass

TLogClass::TLogClass() : FLines(rtl::New<rtl::TStringList>())
{
    rtl::QueryPerformanceFrequency(FFrequency);
}

TLogClass::~TLogClass()
{
    rtl::Free(FLines);
}

void TLogClass::LogTiming(const std::string& Text, double Start, double Stop)
{
    FLines->Add(std::to_string(FCounter) + " : " + rtl::FormatDateTime("hh:mm:ss:zzz", Start) + " : " +
                rtl::FormatDateTime("hh:mm:ss:zzz", Stop - Start) + " " + Text);
    // Line numbers start at 1, from the field's initializer.
    ++FCounter;
}

void TLogClass::LogTiming(const std::string& Text, int64_t StartTicks, int64_t StopTicks)
{
    // Counter readings are not dates: taken as TDateTime values they would
    // show as meaningless times. Turned into days through the frequency, they
    // show as the time since the counter's origin and the elapsed time.
    auto days = [this](int64_t ticks) {
        // Ticks divided by the frequency give seconds, and seconds divided by SecsPerDay give
        // days. At 10,000,000 ticks per second, 36,000,000,000 ticks are 3600 s, or 0.041667 days,
        // shown as 01:00:00:000.
        return static_cast<double>(ticks) / static_cast<double>(FFrequency) / rtl::SecsPerDay;
    };
    double start = days(StartTicks);
    LogTiming(Text, start, start + days(StopTicks - StartTicks));
}

int64_t TLogClass::GetCounter()
{
    int64_t count = 0;
    rtl::QueryPerformanceCounter(count);
    return count;
}
