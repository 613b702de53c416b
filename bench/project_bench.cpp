// The project's go-to-file index and the find-in-files matcher beside the
// tools that do the same work. A generated tree of 100,000 files is indexed as
// a git repository (beside bare `git ls-files` with the same flags) and, as a
// copy without .git, walked (beside `find -type f` and `rg --files`). The
// matcher runs `lines` on one thread over every file of /usr/include held in
// memory, one query kind per benchmark, beside `rg -j1 -uu -c` with matching
// flags reading the same files. Ignore patterns of many stars that cannot
// match are answered beside `git check-ignore` deciding the same line.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/services/project/exclude.h"
#include "app/services/project/index.h"
#include "app/services/project/matcher.h"
#include "app/services/project/wildmatch.h"

extern char** environ;

namespace {

using namespace tolva::app::project;

constexpr int kTop = 100, kSub = 10, kFiles = 100;  // 100,000 files

// Runs a tool to its end, its output read and dropped; false when it could not
// run or failed.
bool runQuiet(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char chunk[65536];
    for (ssize_t n; started && (n = read(out[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0) break;
    }
    close(out[0]);
    int status = 0;
    // ripgrep exits 1 when nothing matched.
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) <= 1;
}

void writeTree(const std::string& root) {
    for (int t = 0; t < kTop; t++) {
        for (int s = 0; s < kSub; s++) {
            const std::string dir = root + "/t" + std::to_string(t) + "/s" + std::to_string(s);
            std::filesystem::create_directories(dir);
            for (int f = 0; f < kFiles; f++)
                std::ofstream(dir + "/file" + std::to_string(f) + ".c") << "int x;\n";
        }
    }
    std::ofstream(root + "/.gitignore") << "build/\n*.tmp\n";
}

struct Trees {
    std::string base, repo, plain;
};

const Trees& trees() {
    static const Trees t = [] {
        Trees out;
        std::string tmpl = "/tmp/tolva_project_bench_XXXXXX";
        if (!mkdtemp(tmpl.data())) return out;
        out.base = tmpl;
        out.repo = tmpl + "/repo";
        out.plain = tmpl + "/plain";
        writeTree(out.repo);
        writeTree(out.plain);
        runQuiet({"git", "-C", out.repo, "init", "-q"});
        runQuiet({"git", "-C", out.repo, "add", "-A"});
        std::atexit([] { std::filesystem::remove_all(trees().base); });
        return out;
    }();
    return t;
}

const std::vector<std::string>& folderPatterns() {
    static const auto p = patternsOr(nullptr, defaultFolderExcludes());
    return p;
}
const std::vector<std::string>& filePatterns() {
    static const auto p = patternsOr(nullptr, defaultSearchExcludes());
    return p;
}

void index(benchmark::State& state, const std::string& folder, size_t cap) {
    size_t n = 0;
    for (auto _ : state) {
        auto files = walkFoldersWith(std::vector<std::string>{folder}, folderPatterns(),
                                     filePatterns(), cap);
        n = files.size();
        benchmark::DoNotOptimize(files.data());
    }
    state.counters["files"] = static_cast<double>(n);
}

void BM_IndexGitCapped(benchmark::State& s) {
    index(s, trees().repo, kIndexCap);
}
void BM_IndexGitLifted(benchmark::State& s) {
    index(s, trees().repo, std::numeric_limits<size_t>::max());
}

void tool(benchmark::State& state, std::vector<std::string> args) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!runQuiet(args)) {
            state.SkipWithError((args[0] + " could not run").c_str());
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_GitLsFiles(benchmark::State& s) {
    tool(s, {"git", "-C", trees().repo, "-c", "core.fsmonitor=false", "ls-files", "-z", "--cached",
             "--others", "--exclude-standard", "--deduplicate", "--", "."});
}

// The walk alone, as used where git cannot answer.
void BM_WalkPlainTree(benchmark::State& state) {
    size_t n = 0;
    for (auto _ : state) {
        std::vector<std::string> files;
        walkFolder(trees().plain, folderPatterns(), filePatterns(),
                   std::numeric_limits<size_t>::max(), files);
        n = files.size();
        benchmark::DoNotOptimize(files.data());
    }
    state.counters["files"] = static_cast<double>(n);
}
void BM_FindTypeF(benchmark::State& s) {
    tool(s, {"find", trees().plain, "-type", "f"});
}
void BM_RgFiles(benchmark::State& s) {
    tool(s, {"rg", "--no-config", "-j1", "--files", "--no-require-git", trees().plain});
}

// What 50,000 index entries hold in memory.
void BM_IndexMemory50k(benchmark::State& state) {
    double bytes = 0;
    for (auto _ : state) {
        auto files = walkFoldersWith(std::vector<std::string>{trees().repo}, folderPatterns(),
                                     filePatterns(), kIndexCap);
        bytes = static_cast<double>(files.capacity() * sizeof(std::string));
        for (const auto& f : files)
            bytes += f.capacity() > 15 ? static_cast<double>(f.capacity() + 1) : 0;
    }
    state.counters["bytes"] = bytes;
}

BENCHMARK(BM_IndexGitCapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexGitLifted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GitLsFiles)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkPlainTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTypeF)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgFiles)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexMemory50k)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr const char* kCorpus = "/usr/include";

