// Messages are made, logged and freed on hot paths (every trace of a reader or
// writer is one): what a message costs when the log's level filters it out, and
// when the log writes it. At the end the ratios to the floor, plain C++ doing
// the same (a message struct on the heap; the same line with its time stamp
// written with stdio), measured in pairs of batches of messages.
#include "BenchRatios.h"
#include "kelHTMLLog.h"
#include "kelLog.h"
#include "kelLogLibrary.h"
#include "kelMessage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace {

// The HTML log appending to /dev/null: all of the log's work and the write
// itself, without a file that grows with every iteration. (Appending never
// renames, so /dev/null stays what it is.)
TkelHTMLLog* NewNullLog(TkelLogLevel level)
{
    TkelHTMLLog* log = rtl::New<TkelHTMLLog>("/dev/null", false, nullptr);
    log->SetAppName("Verbatix");
    log->SetAppVersion("1.0.0.0");
    log->SetLevel(level);
    return log;
}

void LogOneTrace(TkelLog* log)
{
    TkelMessage* message = rtl::New<TkelDGMessage>("TkelBinaryReader.ReadObject", 3105,
                                                   "Reader : entry : reading object 'Employees'.", "Start reading");
    log->Log(message);
    message->Free();
}

void BM_MessageFilteredOut(benchmark::State& state)
{
    TkelHTMLLog* log = NewNullLog(llNormal);
    for (auto _ : state)
        LogOneTrace(log);
    log->Free();
}
BENCHMARK(BM_MessageFilteredOut);

void BM_MessageWrittenToHTMLLog(benchmark::State& state)
{
    TkelHTMLLog* log = NewNullLog(llDebug);
    for (auto _ : state)
        LogOneTrace(log);
    log->Free();
}
BENCHMARK(BM_MessageWrittenToHTMLLog);

// ---------------------------------------------------------------- the floor

struct TPlainMessage {
    std::string Origin;
    int Code;
    std::string Text;
    std::string Caption;
    int Level;
};

std::unique_ptr<TPlainMessage> NewPlainMessage()
{
    return std::make_unique<TPlainMessage>(TPlainMessage{"TkelBinaryReader.ReadObject", 3105,
                                                         "Reader : entry : reading object 'Employees'.", "Start reading", 3});
}

// The entry the HTML log writes, built and written with stdio: the date and
// time, the program, its version, the kind, the code, the origin, the caption
// and the text (escaped), flushed to the file.
void WritePlainEntry(std::FILE* File, const TPlainMessage& Message)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y</span><span class=\"time\">%H:%M:%S", &local);
    std::string text;
    for (char c : Message.Text)
        text += c == '\'' ? std::string("&#39;") : std::string(1, c);
    std::fprintf(File,
                 "<div class=\"entry debug\"><span class=\"date\">%s</span><span class=\"app\">Verbatix</span>"
                 "<span class=\"version\">1.0.0.0</span><span class=\"kind\">Debug</span><span class=\"code\">%d"
                 "</span><span class=\"origin\">%s</span><span class=\"caption\">%s</span><span class=\"text\">%s"
                 "</span></div>\n",
                 stamp, Message.Code, Message.Origin.c_str(), Message.Caption.c_str(), text.c_str());
    std::fflush(File);
}

constexpr int kBatch = 10000;

// Ours against the floor in pairs of kBatch messages; range(0): 0 filtered
// out, 1 written.
void BM_Paired(benchmark::State& state)
{
    const bool written = state.range(0) != 0;
    TkelHTMLLog* log = NewNullLog(written ? llDebug : llNormal);
    std::FILE* file = std::fopen("/dev/null", "a");
    benchratios::TPairedTimer timer;
    for (auto _ : state)
        timer.Time(
            [&] {
                for (int i = 0; i < kBatch; ++i)
                    LogOneTrace(log);
            },
            [&] {
                for (int i = 0; i < kBatch; ++i) {
                    std::unique_ptr<TPlainMessage> message = NewPlainMessage();
                    benchmark::DoNotOptimize(message.get());
                    if (written || message->Level > 3)
                        WritePlainEntry(file, *message);
                }
            });
    timer.Report(written ? "a message written to the HTML log" : "a message filtered out",
                 written ? "the same entry written with stdio" : "a plain struct made and freed");
    std::fclose(file);
    log->Free();
}
BENCHMARK(BM_Paired)->ArgName("written")->Arg(0)->Arg(1)->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    kelLogInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchratios::RatioReporter reporter("ratio to the plain C++ floor");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    kelLogFinalize();
    return 0;
}
