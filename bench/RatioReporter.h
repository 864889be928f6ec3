// A console reporter that keeps each run's time per iteration and, at the end,
// prints the ratio of every benchmark "Name/args" to its floor "Name_Floor/args"
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(const char* Title = "ratio to the plain C++ floor") : FTitle(Title) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%s:\n", FTitle);
        for (const auto& [name, time] : times) {
            auto slash = name.find('/');
            std::string floorName = name.substr(0, slash) + "_Floor" + name.substr(slash);
            auto floor = times.find(floorName);
            if (floor != times.end() && floor->second > 0)
                std::printf("  %-32s %10.1f\n", name.c_str(), time / floor->second);
        }
    }

private:
    const char* FTitle;
    std::map<std::string, double> times;
};
