/*
 * Times one query over a list of generated paths in three ways: through the open panel, through a
 * plain score-and-sort loop, and through an fzf process. All three take their paths from the same
 * two static worlds, picked by the wide argument, so figures for equal arguments can be compared.
 * A world puts the paths into a fake project, opens the panel on it and draws a first frame; after
 * that a keystroke is a changed query, a rebuild and a frame.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/services/fuzzy/rank.h"
#include "app/services/project/project_testing.h"
#include "app/ui/panel/goto_panel.h"
#include "app/ui/panel/panel_view.h"
#include "base/alloc_testing.h"
#include "platform/shell/file_dialogs.h"
#include "platform/ui/harness.h"

// One keystroke of go to file over a real project record of 100,000 seeded
// paths (and a variant with 10 % non-ASCII names): the panel lists through
// `gotoList` (ranked, pruned), builds its rows and lays them out. Beside it,
// scoring every entry and sorting stably, and `fzf --filter` over the same
// paths (process start included) when fzf is installed.
namespace {

using namespace tolva::app;

constexpr int kPaths = 100'000;
// Benchmark arguments are integers, so a run names its query by its index here: 3 is "userview".
constexpr std::array kGotoQueries = {"v", "vw", "view", "userview", "compuserprofview"};
constexpr std::array kGotoDirs = {"src",    "lib",    "internal",   "pkg",   "cmd",
                                  "test",   "docs",   "components", "utils", "api",
                                  "server", "client", "views"};
constexpr std::array kGotoWords = {"user",   "profile", "view",  "model",  "controller", "list",
                                   "item",   "index",   "main",  "config", "parser",     "panel",
                                   "search", "result",  "query", "event",  "compose",    "dialog"};
constexpr std::array kGotoWide = {"données", "größe", "日本語", "résumé", "überblick"};
constexpr std::array kGotoExts = {".go", ".ts", ".cpp", ".h", ".py", ".md", ".json"};

// Draws everything from one seeded generator, so runs with the same build list the same paths.
// Folders alternate between the two lists, starting with kGotoDirs: depth 2 may give
// /work/proj/src/user/viewmodel.go. Duplicates are not filtered out.
std::vector<std::string> gotoPaths(double wideShare, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::bernoulli_distribution wide(wideShare);
    const auto any = [&](const auto& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
    };
    std::vector<std::string> out;
    out.reserve(kPaths);
    for (int i = 0; i < kPaths; ++i) {
        std::string path = "/work/proj";
        const int depth = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int d = 0; d < depth; ++d)
            path += std::string("/") + (d % 2 == 0 ? any(kGotoDirs) : any(kGotoWords));
        path += std::string("/") + any(kGotoWords) + (wide(rng) ? any(kGotoWide) : any(kGotoWords));
        path += any(kGotoExts);
        out.push_back(std::move(path));
    }
    return out;
}

// A window with a project of the paths and an open go-to panel drawn in a
// headless harness.
struct GotoWorld {
    // Order matters: slots is built from ws, and the harness, whose builder reads ws, is declared
    // last so that it is destroyed first.
    fake::Workspace ws;
    project::fake::RecordingSlots slots{*ws.services};
    std::shared_ptr<panel::SymbolFile> sf = std::make_shared<panel::SymbolFile>();
    std::shared_ptr<panel::GotoCache> cache = std::make_shared<panel::GotoCache>();
    std::shared_ptr<panel::Panel> p;
    std::unique_ptr<tolva::platform::ui::Harness> h;

    explicit GotoWorld(std::vector<std::string> paths) {
        initPackage();
        project::Project& proj = slots.host(*ws.w).proj;
        proj.folders = {"/work/proj"};
        proj.files = std::move(paths);
        proj.filesGen = 1;
        panel::windowPanel(*ws.w).scheme = &theme::schemes()[0];
        panel::Panel open;
        // The callback captures this, so a world must stay where it was built. It reads p when
        // called, and so sees the open panel once openPanel has returned.
        open.list = [this](std::string_view q) { return panel::gotoList(*ws.w, q, sf, *cache, p); };
        open.stale = true;
        p = panel::openPanel(*ws.w, std::move(open));
        h = std::make_unique<tolva::platform::ui::Harness>(
            [this](tolva::platform::ui::Context& c) {
                panel::panelView(c, *ws.w);
                return tolva::platform::ui::box();
            },
            tolva::platform::ui::Size{1200, 800});
        // Drawn here so that the first frame's work stays out of the timed loops.
        h->frame();
    }
    void keystroke(const char* query) {
        p->query = query;
        h->window().rebuild();
        h->frame();
    }
};

GotoWorld& world(bool wide) {
    // Both worlds are built on the first call, whichever is asked for; the benchmarks call this
    // before their loops, so the set-up is not timed.
    static GotoWorld ascii(gotoPaths(0, 1));
    static GotoWorld nonAscii(gotoPaths(0.1, 2));
    return wide ? nonAscii : ascii;
}

void BM_GotoKeystroke(benchmark::State& state) {
    GotoWorld& w = world(state.range(1) != 0);
    const char* query = kGotoQueries[std::size_t(state.range(0))];
    long keystrokes = 0;
    // The library may run this function several times to settle on an iteration count, so the
    // total restarts at zero.
    tolva::testing::countedAllocations = 0;
    for (auto _ : state) {
        // An empty query first, so that every keystroke lists anew.
        w.keystroke("");
        // Counting covers the real query's frame alone, while the reported time also includes the
        // frame for the empty query.
        tolva::testing::countingAllocations = true;
        w.keystroke(query);
        tolva::testing::countingAllocations = false;
        ++keystrokes;
    }
    state.counters["rows"] = double(w.p->shown ? w.p->shown->size() : 0);
    if (tolva::testing::kCountsAllocations)
        state.counters["allocs_per_keystroke"] =
            double(tolva::testing::countedAllocations) / double(keystrokes);
}

void BM_GotoPlainSort(benchmark::State& state) {
    GotoWorld& w = world(state.range(1) != 0);
    const auto& entries = w.cache->list(*w.ws.w);
    const fuzzy::FuzzyQuery q = fuzzy::prepareFuzzyQuery(kGotoQueries[std::size_t(state.range(0))]);
    for (auto _ : state) {
        std::vector<std::pair<int64_t, std::size_t>> all;
        // The lowest int64 is passed as the last argument, so no score can fall below it. The
        // index is kept beside the score to identify the entry.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (auto s = panel::scoreGotoFile(q, entries[i], std::numeric_limits<int64_t>::min()))
                all.push_back({*s, i});
        // Equal scores keep the order of the entries.
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // Cuts after the full sort: 5,000 matches become 100, while 40 stay 40.
        all.resize(std::min<std::size_t>(all.size(), 100));
        benchmark::DoNotOptimize(all.data());
    }
}

void BM_GotoFzfFilter(benchmark::State& state) {
    const char* path = std::getenv("PATH");
    // getenv returns null when PATH is unset, and a null must not be turned into a string.
    const std::string fzf = tolva::platform::shell::findProgram("fzf", path != nullptr ? path : "");
    if (fzf.empty()) {
        state.SkipWithError("fzf is not installed");
        return;
    }
    const bool wide = state.range(1) != 0;
    const std::string list = std::string("/tmp/tolva-goto-bench-") + (wide ? "wide" : "ascii");
    // fzf reads one path per line from its standard input, so the list is written out before the
    // timed loop.
    if (FILE* f = std::fopen(list.c_str(), "w")) {
        for (const std::string& p : world(wide).slots.host(*world(wide).ws.w).proj.files)
            std::fprintf(f, "%s\n", p.c_str());
        std::fclose(f);
    }
    // The queries are plain letters, so single quotes are enough to carry them through the shell.
    const std::string command = fzf + " --filter '" + kGotoQueries[std::size_t(state.range(0))] +
                                "' < " + list + " > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    std::remove(list.c_str());
}

void gotoArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"query", "wide"});
    // Two lists by five queries make ten runs; range(0) is the query index and range(1) the wide
    // flag.
    for (int wide : {0, 1})
        for (int q = 0; q < int(kGotoQueries.size()); ++q)
            b->Args({q, wide});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_GotoKeystroke)->Apply(gotoArgs);
BENCHMARK(BM_GotoPlainSort)->Apply(gotoArgs);
// Wall time is used because the work happens in a child process, whose CPU time the default clock
// leaves out.
BENCHMARK(BM_GotoFzfFilter)->Apply(gotoArgs)->UseRealTime();

}  // namespace
