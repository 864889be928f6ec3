// The runtime layer's text conversions, one million calls each, beside
// std::to_chars/from_chars and snprintf doing comparable work (the floor they
// build on). At the end the ratios to the floor: of the single runs, and
// measured in pairs of batches of calls (BM_Paired).
#include "BenchRatios.h"
#include "SysUtils.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

namespace {

// Each single run is fixed at this many iterations, and main names the runs with the suffix
// "/iterations:1000000", so that string must change whenever this count does.
constexpr int64_t kCalls = 1000000;

// The value sequence that every float side shares: each benchmark indexes it with the same counter
// modulo 8, so ours and the floor convert the same numbers in the same order.
const std::array<double, 8> kValues = {0.1, 1234.5678, 1.0 / 3, 1E20, 42.0, -0.125, 987654.321, 1.5E-7};
// The same count of texts as kValues, so i % 8 walks both arrays alike; the parsers take these.
const std::array<const char*, 8> kTexts = {"0.1",    "1234.5678", "0.333333333333333", "1E20",
                                           "42",     "-0.125",    "987654.321",        "1.5E-7"};

void FormatMessage(benchmark::State& state)
{
    // Pre-incremented before each call, so each call formats a different number, starting from 1.
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rtl::Format("Message %.6d not found in %s", {++i, "errors.msg"}));
}
BENCHMARK(FormatMessage)->Iterations(kCalls);

void FormatMixed(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // Because i is incremented first, the cycle starts at kValues[1] and reaches kValues[0] on
        // every eighth call.
        double v = kValues[size_t(++i) % kValues.size()];
        // The same v goes to both %8.2f and %n, so one value takes two float conversions per call.
        benchmark::DoNotOptimize(rtl::Format("%s: %d items, %8.2f kg, %n", {"Order", i, v, v}));
    }
}
BENCHMARK(FormatMixed)->Iterations(kCalls);

void FormatLog(benchmark::State& state)
{
    // Kept 64-bit, so %d and %x are both given an int64_t argument.
    int64_t i = 0;
    for (auto _ : state) {
        ++i;
        benchmark::DoNotOptimize(rtl::Format("[%5d] %-10s %x", {i, "module", i}));
    }
}
BENCHMARK(FormatLog)->Iterations(kCalls);

void FloatToStr(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rtl::FloatToStr(kValues[size_t(++i) % kValues.size()]));
}
BENCHMARK(FloatToStr)->Iterations(kCalls);

// The same digits through to_chars: 15 significant digits, into a string.
void ToCharsPrecision15(benchmark::State& state)
{
    int i = 0;
    char buf[64];
    for (auto _ : state) {
        // The error code is ignored; 64 bytes holds any double at 15 significant digits, so ptr is
        // always the end of the digits.
        auto end = std::to_chars(buf, buf + sizeof buf, kValues[size_t(++i) % kValues.size()],
                                 std::chars_format::general, 15)
                       .ptr;
        // The floor also builds a string, so both sides pay for one result string per call.
        benchmark::DoNotOptimize(std::string(buf, end));
    }
}
BENCHMARK(ToCharsPrecision15)->Iterations(kCalls);

void FormatFloat(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rtl::FormatFloat("#,##0.00", kValues[size_t(++i) % kValues.size()]));
}
BENCHMARK(FormatFloat)->Iterations(kCalls);

// Two decimals through to_chars, without the grouping.
void ToCharsFixed2(benchmark::State& state)
{
    int i = 0;
    char buf[64];
    for (auto _ : state) {
        // Fixed notation writes every integer digit; 1E20 gives 21 digits plus ".00", which still
        // fits in buf.
        auto end = std::to_chars(buf, buf + sizeof buf, kValues[size_t(++i) % kValues.size()],
                                 std::chars_format::fixed, 2)
                       .ptr;
        benchmark::DoNotOptimize(std::string(buf, end));
    }
}
BENCHMARK(ToCharsFixed2)->Iterations(kCalls);

void StrToFloat(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rtl::StrToFloat(kTexts[size_t(++i) % kTexts.size()]));
}
BENCHMARK(StrToFloat)->Iterations(kCalls);

