// A benchmark main that also reports ratios: every benchmark named "X/..." is compared
// with the baseline named "baseline:X/..." (same argument suffix) measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median is compared; otherwise the single run.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[r.run_name.str()] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, t] : medians_) times_[name] = t;
        std::printf("\nratios against the baselines of this run (lower is better):\n");
        for (const auto& [name, t] : times_) {
            if (name.rfind("baseline:", 0) == 0) continue;
            const auto it = times_.find("baseline:" + name);
            if (it != times_.end() && it->second > 0)
                std::printf("  %-60s %8.2fx\n", name.c_str(), t / it->second);
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> medians_;
};

inline int run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchratio

#define BENCHRATIO_MAIN() \
    int main(int argc, char** argv) { return benchratio::run(argc, argv); }
