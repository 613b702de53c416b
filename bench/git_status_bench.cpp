// The Changes tab's status reader beside the bare `git status` it parses, in
// a generated repository of 50,000 tracked files in 2,000 folders with 5,000
// modified and 2,000 untracked; and the row layout, flat and as a tree, over
// 7,000 and 50,000 changes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/services/git/changes.h"
#include "app/services/git/git.h"
#include "app/services/git/status.h"
#include "app/ui/git_views/changes_panel.h"
#include "generated_repo.h"
#include "platform/ui/harness.h"

namespace {

using namespace tolva::app::git;

const std::string& repository() {
    return tolva::bench::generatedRepository(false);
}

void BM_GitStatusAlone(benchmark::State& state) {
    const std::string& repo = repository();
    if (repo.empty()) return state.SkipWithError("no repository");
    for (auto _ : state) {
        auto out = runGit(repo, {"status", "--porcelain=v2", "-z", "--untracked-files=all"});
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GitStatusAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadStatus(benchmark::State& state) {
    const std::string& repo = repository();
    if (repo.empty()) return state.SkipWithError("no repository");
    size_t count = 0;
    for (auto _ : state) {
        StatusLists lists = readStatus(repo);
        count = listOf(lists, Section::Unstaged).size();
        benchmark::DoNotOptimize(lists);
    }
    state.counters["changes"] = static_cast<double>(count);
}
BENCHMARK(BM_ReadStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

// Changes of the generated layout: one per file, folders spread evenly.
Changes changesOf(int count) {
    Changes c;
    auto& list = listOf(c.files, Section::Unstaged);
    for (int k = 0; k < count; k++)
        list.push_back({'M',
                        tolva::bench::repoFileName(k % tolva::bench::kRepoFolders,
                                                   k / tolva::bench::kRepoFolders),
                        ""});
    return c;
}

void BM_LayRows(benchmark::State& state) {
    Changes c = changesOf(static_cast<int>(state.range(0)));
    const bool tree = state.range(1) != 0;
    for (auto _ : state) {
        c.layRows(tree);
        benchmark::DoNotOptimize(c.rows.data());
    }
    state.counters["rows"] = static_cast<double>(c.rows.size());
}
BENCHMARK(BM_LayRows)
    ->ArgNames({"changes", "tree"})
    ->Args({7000, 0})
    ->Args({7000, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond);

// A frame of the Changes list (build, layout, paint), rows laid out once:
// the cost must follow the rows in view, not the list's length.
void BM_ChangesListFrame(benchmark::State& state) {
    Changes c = changesOf(static_cast<int>(state.range(0)));
    bool tree = false;
    ChangesEnv env;
    env.treeView = &tree;
    tolva::platform::ui::Harness h(
        [&](tolva::platform::ui::Context& ctx) { return changesList(ctx, c, env); }, {320, 1000});
    h.frame();
    for (auto _ : state) {
        h.window().rebuild();
        h.frame();
    }
    state.counters["rows"] = static_cast<double>(c.rows.size());
}
BENCHMARK(BM_ChangesListFrame)
    ->ArgName("changes")
    ->Arg(100)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
