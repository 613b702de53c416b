/*
 * Four benchmarks share one generated text, so their rates are over the same bytes. Two wrappers
 * pass a flag to run and two pass an indent to nlohmannRun, whose loops otherwise match. Both
 * loops report input bytes, not output bytes, as processed.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "app/services/commands/json_layout.h"

// Formatting and minifying 50 MB of JSON beside nlohmann's parse followed by
// dump(4) and dump() of the same text.
namespace {

using tolva::app::JsonLayout;
using tolva::app::layoutJson;

// Records of mixed values in one array, about 50 MB, indented as a person
// would write them.
const std::string& json50() {
    // Built on the first call and kept for the process. Both callers fetch it before their loops,
    // so the building is not timed.
    static const std::string text = [] {
        // The fixed seed makes each run of one build produce the same text.
        std::mt19937_64 rng(49);
        std::string s = "[\n";
        for (int i = 0; s.size() < (size_t(50) << 20); ++i) {
            // The comma goes before each record but the first, so the array has no trailing comma.
            if (i > 0) s += ",\n";
            s += "  {\"id\": " + std::to_string(rng() % 1000000) + ", \"name\": \"item " +
                 std::to_string(i) + " \\u00e9\\n\", \"price\": " + std::to_string(rng() % 10000) +
                 "." + std::to_string(rng() % 100) +
                 ", \"tags\": [\"a\", \"bb\", \"ccc\"], \"ok\": " + (rng() % 2 ? "true" : "false") +
                 ", \"nested\": {\"x\": [1, 2, {\"y\": null}], \"z\": {}}}";
        }
        return s + "\n]\n";
    }();
    return text;
}

void run(benchmark::State& state, bool minify) {
    const std::string& text = json50();
    for (auto _ : state) {
        auto out = layoutJson(text, JsonLayout{minify, "    ", ""});
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_FormatJson(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_FormatJson)->Unit(benchmark::kMillisecond);

void BM_MinifyJson(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_MinifyJson)->Unit(benchmark::kMillisecond);

void nlohmannRun(benchmark::State& state, int indent) {
    const std::string& text = json50();
    for (auto _ : state) {
        // The parsed tree is built and destroyed within each iteration, so both costs are in the
        // time.
        std::string out = nlohmann::json::parse(text).dump(indent);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_NlohmannDump4(benchmark::State& state) {
    nlohmannRun(state, 4);
}
BENCHMARK(BM_NlohmannDump4)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
    // An indent of -1 makes dump write one line without added spaces.
    nlohmannRun(state, -1);
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace
