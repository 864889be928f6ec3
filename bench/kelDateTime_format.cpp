// Formatting and parsing a million date-times with a typical pattern, as a
// region shows and reads them: without a zone, and in a zone with thirty years
// of daylight-saving periods (every field then looks the period up). At the
// end the ratios to the floor, plain C++ doing the same (std::chrono's civil
// calendar with snprintf and from_chars, no zone), measured in pairs.
#include "BenchRatios.h"
#include "kelDTFormat.h"
#include "kelDateTimeLibrary.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 1000000;
const std::string kPattern = "dd.MM.yyyy hh:mm:ss";

// A zone one hour east of Greenwich with summer time from the last Sunday of
// March to the last Sunday of October, 1990 to 2029.
TkelTimeZone* NewZone()
{
    TkelTimeZone* zone = new TkelTimeZone("CET", kelMSecsPerHour);
    zone->_ItemAddRef();
    auto lastSunday = [](int year, int month) {
        int64_t day = TkelCustomDateTime::DayNumber(year, month, TkelCustomDateTime::DaysInMonth(year, month));
        return day - (TkelCustomDateTime::WeekdayOfDay(day) % 7);
    };
    for (int year = 1990; year < 2030; ++year) {
        int64_t start = lastSunday(year, 3) * kelMSecsPerDay + kelMSecsPerHour;
        int64_t end = lastSunday(year, 10) * kelMSecsPerDay + kelMSecsPerHour;
        zone->GetDSTChanges()->Add(
            new TkelDSTPeriod(new TkelDSTDateTime(start), new TkelDSTDateTime(end), kelMSecsPerHour));
    }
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
// day numbering's origin) with the pattern's fields written out by hand.
const int64_t kUnixDay = TkelCustomDateTime::DayNumber(1970, 1, 1);

std::string FloorFormat(int64_t Repr)
{
    using namespace std::chrono;
    const int64_t day = Repr / kelMSecsPerDay;
    const int64_t ms = Repr % kelMSecsPerDay;
    const year_month_day date{sys_days{days{day - kUnixDay}}};
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%02u.%02u.%04d %02d:%02d:%02d", unsigned(date.day()),
                                unsigned(date.month()), int(date.year()), int(ms / 3600000), int(ms / 60000 % 60),
                                int(ms / 1000 % 60));
    return std::string(buf, static_cast<size_t>(n));
}

int64_t FloorParse(const std::string& Text)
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
    return (date.time_since_epoch().count() + kUnixDay) * kelMSecsPerDay +
           ((field[3] * 60 + field[4]) * 60 + field[5]) * int64_t{1000};
}

// Formatting and parsing kPairValues values, ours (without a zone or in the
// zone) against the floor, in pairs (a parse in the zone takes tens of
// microseconds: a million values would make a pair of half a minute).
constexpr int kPairValues = 10000;

void BM_Paired(benchmark::State& state)
{
    const bool zoned = state.range(1) != 0;
    const bool parse = state.range(0) != 0;
    TkelTimeZone* zone = zoned ? NewZone() : nullptr;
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
    // Without a zone both sides make and read the same texts.
    const size_t probe = 1234;
    if (!zoned && (FloorFormat(reprs[probe]) != texts[probe] || FloorParse(texts[probe]) != reprs[probe] - reprs[probe] % 1000))
        state.SkipWithError("the floor does not do what the format does");
    TkelDateTime* target = rtl::New<TkelDateTime>(rtl::BareTag{});
    target->SetTimeZone(zone);
    benchratios::TPairedTimer timer;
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
                        benchmark::DoNotOptimize(FloorParse(text));
                });
        else
            timer.Time(
                [&] {
                    for (TkelDateTime* v : values)
                        benchmark::DoNotOptimize(format->Format(kPattern, v));
                },
                [&] {
                    for (int64_t repr : reprs)
                        benchmark::DoNotOptimize(FloorFormat(repr));
                });
    }
    timer.Report(std::string(parse ? "Parse" : "Format") + (zoned ? " in a zone" : ""),
                 parse ? "from_chars and the civil calendar" : "the civil calendar and snprintf");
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
