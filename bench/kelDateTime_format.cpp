// Formatting and parsing a million date-times with a typical pattern, as a
// region shows and reads them: without a zone, and in a zone with thirty years
// of daylight-saving periods (every field then looks the period up).
#include "kelDTFormat.h"
#include "kelDateTimeLibrary.h"

#include <benchmark/benchmark.h>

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

// kCount date-times a little over half an hour apart from 2000-01-01 on.
std::vector<TkelDateTime*> NewValues(TkelTimeZone* zone)
{
    std::vector<TkelDateTime*> values;
    values.reserve(kCount);
    int64_t start = TkelCustomDateTime::DayNumber(2000, 1, 1) * kelMSecsPerDay;
    for (int i = 0; i < kCount; ++i) {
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

}  // namespace

int main(int argc, char** argv)
{
    kelDateTimeInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kelDateTimeFinalize();
    return 0;
}
