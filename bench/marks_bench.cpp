// The tree marks' reader beside the bare `git status` it runs, in a generated
// repository of 50,000 tracked files in 2,000 folders with 5,000 modified,
// 2,000 untracked and an ignored build folder of 2,000 files; and the marks of
// 10,000 tree rows, answered from the cache and first after a read.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/services/git/git.h"
#include "app/services/git/marks.h"
#include "generated_repo.h"

namespace {

using namespace tolva::app::git;

const std::string& repository() {
    return tolva::bench::generatedRepository(true);
}

void BM_MarksGitStatusAlone(benchmark::State& state) {
    const std::string& repo = repository();
    if (repo.empty()) return state.SkipWithError("no repository");
    for (auto _ : state) {
        auto out = runGit(repo, {"status", "--porcelain=v2", "-z", "--untracked-files=all",
                                 "--ignored=matching"});
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MarksGitStatusAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadGitBases(benchmark::State& state) {
    const std::string& repo = repository();
    if (repo.empty()) return state.SkipWithError("no repository");
    size_t count = 0;
    for (auto _ : state) {
        GitBases bases = readGitBases({repo});
        count = bases.empty() ? 0 : bases.begin()->second.marks->size();
        benchmark::DoNotOptimize(bases);
    }
    state.counters["marks"] = static_cast<double>(count);
}
BENCHMARK(BM_ReadGitBases)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 rows of the tree: files of the first 400 folders and the folders.
std::vector<std::string> treeRows(const std::string& repo) {
    std::vector<std::string> rows;
    for (int d = 0; rows.size() < 10000; d++) {
        const std::string name = tolva::bench::repoFileName(d, 0);
        rows.push_back(repo + "/" + name.substr(0, name.rfind('/')));
        for (int f = 0; f < tolva::bench::kRepoFilesPerFolder - 1 && rows.size() < 10000; f++)
            rows.push_back(repo + "/" + tolva::bench::repoFileName(d, f));
    }
    return rows;
}

void BM_MarkRows(benchmark::State& state) {
    const std::string& repo = repository();
    if (repo.empty()) return state.SkipWithError("no repository");
    const bool warm = state.range(0) != 0;
    const std::vector<std::string> rows = treeRows(repo);
    const GitBases bases = readGitBases({repo});
    GitMarks marks;
    marks.setBases(bases);
    for (const auto& row : rows)
        benchmark::DoNotOptimize(marks.mark(row));
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            marks.setBases(bases);
            state.ResumeTiming();
        }
        int heavy = 0;
        for (const auto& row : rows)
            heavy += marks.mark(row) >= GitMark::added;
        benchmark::DoNotOptimize(heavy);
    }
}
BENCHMARK(BM_MarkRows)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
