#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "app/services/fuzzy/fuzzy.h"
#include "app/services/fuzzy/rank.h"
#include "base/alloc_testing.h"

// Ranking a go-to-file list: 100,000 paths of a generated project tree, K =
// 100, queries of 1 to 16 characters. Three ways side by side: the pruning
// ranker with the class mask and the score bound, the same ranker scoring
// everything, and scoring everything followed by a stable sort.
namespace {

using namespace tolva::app::fuzzy;

constexpr int kPaths = 100'000;
constexpr int kTop = 100;

struct Entry {
    std::string path;
    MaskInfo info;
};

constexpr std::array kDirs = {"src",      "lib",        "internal", "pkg",    "cmd",     "test",
                              "docs",     "components", "utils",    "api",    "server",  "client",
                              "models",   "views",      "services", "config", "scripts", "assets",
                              "handlers", "store",      "platform", "core",   "widgets", "vendor"};
constexpr std::array kWords = {"user",   "profile", "view",    "model",  "controller", "list",
                               "item",   "index",   "main",    "config", "parser",     "token",
                               "buffer", "render",  "request", "cache",  "session",    "account",
                               "editor", "panel",   "search",  "result", "query",      "event",
                               "button", "dialog",  "layout",  "theme",  "http",       "client"};
constexpr std::array kWide = {"données", "größe", "café", "日本語", "résumé", "ñandú", "überblick"};
constexpr std::array kExtensions = {".go", ".ts", ".tsx",  ".cpp", ".h",   ".py",
                                    ".md", ".rs", ".json", ".css", ".yaml"};

template <class List>
const char* pick(std::mt19937_64& rng, const List& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
}

// A file name of one to three words, joined in one of the usual styles.
std::string fileName(std::mt19937_64& rng, bool wide) {
    const int words = std::uniform_int_distribution<int>(1, 3)(rng);
    const int style = std::uniform_int_distribution<int>(0, 2)(rng);
    std::string out;
    for (int i = 0; i < words; ++i) {
        std::string w = wide && i == words - 1 ? pick(rng, kWide) : pick(rng, kWords);
        if (i > 0 && style == 0) w[0] = char(w[0] - 'a' + 'A');  // camelCase (ASCII words)
        if (i > 0 && style == 1) out += '_';
        if (i > 0 && style == 2) out += '-';
        out += w;
    }
    return out + pick(rng, kExtensions);
}

// Paths of a tree: directories one to six deep, each level drawn from a
// small set so that siblings share prefixes; `wideShare` of them carry a
// non-ASCII word.
std::vector<Entry> projectPaths(double wideShare, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::bernoulli_distribution wide(wideShare);
    std::vector<Entry> out;
    out.reserve(kPaths);
    for (int i = 0; i < kPaths; ++i) {
        std::string path;
        const int depth = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int d = 0; d < depth; ++d) {
            path += d % 2 == 0 ? pick(rng, kDirs) : pick(rng, kWords);
            path += '/';
        }
        path += fileName(rng, wide(rng));
        out.push_back({path, asciiMaskInfo(path)});
    }
    return out;
}

// Paths made of "a" and separators only, where every query of a's matches.
std::vector<Entry> allAPaths() {
    std::mt19937_64 rng(7);
    std::vector<Entry> out;
    out.reserve(kPaths);
    for (int i = 0; i < kPaths; ++i) {
        std::string path;
        const int len = std::uniform_int_distribution<int>(10, 60)(rng);
        for (int k = 0; k < len; ++k)
            path += std::uniform_int_distribution<int>(0, 5)(rng) ? 'a' : '/';
        out.push_back({path, asciiMaskInfo(path)});
    }
    return out;
}

const std::vector<Entry>& asciiPaths() {
    static const std::vector<Entry> paths = projectPaths(0, 1);
    return paths;
}
const std::vector<Entry>& widePaths() {
    static const std::vector<Entry> paths = projectPaths(0.1, 2);
    return paths;
}
const std::vector<Entry>& aPaths() {
    static const std::vector<Entry> paths = allAPaths();
    return paths;
}

