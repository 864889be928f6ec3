// The runtime layer's text conversions, one million calls each, beside
// std::to_chars/from_chars doing comparable work (the floor they build on).
#include "SysUtils.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <string>

namespace {

constexpr int64_t kCalls = 1000000;

const std::array<double, 8> kValues = {0.1, 1234.5678, 1.0 / 3, 1E20, 42.0, -0.125, 987654.321, 1.5E-7};
const std::array<const char*, 8> kTexts = {"0.1",    "1234.5678", "0.333333333333333", "1E20",
                                           "42",     "-0.125",    "987654.321",        "1.5E-7"};

void FormatMessage(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rtl::Format("Message %.6d not found in %s", {++i, "errors.msg"}));
}
BENCHMARK(FormatMessage)->Iterations(kCalls);

void FormatMixed(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        double v = kValues[size_t(++i) % kValues.size()];
        benchmark::DoNotOptimize(rtl::Format("%s: %d items, %8.2f kg, %n", {"Order", i, v, v}));
    }
}
BENCHMARK(FormatMixed)->Iterations(kCalls);

void FormatLog(benchmark::State& state)
{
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
        auto end = std::to_chars(buf, buf + sizeof buf, kValues[size_t(++i) % kValues.size()],
                                 std::chars_format::general, 15)
                       .ptr;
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
        std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(FromChars)->Iterations(kCalls);

void IntToStr(benchmark::State& state)
{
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
    char buf[16];
    for (auto _ : state) {
        i = (i + 7919) % 1000000000;
        auto end = std::to_chars(buf, buf + sizeof buf, i).ptr;
        benchmark::DoNotOptimize(std::string(buf, end));
    }
}
BENCHMARK(ToCharsInt)->Iterations(kCalls);

}  // namespace

BENCHMARK_MAIN();
