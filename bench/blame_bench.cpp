// Blame and history in a generated repository: a 10,000-line file touched by
// 2,000 commits (five lines each). `blameFile` (git, parse, line check)
// beside bare `git blame --porcelain` at HEAD and its parse alone; the line
// mapping after one edit; `readCommits` beside bare `git log -n300`.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/services/git/blame.h"
#include "app/services/git/git.h"
#include "app/services/git/history.h"
#include "app/ui/git_views/blaming.h"

namespace {

using namespace tolva::app::git;

// Lines in the file, commits, and lines changed by each commit.
constexpr int kLines = 10000, kCommits = 2000, kTouched = 5;

struct TempFolder {
    std::string path;
    TempFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolva-blame-bench-XXXXXX").string();
        // mkdtemp fills in the name inside the string's own buffer. On failure path stays empty,
        // which repository() checks and the destructor takes as nothing to remove.
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The file after commit `c`: line i last changed by commit (i * 7919) % … so
// the runs are short and scattered.
std::string fileAt(std::vector<int>& stamp) {
    std::string text;
    // The longest line, "l9999.2000" with its newline, is 11 bytes, so 12 per line avoids
    // regrowth.
    text.reserve(kLines * 12);
    for (int i = 0; i < kLines; i++)
        text += "l" + std::to_string(i) + "." + std::to_string(stamp[size_t(i)]) + "\n";
    return text;
}

// The repository, built once with fast-import; empty when git failed.
const std::string& repository() {
    // Declared before dir because the lambda below needs its path. The folder lives until the
    // program exits.
    static TempFolder folder;
    static const std::string dir = [] {
        if (folder.path.empty()) return std::string();
        // An empty global config and no system config keep the user's git settings out of the
        // timings. The variables stay set for every later git child of this process, so they must
        // come before the first git call.
        std::ofstream(folder.path + "/gitconfig").flush();
        setenv("GIT_CONFIG_GLOBAL", (folder.path + "/gitconfig").c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        const std::string repo = folder.path + "/r";
        std::filesystem::create_directories(repo);
        if (!runGit(repo, {"init", "-q", "-b", "main"})) return std::string();
        std::vector<int> stamp(kLines, 0);
        std::string stream;
        for (int c = 0; c < kCommits; c++) {
            for (int k = 0; k < kTouched; k++)
                stamp[size_t((c * 7919 + k * 104729) % kLines)] = c + 1;
            const std::string text = fileAt(stamp);
            const std::string msg = "change " + std::to_string(c);
            // No parent is named: fast-import takes the branch's current tip, so the commits form
            // one straight line. Each "data" count must be the exact byte length of what follows,
            // and each commit carries the whole file inline.
            stream += "commit refs/heads/main\n";
            // Times rise by one second per commit, so date order agrees with commit order.
            stream += "author A <a@b.invalid> " + std::to_string(1700000000 + c) + " +0000\n";
            stream += "committer A <a@b.invalid> " + std::to_string(1700000000 + c) + " +0000\n";
            stream += "data " + std::to_string(msg.size()) + "\n" + msg + "\n";
            stream +=
                "M 100644 inline f.txt\ndata " + std::to_string(text.size()) + "\n" + text + "\n";
        }
        if (!gitWith(repo, stream, {"fast-import", "--quiet"})) return std::string();
        // fast-import writes only objects and the branch. The checkout creates the f.txt that
        // document() reads.
        if (!runGit(repo, {"checkout", "-q", "-f", "main"})) return std::string();
        return repo;
    }();
    return dir;
}

std::shared_ptr<tolva::app::Doc> document() {
    const std::string& repo = repository();
    std::ifstream in(repo + "/f.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto d = tolva::app::newDocWithStamp(repo + "/f.txt", std::move(text), {});
    d->base = "blob";
    return d;
}

void BM_BlameFile(benchmark::State& state) {
    // The first call builds the repository, outside the timed loop; later calls return the same
    // path.
    if (repository().empty()) return state.SkipWithError("no repository");
    auto d = document();
    for (auto _ : state) {
        BlameResult r = blameFile(d->path, tolva::app::utf8Encoding(), d->saved);
        // A failed or partial blame would otherwise be timed as a very fast one. Leaving the loop
        // is needed, since SkipWithError does not end it.
        if (static_cast<int>(r.lines.size()) != kLines) return state.SkipWithError("no blame");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_BlameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GitBlamePorcelain(benchmark::State& state) {
    if (repository().empty()) return state.SkipWithError("no repository");
    for (auto _ : state) {
        auto out = runGit(repository(), {"blame", "--porcelain", "HEAD", "--", "f.txt"});
        if (!out) return state.SkipWithError("git failed");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GitBlamePorcelain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseBlame(benchmark::State& state) {
    if (repository().empty()) return state.SkipWithError("no repository");
    // Git runs once, before the loop, so only the parser is timed. Its input is the --incremental
    // form, not the --porcelain output of the bare git benchmark.
    auto out = runGit(repository(), {"blame", "--incremental", "HEAD", "--", "f.txt"});
    if (!out) return state.SkipWithError("git failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(parseBlame(*out, kLines));
}
BENCHMARK(BM_ParseBlame)->Unit(benchmark::kMillisecond);

void BM_MapLinesAfterOneEdit(benchmark::State& state) {
    if (repository().empty()) return state.SkipWithError("no repository");
    auto d = document();
    auto b = std::make_shared<Blaming>();
    readBlame(b, *d, {});
    // Maps once before the timed loop, so that each round has only its own edit left to follow.
    b->mapLines(*d);
    int64_t at = 0;
    for (auto _ : state) {
        // Typing the character is not timed. The edits pile up, one more character per round.
        state.PauseTiming();
        d->state.Select(at, at);
        d->state.Insert("x");
        // Steps through the text in strides of 9,973 and wraps at the length after the insert, so
        // the next position is always inside the document.
        at = (at + 9973) % d->state.Document->Len();
        state.ResumeTiming();
        b->mapLines(*d);
        benchmark::DoNotOptimize(b->lineOf(*d, kLines / 2));
    }
}
BENCHMARK(BM_MapLinesAfterOneEdit)->Unit(benchmark::kMicrosecond);

void BM_ReadCommits(benchmark::State& state) {
    if (repository().empty()) return state.SkipWithError("no repository");
    for (auto _ : state) {
        auto commits = readCommits(repository());
        // The repository has 2,000 commits, so a shorter list means that the read failed.
        if (commits.size() != kHistoryCount) return state.SkipWithError("short history");
        benchmark::DoNotOptimize(commits);
    }
}
BENCHMARK(BM_ReadCommits)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GitLog300(benchmark::State& state) {
    if (repository().empty()) return state.SkipWithError("no repository");
    for (auto _ : state) {
        auto out = runGit(repository(),
                          {"log", "-n300", "--format=%H%x1f%h%x1f%s%x1f%an%x1f%ae%x1f%at%x1e"});
        // The output is kept but not parsed, which leaves the parsing to show in BM_ReadCommits.
        if (!out) return state.SkipWithError("git failed");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GitLog300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
