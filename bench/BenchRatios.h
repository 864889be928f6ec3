// A console reporter that prints, after the usual table, chosen benchmarks'
// times as multiples of other benchmarks' times measured in the same run. Without
// a list of ratios, every benchmark "Name/args" is set against its floor
// "Name_Floor/args".
//
// A ratio that is a goal is measured in pairs: a benchmark times the two
// pieces of work one after the other in every iteration (TPairedTimer, which
// alternates which of the two runs first), so that a change of the machine's
// speed weighs on both alike, and hands the pairs' ratios to Paired. Those
// lines are printed after the others: the median of the pairs' ratios, with
// their spread beside it (the middle half of the pairs, or all of them when
// there are fewer than eight) and the lowest and the highest pair, so that a
// loaded machine shows as a wide spread rather than as a wrong ratio, and
// pairs that fall into two groups (the median of such pairs means nothing)
// show as a lowest or highest pair far outside the middle half. Pairs of work
// done wholly in the benchmark's thread may be timed by the thread's
// processor time instead of the wall clock (TPairedTimer::TClock::ThreadCpu),
// and the timer counts each side's page faults. Sides that run in a process of
// their own time themselves there (TPairedTimer::TimeSide) and hand their time
// back to the pair (TPairedTimer::TimeReported).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace benchratios {

struct Ratio {
    std::string measured;  // full benchmark names, as the table shows them
    std::string floor;
};

// The median of ratios measured in pairs, and their spread.
struct PairedRatio {
    std::string measured;
    std::string floor;
    double median = 0;
    double low = 0;   // the first quartile (the least ratio with fewer than eight pairs)
    double high = 0;  // the third quartile (the greatest)
    size_t pairs = 0;
    double lowest = 0;  // the least and the greatest of the pairs' ratios
    double highest = 0;
};

// The ratios measured in pairs during this run, the last one of each name kept.
inline std::vector<PairedRatio>& PairedRatios()
{
    static std::vector<PairedRatio> ratios;
    return ratios;
}

// The median and the spread of Ratios (one per pair) become the line of
// Measured against Floor.
inline void Paired(const std::string& Measured, const std::string& Floor, std::vector<double> Ratios)
{
    if (Ratios.empty())
        return;
    std::sort(Ratios.begin(), Ratios.end());
    const size_t n = Ratios.size();
    auto at = [&Ratios, n](double Fraction) {
        // The value at Fraction of the sorted ratios, between two neighbours.
        const double position = Fraction * static_cast<double>(n - 1);
        const auto below = static_cast<size_t>(position);
        const size_t above = std::min(below + 1, n - 1);
        return Ratios[below] + (Ratios[above] - Ratios[below]) * (position - static_cast<double>(below));
    };
    PairedRatio ratio{Measured, Floor, at(0.5), n < 8 ? Ratios.front() : at(0.25),
                      n < 8 ? Ratios.back() : at(0.75), n, Ratios.front(), Ratios.back()};
    for (PairedRatio& kept : PairedRatios())
        if (kept.measured == Measured && kept.floor == Floor) {
            kept = std::move(ratio);
            return;
        }
    PairedRatios().push_back(std::move(ratio));
}

// Times two pieces of work in pairs: each Time runs both once, the first of
// them alternating from one pair to the next (so that neither always finds
// the caches and the heap the other left), and keeps the ratio of the pair.
class TPairedTimer {
public:
    // What a pair's sides are timed by: the wall clock, or the processor time
    // of the calling thread. The latter suits work done wholly in the thread
    // (no server, no other thread to wait for): a loaded machine that takes
    // the processor away from one side in the middle of its part then does
    // not weigh on that side's time.
    enum class TClock { Wall, ThreadCpu };

    explicit TPairedTimer(TClock Clock = TClock::Wall) : FClock(Clock) {}

    // What one side's timed part took: seconds by the timer's clock, and the
    // page faults it met.
    struct TSide {
        double Seconds = 0;
        long Faults = 0;
    };
    // Times Run once by Clock, alone (a side of a pair timed where it runs,
    // in a process of its own).
    template <class Run>
    static TSide TimeSide(TClock Clock, Run&& RunSide)
    {
        const long faultsBefore = MinorFaults();
        const double start = Now(Clock);
        RunSide();
        const double seconds = Now(Clock) - start;
        return {seconds, MinorFaults() - faultsBefore};
    }