struct Corpus {
    std::vector<std::string> texts;
    int64_t bytes = 0;
};

// Every regular file of the corpus folder, links not followed.
const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(kCorpus, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            out.bytes += static_cast<int64_t>(text.size());
            out.texts.push_back(std::move(text));
        }
        return out;
    }();
    return c;
}

void matcher(benchmark::State& state, const char* query, bool regex, bool caseSens,
             bool wholeWord) {
    auto m = FindMatcher::make(query, regex, caseSens, wholeWord);
    if (!m) {
        state.SkipWithError("query does not compile");
        return;
    }
    const Corpus& c = corpus();
    int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const auto& text : c.texts) {
            auto [hits, n] = m->lines(text, std::numeric_limits<int64_t>::max());
            matches += n;
            benchmark::DoNotOptimize(hits.data());
        }
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * c.bytes);
}

void rg(benchmark::State& state, std::vector<std::string> flags, const char* query) {
    std::vector<std::string> args = {"rg", "--no-config", "-j1", "-uu", "-c"};
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back("-e");
    args.push_back(query);
    args.push_back(kCorpus);
    tool(state, args);
}

// The long s makes the first rune's forms s, S and U+017F: three cursors.
constexpr const char* kNonAscii = "\u017Ftatic";

void BM_MatchLiteral(benchmark::State& s) {
    matcher(s, "return", false, true, false);
}
void BM_RgLiteral(benchmark::State& s) {
    rg(s, {"-F"}, "return");
}
void BM_MatchFoldAscii(benchmark::State& s) {
    matcher(s, "Return", false, false, false);
}
void BM_RgFoldAscii(benchmark::State& s) {
    rg(s, {"-F", "-i"}, "Return");
}
void BM_MatchFoldNonAscii(benchmark::State& s) {
    matcher(s, kNonAscii, false, false, false);
}
void BM_RgFoldNonAscii(benchmark::State& s) {
    rg(s, {"-F", "-i"}, kNonAscii);
}
void BM_MatchRegex(benchmark::State& s) {
    matcher(s, "[a-z]+_t\\b", true, true, false);
}
void BM_RgRegex(benchmark::State& s) {
    rg(s, {}, "[a-z]+_t\\b");
}
void BM_MatchWholeWord(benchmark::State& s) {
    matcher(s, "int", false, true, true);
}
void BM_RgWholeWord(benchmark::State& s) {
    rg(s, {"-F", "-w"}, "int");
}
void BM_MatchLineStart(benchmark::State& s) {
    matcher(s, "^#include", true, true, false);
}
void BM_RgLineStart(benchmark::State& s) {
    rg(s, {}, "^#include");
}

BENCHMARK(BM_MatchLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgLiteral)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchFoldAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgFoldAscii)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchFoldNonAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgFoldNonAscii)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgRegex)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchWholeWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgWholeWord)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchLineStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgLineStart)->UseManualTime()->Unit(benchmark::kMillisecond);

// "*a" repeated: each star fails at every position of sixty a's and a b,
// which once took time exponential in the number of stars.
std::string starsPattern(int64_t stars) {
    std::string pattern;
    for (int64_t i = 0; i < stars; i++)
        pattern += "*a";
    return pattern;
}
const std::string& starsText() {
    static const std::string text = std::string(60, 'a') + "b";
    return text;
}

void BM_WildmatchStarsThatFail(benchmark::State& state) {
    const std::string pattern = starsPattern(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(wildmatch(pattern, starsText(), true));
}

// git's whole decision for the same line and name, process start included.
// Its matcher (Debian's git 2.39) is still exponential here: five stars take
// a fifth of a second, seven ten seconds, so it runs five only.
void BM_GitCheckIgnoreStarsThatFail(benchmark::State& state) {
    std::string repo = "/tmp/tolva_stars_bench_XXXXXX";
    if (!mkdtemp(repo.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    runQuiet({"git", "-C", repo, "init", "-q"});
    std::ofstream(repo + "/.gitignore") << starsPattern(state.range(0)) << "\n";
    tool(state, {"git", "-C", repo, "check-ignore", "--no-index", starsText()});
    std::filesystem::remove_all(repo);
}

BENCHMARK(BM_WildmatchStarsThatFail)->Arg(5)->Arg(17)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GitCheckIgnoreStarsThatFail)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
