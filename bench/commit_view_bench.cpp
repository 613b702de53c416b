// The commit view over a generated commit of 2,000 files with 10 hunks
// each: its whole read beside the same git commands run bare (the message,
// the file list, the patch and one blob batch), laying out its rows, and a
// frame of the tab scrolled to the middle of the list.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/git/commit_read.h"
#include "app/services/git/git.h"
#include "app/ui/git_views/commit_rows.h"
#include "app/ui/git_views/commit_tab.h"
#include "platform/ui/harness.h"

namespace {

using namespace tolva::app;
using namespace tolva::app::git;

constexpr int kFiles = 2000, kLines = 200, kEvery = 20;  // 10 hunks per file

// A hundred files to a folder: file 250 is m2/f250.go, and 2,000 files fill m0 to m19. writeFiles
// creates the folders by the same division, so the two must change together.
std::string benchFile(int i) {
    return "m" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".go";
}

// Removes the folder and all in it when destroyed. An empty path means that mkdtemp failed.
struct BenchFolder {
    std::string path;
    BenchFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolva-commit-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

void writeFiles(const std::string& repo, bool changed) {
    for (int i = 0; i < kFiles; i++) {
        std::filesystem::create_directories(repo + "/m" + std::to_string(i / 100));
        std::ofstream out(repo + "/" + benchFile(i));
        out << "package m\n";
        // Starts at 1 because the package line is the first of the kLines lines.
        for (int l = 1; l < kLines; l++) {
            // Picks l = 10, 30, and so on to 190: ten lines with 19 unchanged ones between them.
            // Git's default three lines of context cannot join them, so each becomes its own hunk.
            if (changed && l % kEvery == 10) {
                out << "var v" << l << " = \"changed " << i << "\"\n";
            } else {
                // The product with i makes each file's contents differ, so no two files share a
                // blob.
                out << "var v" << l << " = " << l * i << " // line " << l << "\n";
            }
        }
    }
}

// The repository and its commit's hash, made once per run; empty when git
// failed.
const std::pair<std::string, std::string>& benchCommit() {
    // Must outlive the repository inside it, so it is static too and is removed at exit.
    static BenchFolder folder;
    static const std::pair<std::string, std::string> made = [] {
        if (folder.path.empty()) return std::pair<std::string, std::string>();
        // Keeps the user's and the system's git settings out of the repository and the timings.
        // The variables hold for the whole process, so the timed git calls see them as well.
        std::ofstream(folder.path + "/gitconfig").flush();
        setenv("GIT_CONFIG_GLOBAL", (folder.path + "/gitconfig").c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        const std::string repo = folder.path + "/r";
        std::filesystem::create_directories(repo);
        // With an empty config git would have no author to record, so the name and address are
        // passed on the command line.
        const std::vector<std::string> commit = {
            "-c", "user.name=b", "-c", "user.email=b@b.invalid", "commit", "-q", "-m", "x"};
        if (!runGit(repo, {"init", "-q", "-b", "main"}))
            return std::pair<std::string, std::string>();
        writeFiles(repo, false);
        (void)runGit(repo, {"add", "-A"});
        (void)runGit(repo, commit);
        // Rewrites every file over the first commit. The second commit therefore has a parent,
        // which the "^:" requests of BM_CommitGitAlone rely on.
        writeFiles(repo, true);
        (void)runGit(repo, {"add", "-A"});
        (void)runGit(repo, commit);
        auto head = runGit(repo, {"rev-parse", "HEAD"});
        if (!head) return std::pair<std::string, std::string>();
        // rev-parse ends its output with a newline, which must go before the hash is used in
        // arguments and blob requests.
        return std::pair(repo, std::string(trimmed(*head)));
    }();
    return made;
}

void BM_CommitRead(benchmark::State& state) {
    const auto& [repo, hash] = benchCommit();
    if (repo.empty()) return state.SkipWithError("no repository");
    size_t files = 0;
    for (auto _ : state) {
        CommitRead r = readCommit(repo, hash, "");
        files = r.files.size();
        benchmark::DoNotOptimize(r);
    }
    // Shows that the read found the whole commit: 2,000 is expected.
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_CommitRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The git work alone: the same four processes, their output kept, nothing
// parsed beyond the blob requests.
void BM_CommitGitAlone(benchmark::State& state) {
    const auto& [repo, hash] = benchCommit();
    if (repo.empty()) return state.SkipWithError("no repository");
    std::string input;
    // Two requests per file, the blob in the parent and the one in the commit, 4,000 in all. Each
    // ends in a NUL, as cat-file -z expects. It is added as a char because a "\0" literal would
    // append nothing.
    for (int i = 0; i < kFiles; i++)
        input += hash + "^:" + benchFile(i) + '\0' + hash + ":" + benchFile(i) + '\0';
    for (auto _ : state) {
        auto message = runGit(repo, {"show", "-s", "--format=%B", hash});
        auto names = runGit(repo, {"diff-tree", "-r", "-z", "-M", "--name-status", "--root",
                                   "--no-commit-id", "--diff-merges=first-parent", hash});
        auto patch = runGit(repo, {"diff-tree", "-r", "-p", "-M", "--root", "--no-commit-id",
                                   "--diff-merges=first-parent", hash});
        // Takes the prepared requests on its input, so one process serves all the blobs.
        auto blobs = gitWith(repo, input, {"cat-file", "-z", "--batch"});
        benchmark::DoNotOptimize(message);
        benchmark::DoNotOptimize(names);
        benchmark::DoNotOptimize(patch);
        benchmark::DoNotOptimize(blobs);
    }
}
// The work is done in child processes, so wall time is the figure that counts.
BENCHMARK(BM_CommitGitAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

const CommitRead& benchRead() {
    // Read once and shared by the row and frame benchmarks, so git's time stays out of both.
    // Without a repository it is an empty read, which they detect by its lack of files.
    static const CommitRead read = [] {
        const auto& [repo, hash] = benchCommit();
        return repo.empty() ? CommitRead() : readCommit(repo, hash, "");
    }();
    return read;
}

void BM_CommitBuildRows(benchmark::State& state) {
    const CommitRead& r = benchRead();
    if (r.files.empty()) return state.SkipWithError("no commit");
    const bool unified = state.range(0) != 0;
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<DiffRow> built = buildRows(r.files, unified, false);
        rows = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    // Lets the time be set against the number of rows built, which depends on the layout chosen.
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CommitBuildRows)->ArgName("unified")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A frame of the tab (build, layout, paint) scrolled to the middle, rows
// built once: the cost must follow the rows in view.
void BM_CommitFrame(benchmark::State& state) {
    const CommitRead& r = benchRead();
    if (r.files.empty()) return state.SkipWithError("no commit");
    fake::Workspace ws;
    auto view = std::make_shared<CommitView>();
    view->commit.hash = "0123456789abcdef";
    view->commit.shortHash = "0123456";
    view->files = r.files;
    // The files are handed over directly, already loaded, but no rows are: those are built while
    // the tab is drawn.
    view->loaded = view->dirty = true;
    auto doc = newDoc("", "");
    doc->kind = DocKind::commit;
    doc->commit = view;
    ws.w->groups[0]->docs.push_back(doc);
    ws.w->show(doc);
    CommitTabEnv env;
    env.scheme = &theme::schemes().front();
    // The callback holds ws, doc and env by reference, so they are declared before the harness and
    // outlive it.
    tolva::platform::ui::Harness h(
        [&](tolva::platform::ui::Context& c) { return commitTab(c, *ws.w, *doc, env); },
        {1400, 1000});
    // The middle file's header at the top.
    view->at = benchFile(kFiles / 2);
    // Untimed frames take the cost of building the rows and reaching the middle file, so the loop
    // below starts warm.
    for (int i = 0; i < 3; i++)
        h.frame();
    for (auto _ : state) {
        // Asks for a new build each round, so that the timed frame covers building the tab as well
        // as layout and paint.
        h.window().rebuild();
        h.frame();
    }
    state.counters["rows"] = static_cast<double>(view->rows.size());
}
BENCHMARK(BM_CommitFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
