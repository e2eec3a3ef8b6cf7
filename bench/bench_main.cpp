// Runs the benchmarks, then prints the ratios between each of ours and its peer or floor.
//
// Defaults suit a shared, noisy machine: several repetitions in random interleaving (so a
// burst of load hits ours and the peers alike), reported as medians of CPU time. Any
// --benchmark_* flag on the command line overrides them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "bench_common.h"

namespace orv::bench {

namespace {

std::vector<Comparison>& comparisons() {
    static std::vector<Comparison> list;
    return list;
}

double seconds(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

// The console output as usual, while keeping every benchmark's per-repetition times and its
// median aggregate, keyed by the name the benchmark was registered under.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians_[name] = seconds(run);
            } else {
                samples_[name].push_back(seconds(run));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median CPU seconds per iteration, or a negative value when the benchmark did not run.
    double median(const std::string& name) const {
        if (auto m = medians_.find(name); m != medians_.end()) return m->second;
        auto s = samples_.find(name);
        if (s == samples_.end() || s->second.empty()) return -1;
        std::vector<double> v = s->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> samples_;
};

std::string pretty(double s) {
    char text[32];
    if (s >= 1e-3) std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    else std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    return text;
}

void print_summary(const CollectingReporter& results) {
    std::printf("\nRatios (median CPU time per iteration)\n");
    std::printf("  peer/ours: above 1 means ours is faster; ours/floor: times the cost of the memory floor\n\n");
    std::printf("%-46s %11s %11s %9s  %s\n", "comparison", "ours", "other", "ratio", "budget");
    for (const Comparison& c : comparisons()) {
        const double ours = results.median(c.ours), other = results.median(c.other);
        if (ours <= 0 || other <= 0) continue;  // filtered out or skipped
        const bool peer = c.kind == Kind::VersusPeer;
        const double ratio = peer ? other / ours : ours / other;
        std::string budget = "-";
        if (c.budget > 0) {
            const bool met = peer ? (c.strict ? ratio > c.budget : ratio >= c.budget) : ratio <= c.budget;
            char text[64];
            std::snprintf(text, sizeof text, "%s %.2g: %s", peer ? (c.strict ? ">" : ">=") : "<=", c.budget,
                          met ? "met" : "MISSED");
            budget = text;
        }
        const std::string label = c.ours + (peer ? "  vs  " : "  /  ") + c.other.substr(c.other.rfind('/') + 1);
        std::printf("%-46s %11s %11s %8.2fx  %s\n", label.c_str(), pretty(ours).c_str(), pretty(other).c_str(),
                    ratio, budget.c_str());
    }
}

}  // namespace

void compare(Comparison c) { comparisons().push_back(std::move(c)); }

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace orv::bench

int main(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), {repetitions, interleave, aggregates});
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    orv::bench::register_png_benchmarks();
    orv::bench::register_raster_benchmarks();
    orv::bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orv::bench::print_summary(reporter);
    benchmark::Shutdown();
    return 0;
}
