// Messages are made, logged and freed on hot paths (every trace of a reader or
// writer is one): what a message costs when the log's level filters it out, and
// when the log writes it.
#include "kelHTMLLog.h"
#include "kelLog.h"
#include "kelLogLibrary.h"
#include "kelMessage.h"

#include <benchmark/benchmark.h>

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

}  // namespace

int main(int argc, char** argv)
{
    kelLogInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kelLogFinalize();
    return 0;
}
