// A console reporter that prints, after the usual table, chosen benchmarks'
// times as multiples of other benchmarks' times measured in the same run. Without
// a list of ratios, every benchmark "Name/args" is set against its floor
// "Name_Floor/args". A benchmark that times two pieces of work in turn itself
// (so that a change of the machine's speed weighs on both alike) hands its
// ratio to Paired; those ratios are printed after the others.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchratios {

struct Ratio {
    std::string measured;  // full benchmark names, as the table shows them
    std::string floor;
};

struct PairedRatio {
    std::string measured;
    std::string floor;
    double value;
};

// The ratios measured in pairs during this run, the last one of each name kept.
inline std::vector<PairedRatio>& PairedRatios()
{
    static std::vector<PairedRatio> ratios;
    return ratios;
}

inline void Paired(const std::string& Measured, const std::string& Floor, double Value)
{
    for (PairedRatio& ratio : PairedRatios())
        if (ratio.measured == Measured && ratio.floor == Floor) {
            ratio.value = Value;
            return;
        }
    PairedRatios().push_back({Measured, Floor, Value});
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
        for (const PairedRatio& ratio : PairedRatios())
            if (ratio.value > 0)
                std::printf("  %-52s %6.2f x %s\n", ratio.measured.c_str(), ratio.value, ratio.floor.c_str());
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
