// The tree marks' reader beside the bare `git status` it runs, in a generated
// repository of 50,000 tracked files in 2,000 folders with 5,000 modified,
// 2,000 untracked and an ignored build folder of 2,000 files; and the marks of
// 10,000 tree rows, answered from the cache and first after a read.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/git/git.h"
#include "app/git/marks.h"

namespace {

using namespace tolva::app::git;

constexpr int kFolders = 2000, kPerFolder = 25;  // 50,000 files

std::string fileName(int folder, int file) {
    return "d" + std::to_string(folder / 50) + "/s" + std::to_string(folder) + "/f" +
           std::to_string(file) + ".txt";
}

struct TempFolder {
    std::string path;
    TempFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolva-marks-bench-XXXXXX").string();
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
        std::ofstream(repo + "/.gitignore") << "build/\n*.o\n";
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
        fs::create_directories(repo + "/build/out");
        for (int k = 0; k < 2000; k++)
            std::ofstream(repo + "/build/out/o" + std::to_string(k) + ".o") << "o\n";
        for (int k = 0; k < 500; k++)
            std::ofstream(repo + "/" + fileName(k, 1) + ".o") << "o\n";
        (void)runGit(repo, {"status", "--porcelain=v2"});
        return repo;
    }();
    return dir;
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
        const std::string name = fileName(d, 0);
        rows.push_back(repo + "/" + name.substr(0, name.rfind('/')));
        for (int f = 0; f < kPerFolder - 1 && rows.size() < 10000; f++)
            rows.push_back(repo + "/" + fileName(d, f));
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
