// A console reporter that prints, after the usual table, chosen benchmarks'
// times as multiples of other benchmarks' times measured in the same run.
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::string Title, std::vector<Ratio> Ratios) : FTitle(std::move(Title)), FRatios(std::move(Ratios))
    {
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
        for (const Ratio& ratio : FRatios) {
            const auto m = FTimes.find(ratio.measured);
            const auto f = FTimes.find(ratio.floor);
            if (m != FTimes.end() && f != FTimes.end() && f->second > 0)
                std::printf("  %-52s %6.2f x %s\n", ratio.measured.c_str(), m->second / f->second,
                            ratio.floor.c_str());
        }
    }

private:
    std::string FTitle;
    std::vector<Ratio> FRatios;
    std::map<std::string, double> FTimes;
};

}  // namespace benchratios