constexpr std::array kQueries = {"v", "vw", "view", "userview", "compuserprofview"};

// The go-to scorer: the class mask, then the bound 500n − 100 − length.
Score prunedScore(const FuzzyQuery& q, const Entry& e, int64_t threshold) {
    if (q.ascii && e.info.ascii) {
        if ((e.info.mask & q.mask) != q.mask) return std::nullopt;
        const int64_t n = int64_t(q.lower.size());
        if ((n == 0 ? 0 : 500 * n - 100) - int64_t(e.path.size()) <= threshold) return std::nullopt;
    }
    return q.match(e.path);
}

enum class Way { pruned, unpruned, sortAll };

std::size_t rank(const std::vector<Entry>& list, const FuzzyQuery& q, Way way) {
    switch (way) {
        case Way::pruned:
            return rankTopPruned(list, kTop,
                                 [&](const Entry& e, int64_t t) { return prunedScore(q, e, t); })
                ->size();
        case Way::unpruned:
            return rankTop(list, kTop, [&](const Entry& e) { return q.match(e.path); })->size();
        case Way::sortAll: {
            std::vector<std::pair<int64_t, std::size_t>> all;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (Score s = q.match(list[i].path)) all.push_back({*s, i});
            std::stable_sort(all.begin(), all.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            std::vector<Entry> top;
            for (std::size_t i = 0; i < all.size() && i < std::size_t(kTop); ++i)
                top.push_back(list[all[i].second]);
            return top.size();
        }
    }
    return 0;
}

void measure(benchmark::State& state, const std::vector<Entry>& list, std::string_view query,
             Way way) {
    const FuzzyQuery q = prepareFuzzyQuery(query);
    long queries = 0;
    std::size_t kept = 0;
    tolva::testing::countedAllocations = 0;
    tolva::testing::countingAllocations = true;
    for (auto _ : state) {
        kept = rank(list, q, way);
        benchmark::DoNotOptimize(kept);
        ++queries;
    }
    tolva::testing::countingAllocations = false;
    state.counters["kept"] = double(kept);
    if (tolva::testing::kCountsAllocations)
        state.counters["allocs_per_query"] =
            double(tolva::testing::countedAllocations) / double(queries);
    state.SetLabel(std::string(query));
}

void BM_FuzzyRank(benchmark::State& state) {
    const auto& list = state.range(2) ? widePaths() : asciiPaths();
    measure(state, list, kQueries[std::size_t(state.range(1))], Way(state.range(0)));
}
// Arguments: way (0 pruned, 1 unpruned, 2 score everything and sort), query
// index (1, 2, 4, 8, 16 characters), the 10 % non-ASCII paths.
BENCHMARK(BM_FuzzyRank)
    ->ArgNames({"way", "query", "wide"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Worst cases: a single common letter, and a's over paths made of a's.
void BM_FuzzyRankWorst(benchmark::State& state) {
    const bool aaaa = state.range(1) != 0;
    measure(state, aaaa ? aPaths() : asciiPaths(), aaaa ? "aaaa" : "e", Way(state.range(0)));
}
BENCHMARK(BM_FuzzyRankWorst)
    ->ArgNames({"way", "aaaa"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One 64 KiB line: the cell cap hands long windows to the greedy scorer.
void BM_FuzzyLongLine(benchmark::State& state) {
    std::mt19937_64 rng(3);
    std::string line;
    while (line.size() < 65'536)
        line += std::string(pick(rng, kWords)) + (rng() % 4 ? "_" : "/");
    const FuzzyQuery q = prepareFuzzyQuery(kQueries[std::size_t(state.range(0))]);
    for (auto _ : state)
        benchmark::DoNotOptimize(q.match(line));
    state.SetLabel(q.query);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
BENCHMARK(BM_FuzzyLongLine)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
