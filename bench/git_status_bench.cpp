// The Changes tab's status reader beside the bare `git status` it parses, in
// a generated repository of 50,000 tracked files in 2,000 folders with 5,000
// modified and 2,000 untracked; and the row layout, flat and as a tree, over
// 7,000 and 50,000 changes.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/git/changes.h"
#include "app/git/changes_panel.h"
#include "app/git/git.h"
#include "app/git/status.h"
#include "platform/ui/harness.h"

namespace {

using namespace tolva::app::git;

constexpr int kFolders = 2000, kPerFolder = 25;  // 50,000 files

std::string fileName(int folder, int file) {
    return "d" + std::to_string(folder / 50) + "/s" + std::to_string(folder) + "/f" +
           std::to_string(file) + ".txt";
}

// A temporary folder removed at exit.
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolva-status-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The generated repository, made once per run; empty when git failed.
const std::string& repository() {
    static TempFolder folder;
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        if (folder.path.empty()) return std::string();
        const std::string root = folder.path;
        std::ofstream(root + "/gitconfig").flush();
        setenv("GIT_CONFIG_GLOBAL", (root + "/gitconfig").c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        const std::string repo = root + "/r";
        fs::create_directories(repo);
        for (int d = 0; d < kFolders; d++) {
            fs::create_directories(repo + "/" +
                                   fileName(d, 0).substr(0, fileName(d, 0).rfind('/')));
            for (int f = 0; f < kPerFolder; f++)
                std::ofstream(repo + "/" + fileName(d, f)) << "line " << d << " " << f << "\n";
        }
        const std::vector<std::vector<std::string>> steps = {
            {"init", "-q", "-b", "main"},
            {"add", "-A"},
            {"-c", "user.name=b", "-c", "user.email=b@b.invalid", "commit", "-q", "-m", "base"}};
        for (const auto& args : steps)
            if (!runGit(repo, args)) return std::string();
        for (int k = 0; k < 5000; k++)
            std::ofstream(repo + "/" + fileName(k % kFolders, k / kFolders), std::ios::app)
                << "changed\n";
        for (int k = 0; k < 2000; k++)
            std::ofstream(repo + "/" + fileName(k, 0) + ".new") << "new\n";
        // Refreshes the index's stat data, so every timed run sees the same work.
        (void)runGit(repo, {"status", "--porcelain=v2"});
        return repo;
    }();
    return dir;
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
        list.push_back({'M', fileName(k % kFolders, k / kFolders), ""});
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