    template <class Measured, class Floor>
    void Time(Measured&& RunMeasured, Floor&& RunFloor)
    {
        Time(RunMeasured, [] {}, RunFloor, [] {});
    }
    // The same, with an untimed step after each side (checking and freeing
    // what it made) that runs before the other side starts: neither side
    // runs while the other still holds its memory.
    template <class Measured, class MeasuredDone, class Floor, class FloorDone>
    void Time(Measured&& RunMeasured, MeasuredDone&& AfterMeasured, Floor&& RunFloor, FloorDone&& AfterFloor)
    {
        TimeReported(
            [&] {
                const TSide side = TimeSide(FClock, RunMeasured);
                AfterMeasured();
                return side;
            },
            [&] {
                const TSide side = TimeSide(FClock, RunFloor);
                AfterFloor();
                return side;
            });
    }
    // A pair of sides that time themselves (each runs in a process of its own
    // and reports its TSide), in the same alternating order.
    template <class Measured, class Floor>
    void TimeReported(Measured&& RunMeasured, Floor&& RunFloor)
    {
        TSide measured;
        TSide floor;
        if (FRatios.size() % 2 == 0) {
            measured = RunMeasured();
            floor = RunFloor();
        } else {
            floor = RunFloor();
            measured = RunMeasured();
        }
        FMeasuredSeconds += measured.Seconds;
        FFloorSeconds += floor.Seconds;
        FMeasuredFaults += measured.Faults;
        FFloorFaults += floor.Faults;
        if (floor.Seconds > 0)
            FRatios.push_back(measured.Seconds / floor.Seconds);
    }
    // The pairs' ratios become the line of Measured against Floor.
    void Report(const std::string& Measured, const std::string& Floor) const { Paired(Measured, Floor, FRatios); }
    // The seconds each side took over all pairs.
    double MeasuredSeconds() const { return FMeasuredSeconds; }
    double FloorSeconds() const { return FFloorSeconds; }
    size_t Pairs() const { return FRatios.size(); }
    // The page faults each side met in its timed part, over all pairs: memory
    // the allocator takes fresh from the system (costly on a busy virtual
    // machine). Two sides that need the same memory meet alike many, or the
    // ratio measures the heap that earlier work left rather than the code.
    long MeasuredFaults() const { return FMeasuredFaults; }
    long FloorFaults() const { return FFloorFaults; }

private:
    static double Now(TClock Clock)
    {
        if (Clock == TClock::Wall)
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    static long MinorFaults()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    }

    TClock FClock;
    std::vector<double> FRatios;
    long FMeasuredFaults = 0;
    long FFloorFaults = 0;
    double FMeasuredSeconds = 0;
    double FFloorSeconds = 0;
};

// Times Ours against Floor in pairs of Batch calls of each (single calls are
// shorter than the clock can measure), each call given its index in the
// batch, and reports the pairs as Name against FloorName.
template <class Ours, class Floor>
void TimeBatchPairs(benchmark::State& state, int Batch, Ours&& ours, Floor&& floor, const char* Name,
                    const char* FloorName)
{
    TPairedTimer timer;
    for (auto _ : state)
        timer.Time(
            [&] {
                for (int i = 0; i < Batch; ++i)
                    benchmark::DoNotOptimize(ours(i));
            },
            [&] {
                for (int i = 0; i < Batch; ++i)
                    benchmark::DoNotOptimize(floor(i));
            });
    timer.Report(Name, FloorName);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::string Title, std::vector<Ratio> Ratios) : FTitle(std::move(Title)), FRatios(std::move(Ratios))
    {
    }
    explicit RatioReporter(std::string Title = "ratio to the plain C++ floor") : FTitle(std::move(Title)), FFloors(true) {}

    // The time per iteration of a benchmark of this run; 0 when it did not run.
    double Time(const std::string& Name) const
    {
        const auto found = FTimes.find(Name);
        return found == FTimes.end() ? 0 : found->second;
    }

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        // With repetitions, the median stands for the benchmark.
        for (const Run& run : Runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && !FTimes.count(run.run_name.str()))
                FTimes[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                FTimes[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%s:\n", FTitle.c_str());
        if (FFloors)
            FRatios = FloorRatios();
        for (const Ratio& ratio : FRatios) {
            const auto m = FTimes.find(ratio.measured);
            const auto f = FTimes.find(ratio.floor);
            if (m != FTimes.end() && f != FTimes.end() && f->second > 0)
                std::printf("  %-52s %6.2f x %s\n", ratio.measured.c_str(), m->second / f->second,
                            ratio.floor.c_str());
        }
        if (!PairedRatios().empty())
            std::printf("measured in pairs (median of the pairs' ratios; spread: the middle half of the pairs, "
                        "or all of them below eight; then the lowest and the highest pair):\n");
        for (const PairedRatio& ratio : PairedRatios())
            std::printf("  %-52s %6.2f x %s   spread %.2f-%.2f, lowest %.2f, highest %.2f, over %zu pairs\n",
                        ratio.measured.c_str(), ratio.median, ratio.floor.c_str(), ratio.low, ratio.high,
                        ratio.lowest, ratio.highest, ratio.pairs);
    }

private:
    // "Name/args" against "Name_Floor/args", for every pair that ran.
    std::vector<Ratio> FloorRatios() const
    {
        std::vector<Ratio> ratios;
        for (const auto& [name, time] : FTimes) {
            const auto slash = name.find('/');
            const std::string base = name.substr(0, slash);
            const std::string args = slash == std::string::npos ? "" : name.substr(slash);
            std::string floor = base + "_Floor" + args;
            if (FTimes.count(floor))
                ratios.push_back({name, std::move(floor)});
        }
        return ratios;
    }

    std::string FTitle;
    std::vector<Ratio> FRatios;
    bool FFloors = false;
    std::map<std::string, double> FTimes;
};

}  // namespace benchratios
