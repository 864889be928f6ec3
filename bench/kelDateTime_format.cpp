// Formatting and parsing a million date-times with a typical pattern, as a
// region shows and reads them: without a zone, and in a zone with forty years
// of daylight-saving periods (every field then looks the period up). At the
// end the ratios to the floor, plain C++ doing the same (std::chrono's civil
// calendar with snprintf and from_chars; in the zone, its periods in a sorted
// vector), measured in pairs; before it times them, each pair checks that the
// floor writes every text ours writes and reads every text as ours does.
#include "BenchRatios.h"
#include "kelDTFormat.h"
#include "kelDateTimeLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 1000000;
const std::string kPattern = "dd.MM.yyyy hh:mm:ss";

// A zone one hour east of Greenwich with summer time from the last Sunday of
// March to the last Sunday of October, 1990 to 2029: its daylight-saving
// periods as UTC bounds (both included), in order.
struct DSTPeriod {
    int64_t Lower;
    int64_t Upper;
};
constexpr int64_t kZoneGMTDiff = kelMSecsPerHour;
constexpr int64_t kZoneDSTDiff = kelMSecsPerHour;

std::vector<DSTPeriod> ZonePeriods()
{
    auto lastSunday = [](int year, int month) {
        int64_t day = TkelCustomDateTime::DayNumber(year, month, TkelCustomDateTime::DaysInMonth(year, month));
        return day - (TkelCustomDateTime::WeekdayOfDay(day) % 7);
    };
    std::vector<DSTPeriod> periods;
    for (int year = 1990; year < 2030; ++year)
        periods.push_back({lastSunday(year, 3) * kelMSecsPerDay + kelMSecsPerHour,
                           lastSunday(year, 10) * kelMSecsPerDay + kelMSecsPerHour});
    return periods;
}

TkelTimeZone* NewZone()
{
    TkelTimeZone* zone = new TkelTimeZone("CET", kZoneGMTDiff);
    zone->_ItemAddRef();
    for (const DSTPeriod& period : ZonePeriods())
        zone->GetDSTChanges()->Add(new TkelDSTPeriod(new TkelDSTDateTime(period.Lower),
                                                     new TkelDSTDateTime(period.Upper), kZoneDSTDiff));
    return zone;
}

// Count date-times a little over half an hour apart from 2000-01-01 on.
std::vector<TkelDateTime*> NewValues(TkelTimeZone* zone, int Count = kCount)
{
    std::vector<TkelDateTime*> values;
    values.reserve(Count);
    int64_t start = TkelCustomDateTime::DayNumber(2000, 1, 1) * kelMSecsPerDay;
    for (int i = 0; i < Count; ++i) {
        TkelDateTime* v = rtl::New<TkelDateTime>(rtl::BareTag{});
        v->SetTimeZone(zone);
        v->SetDateTimeRepr(start + int64_t{i} * 1987654);
        values.push_back(v);
    }
    return values;
}

void FreeValues(std::vector<TkelDateTime*>& values)
{
    for (TkelDateTime* v : values)
        v->Free();
}

void Format(benchmark::State& state, TkelTimeZone* zone)
{
    std::vector<TkelDateTime*> values = NewValues(zone);
    TkelDTFormat* format = new TkelDTFormat();
    for (auto _ : state)
        for (TkelDateTime* v : values)
            benchmark::DoNotOptimize(format->Format(kPattern, v));
    state.SetItemsProcessed(state.iterations() * kCount);
    format->Free();
    FreeValues(values);
}