void FromChars(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        std::string_view text = kTexts[size_t(++i) % kTexts.size()];
        double value = 0;
        // The result is not checked; value starts at 0, so a text that fails to parse yields 0
        // rather than garbage.
        std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(FromChars)->Iterations(kCalls);

void IntToStr(benchmark::State& state)
{
    // Starting negative and stepping by 7919 crosses zero after 64 steps (-500000 + 64 * 7919 =
    // 6816). The modulo keeps i below 10^9, so i + 7919 never overflows int32.
    int32_t i = -500000;
    for (auto _ : state) {
        i = (i + 7919) % 1000000000;
        benchmark::DoNotOptimize(rtl::IntToStr(i));
    }
}
BENCHMARK(IntToStr)->Iterations(kCalls);

void ToCharsInt(benchmark::State& state)
{
    int32_t i = -500000;
    // 16 bytes holds the longest int32, "-2147483648", which is 11 characters.
    char buf[16];
    for (auto _ : state) {
        i = (i + 7919) % 1000000000;
        auto end = std::to_chars(buf, buf + sizeof buf, i).ptr;
        benchmark::DoNotOptimize(std::string(buf, end));
    }
}
BENCHMARK(ToCharsInt)->Iterations(kCalls);

// ---------------------------------------------------------------- in pairs

// One call of each side, for the i-th value.
std::string OneFormat(int i) { return rtl::Format("Message %.6d not found in %s", {i, "errors.msg"}); }
// The longest result is 8 + 11 + 24 = 43 characters, so n never exceeds the 64-byte buffer and the
// string is never truncated.
std::string OneSnprintf(int i)
{
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "Message %.6d not found in %s", i, "errors.msg");
    return std::string(buf, static_cast<size_t>(n));
}
std::string OneFloatToStr(int i) { return rtl::FloatToStr(kValues[size_t(i) % kValues.size()]); }
std::string OneToChars15(int i)
{
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, kValues[size_t(i) % kValues.size()], std::chars_format::general, 15).ptr;
    return std::string(buf, end);
}
double OneStrToFloat(int i) { return rtl::StrToFloat(kTexts[size_t(i) % kTexts.size()]); }
double OneFromChars(int i)
{
    std::string_view text = kTexts[size_t(i) % kTexts.size()];
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
// Both integer sides derive the same number from i, so each converts identical input.
std::string OneIntToStr(int i) { return rtl::IntToStr(i * 7919 - 500000); }
std::string OneToCharsInt(int i)
{
    char buf[16];
    auto end = std::to_chars(buf, buf + sizeof buf, i * 7919 - 500000).ptr;
    return std::string(buf, end);
}

constexpr int kBatch = 10000;

template <class Ours, class Floor>
void TimePairs(benchmark::State& state, Ours ours, Floor floor, const char* Name, const char* FloorName)
{
    // Each side takes the call index and returns its result, which TimeBatchPairs keeps for the
    // batch.
    benchratios::TimeBatchPairs(state, kBatch, ours, floor, Name, FloorName);
}

void BM_Paired(benchmark::State& state)
{
    // Each range value picks one pair; default covers case 3.
    switch (state.range(0)) {
    case 0: TimePairs(state, OneFormat, OneSnprintf, "Format (message)", "snprintf"); break;
    case 1: TimePairs(state, OneFloatToStr, OneToChars15, "FloatToStr", "to_chars, 15 digits"); break;
    case 2: TimePairs(state, OneStrToFloat, OneFromChars, "StrToFloat", "from_chars"); break;
    default: TimePairs(state, OneIntToStr, OneToCharsInt, "IntToStr", "to_chars"); break;
    }
}
// DenseRange(0, 3) runs cases 0 to 3, so a new case in the switch also needs this range widened.
BENCHMARK(BM_Paired)->DenseRange(0, 3)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Reproduces the run name Google Benchmark gives a benchmark with a fixed iteration count, so
    // that each ratio finds its runs.
    auto calls = [](const char* Name) { return std::string(Name) + "/iterations:1000000"; };
    // The Format benchmarks have no floor here; they are paired with snprintf only in BM_Paired.
    benchratios::RatioReporter reporter("ratio to the C++ library's conversion (the floor)",
                                        {
                                            {calls("FloatToStr"), calls("ToCharsPrecision15")},
                                            {calls("FormatFloat"), calls("ToCharsFixed2")},
                                            {calls("StrToFloat"), calls("FromChars")},
                                            {calls("IntToStr"), calls("ToCharsInt")},
                                        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