void Parse(benchmark::State& state, TkelTimeZone* zone)
{
    std::vector<TkelDateTime*> values = NewValues(zone);
    TkelDTFormat* format = new TkelDTFormat();
    std::vector<std::string> texts;
    texts.reserve(kCount);
    for (TkelDateTime* v : values)
        texts.push_back(format->Format(kPattern, v));
    TkelDateTime* target = rtl::New<TkelDateTime>(rtl::BareTag{});
    target->SetTimeZone(zone);
    for (auto _ : state) {
        for (const std::string& text : texts) {
            format->Parse(text, kPattern, target);
            benchmark::DoNotOptimize(target->GetDateTimeRepr());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    target->Free();
    format->Free();
    FreeValues(values);
}

void BM_FormatMillion(benchmark::State& state)
{
    Format(state, nullptr);
}
BENCHMARK(BM_FormatMillion)->Unit(benchmark::kMillisecond);

void BM_ParseMillion(benchmark::State& state)
{
    Parse(state, nullptr);
}
BENCHMARK(BM_ParseMillion)->Unit(benchmark::kMillisecond);

void BM_FormatMillionZoned(benchmark::State& state)
{
    TkelTimeZone* zone = NewZone();
    Format(state, zone);
    zone->Free();
}
BENCHMARK(BM_FormatMillionZoned)->Unit(benchmark::kMillisecond);

void BM_ParseMillionZoned(benchmark::State& state)
{
    TkelTimeZone* zone = NewZone();
    Parse(state, zone);
    zone->Free();
}
BENCHMARK(BM_ParseMillionZoned)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the floor

// The floor formats and reads the same representation (milliseconds from the
// day numbering's origin) with the pattern's fields written out by hand. In a
// zone it does the zone's work in plain C++: the zone's periods in a sorted
// vector, the one in force found by a binary search; local time is UTC plus
// the zone's difference plus the difference of the period in force, and a
// local time is taken back to UTC as the date-time classes take it (standard
// time where the local time lies in no period or in two).
const int64_t kUnixDay = TkelCustomDateTime::DayNumber(1970, 1, 1);

class TFloorZone {
public:
    TFloorZone() : FPeriods(ZonePeriods()) {}

    // The daylight-saving difference in force at a UTC instant.
    int64_t DSTDiff(int64_t Utc) const
    {
        auto after = std::upper_bound(FPeriods.begin(), FPeriods.end(), Utc,
                                      [](int64_t Instant, const DSTPeriod& Period) { return Instant < Period.Lower; });
        return after != FPeriods.begin() && Utc <= std::prev(after)->Upper ? kZoneDSTDiff : 0;
    }
    int64_t Local(int64_t Utc) const { return Utc + kZoneGMTDiff + DSTDiff(Utc); }
    int64_t Utc(int64_t Local) const
    {
        const int64_t standard = Local - kZoneGMTDiff;
        const int64_t d1 = DSTDiff(standard);
        return d1 == DSTDiff(standard - d1) ? standard - d1 : standard;
    }

private:
    std::vector<DSTPeriod> FPeriods;
};

// Repr formatted as local time of Zone (UTC without one).
std::string FloorFormat(int64_t Repr, const TFloorZone* Zone)
{
    using namespace std::chrono;
    const int64_t local = Zone ? Zone->Local(Repr) : Repr;
    const int64_t day = local / kelMSecsPerDay;
    const int64_t ms = local % kelMSecsPerDay;
    const year_month_day date{sys_days{days{day - kUnixDay}}};
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%02u.%02u.%04d %02d:%02d:%02d", unsigned(date.day()),
                                unsigned(date.month()), int(date.year()), int(ms / 3600000), int(ms / 60000 % 60),
                                int(ms / 1000 % 60));
    return std::string(buf, static_cast<size_t>(n));
}

// Text read as local time of Zone (UTC without one).
int64_t FloorParse(const std::string& Text, const TFloorZone* Zone)
{
    using namespace std::chrono;
    int field[6] = {};
    const char* p = Text.data();
    const char* end = p + Text.size();
    for (int& value : field) {
        p = std::from_chars(p, end, value).ptr;
        if (p < end)
            ++p;  // the separator
    }
    const sys_days date{year{field[2]} / month{unsigned(field[1])} / day{unsigned(field[0])}};
    const int64_t local = (date.time_since_epoch().count() + kUnixDay) * kelMSecsPerDay +
                          ((field[3] * 60 + field[4]) * 60 + field[5]) * int64_t{1000};
    return Zone ? Zone->Utc(local) : local;
}

// Formatting and parsing kPairValues values, ours (without a zone or in the
// zone) against the floor, in pairs (a parse in the zone takes tens of
// microseconds: a million values would make a pair of half a minute). The
// values run from January into August, over the change to summer time.
constexpr int kPairValues = 10000;

void BM_Paired(benchmark::State& state)
{
    const bool zoned = state.range(1) != 0;
    const bool parse = state.range(0) != 0;
    TkelTimeZone* zone = zoned ? NewZone() : nullptr;
    const TFloorZone floorZoneValue;
    const TFloorZone* floorZone = zoned ? &floorZoneValue : nullptr;
    std::vector<TkelDateTime*> values = NewValues(zone, kPairValues);
    TkelDTFormat* format = new TkelDTFormat();
    std::vector<std::string> texts;
    std::vector<int64_t> reprs;
    texts.reserve(kPairValues);
    reprs.reserve(kPairValues);
    for (TkelDateTime* v : values) {
        texts.push_back(format->Format(kPattern, v));
        reprs.push_back(v->GetDateTimeRepr());
    }
    TkelDateTime* target = rtl::New<TkelDateTime>(rtl::BareTag{});
    target->SetTimeZone(zone);
    // Both sides make and read the same texts, every one of them: the floor's
    // texts are ours, and the floor reads each text as the instant ours reads
    // (the value to the second).
    for (size_t i = 0; i < texts.size(); ++i) {
        format->Parse(texts[i], kPattern, target);
        const int64_t second = reprs[i] - reprs[i] % 1000;
        if (FloorFormat(reprs[i], floorZone) != texts[i] || target->GetDateTimeRepr() != second ||
            FloorParse(texts[i], floorZone) != second) {
            state.SkipWithError("the floor does not do what the format does");
            break;
        }
    }
    // Both sides work in this thread alone: timed by its processor time.
    benchratios::TPairedTimer timer(benchratios::TPairedTimer::TClock::ThreadCpu);
    for (auto _ : state) {
        if (parse)
            timer.Time(
                [&] {
                    for (const std::string& text : texts) {
                        format->Parse(text, kPattern, target);
                        benchmark::DoNotOptimize(target->GetDateTimeRepr());
                    }
                },
                [&] {
                    for (const std::string& text : texts)
                        benchmark::DoNotOptimize(FloorParse(text, floorZone));
                });
        else
            timer.Time(
                [&] {
                    for (TkelDateTime* v : values)
                        benchmark::DoNotOptimize(format->Format(kPattern, v));
                },
                [&] {
                    for (int64_t repr : reprs)
                        benchmark::DoNotOptimize(FloorFormat(repr, floorZone));
                });
    }
    timer.Report(std::string(parse ? "Parse" : "Format") + (zoned ? " in a zone" : ""),
                 std::string(parse ? "from_chars and the civil calendar" : "the civil calendar and snprintf") +
                     (zoned ? ", the zone's periods by binary search" : ""));
    target->Free();
    format->Free();
    FreeValues(values);
    if (zone)
        zone->Free();
}
BENCHMARK(BM_Paired)->ArgNames({"parse", "zoned"})->ArgsProduct({{0, 1}, {0, 1}})->MinTime(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    kelDateTimeInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchratios::RatioReporter reporter("ratio to the plain C++ floor");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kelDateTimeFinalize();
    return 0;
}
