// Find in files end to end (walk, read, match, collect in order) with one
// worker per processor, beside `rg -uu -n -j n` and `grep -rn` with matching
// flags, per query kind, over a generated tree of 50,000 files, /usr/include
// and /usr/share. Counters: files searched per second, the bytes of the
// regular files of the tree per second (MB/s), and the peak resident memory
// of this process (ours) or of the largest child (the tools). Our run obeys
// the default exclude patterns and .gitignore files; the tools read
// everything (-uu, grep's -r).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/services/project/matcher.h"
#include "app/services/project/where.h"
#include "app/services/search/search_files.h"

// POSIX leaves this declaration to the program; runQuiet passes it on so the tools see the same
// environment as this process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tolva;
using namespace tolva::app;

// One query told three ways: the booleans steer our matcher, `rg` and `grep` hold the flags that
// ask the tools for the same meaning. They must change together: "fold" has caseSens false and -i
// in both lists, and a literal query pairs regex false with -F.
struct Kind {
    const char* name;
    const char* query;
    bool regex, caseSens, wholeWord;
    std::vector<std::string> rg, grep;
};

// Static, because the benchmarks registered below keep references to the elements until they run.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"literal", "return", false, true, false, {"-F"}, {"-F"}},
        {"fold", "Return", false, false, false, {"-F", "-i"}, {"-F", "-i"}},
        {"regex", "[a-z]+_t\\b", true, true, false, {}, {"-E"}},
        {"word", "int", false, true, true, {"-F", "-w"}, {"-F", "-w"}},
    };
    return k;
}

// 50 folders of 1,000 small C files.
struct Generated {
    // The process id keeps two runs at the same time out of each other's tree.
    std::string root =
        (fs::temp_directory_path() / ("tolva-search-bench-" + std::to_string(::getpid()))).string();
    // Each file gets 20 pairs of lines, so the expected matches can be worked out: "return" and
    // the regex (through size_t) hit one line of each pair, 20 a file and 1,000,000 in the tree;
    // the word "int" hits both lines, 2,000,000 in all.
    Generated() {
        for (int d = 0; d < 50; ++d) {
            const std::string dir = root + "/d" + std::to_string(d);
            fs::create_directories(dir);
            for (int f = 0; f < 1000; ++f) {
                std::ofstream out(dir + "/f" + std::to_string(f) + ".c");
                for (int l = 0; l < 20; ++l)
                    out << "static int value_" << l << " = " << f << "; /* size_t */\n"
                        << "int get(void) { return value_" << l << "; }\n";
            }
        }
    }
    ~Generated() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Built on the first call, which comes before the timed loop of whichever benchmark needs it
// first, and deleted at program end.
const std::string& generated() {
    static const Generated g;
    return g.root;
}

// The bytes of the regular files under `root`, links not followed.
int64_t treeBytes(const std::string& root) {
    int64_t bytes = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) bytes += int64_t(it->file_size(ec));
    return bytes;
}

// ru_maxrss is in KiB on Linux, so 204800 gives 200. It is a high-water mark: it never falls
// between one benchmark and the next.
double peakMb(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_maxrss) / 1024;
}

// The matcher is made before the loop and stays out of the time, while each run of a tool includes
// its start and the parsing of its pattern. `out` is replaced in each round, so the counters
// describe the last one.
void ours(benchmark::State& state, std::string root, const Kind& k) {
    auto m = project::FindMatcher::make(k.query, k.regex, k.caseSens, k.wholeWord);
    project::Scope scope;
    scope.paths = {root};
    search::Outcome out;
    for (auto _ : state) {
        out = search::searchFiles(CancelToken::never(), *m, {}, "Western (Windows 1252)",
                                  std::numeric_limits<int64_t>::max(), scope);
        benchmark::DoNotOptimize(out.files.data());
    }
    // The walk over the tree is untimed and done once per root, then shared by the query kinds.
    static std::map<std::string, int64_t> sizes;
    if (!sizes.contains(root)) sizes[root] = treeBytes(root);
    // kIsRate divides by the elapsed time, so the total over all rounds is needed: 50,000 files in
    // 3 rounds taking 1.5 s give 100,000 files/s.
    state.counters["files/s"] = benchmark::Counter(
        double(out.searched) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["matches"] = double(out.matches);
    state.counters["peakMB"] = peakMb(RUSAGE_SELF);
    state.SetBytesProcessed(int64_t(state.iterations()) * sizes[root]);
    state.counters["workers"] = search::usableProcessors();
}

// Runs a command found through PATH and waits for it. False means it did not start, was ended by a
// signal or exited above 2. A command that cannot be executed may show up as a spawn error or as a
// child exiting with 127; both give false.
bool runQuiet(std::vector<std::string> args) {
    // The pointers lead into the strings of `args`, so these must not change or move before the
    // spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Both tools exit 1 when nothing matched, grep 2 on an unreadable file.
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) <= 2;
}

// Time is taken by hand around the child, from before the spawn until it has been waited for; the
// registrations must therefore say UseManualTime.
void tool(benchmark::State& state, std::vector<std::string> args, const std::string& root) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!runQuiet(args)) {
            state.SkipWithError((args[0] + " could not run").c_str());
            // SkipWithError does not leave the loop by itself.
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    static std::map<std::string, int64_t> sizes;
    if (!sizes.contains(root)) sizes[root] = treeBytes(root);
    state.SetBytesProcessed(int64_t(state.iterations()) * sizes[root]);
    // The kernel counts only children that have been waited for, which runQuiet does.
    state.counters["peakMB"] = peakMb(RUSAGE_CHILDREN);
}

// --no-config shuts out the user's own settings, and -j matches our worker count. With -e the
// query is read as a pattern even if it starts with a dash, which leaves `root` as the path.
void rg(benchmark::State& state, std::string root, const Kind& k) {
    std::vector<std::string> args = {
        "rg", "--no-config", "-uu", "-n", "-j", std::to_string(search::usableProcessors())};
    args.insert(args.end(), k.rg.begin(), k.rg.end());
    args.insert(args.end(), {"-e", k.query, root});
    tool(state, args, root);
}

void grep(benchmark::State& state, std::string root, const Kind& k) {
    std::vector<std::string> args = {"grep", "-rn"};
    args.insert(args.end(), k.grep.begin(), k.grep.end());
    args.insert(args.end(), {"-e", k.query, root});
    tool(state, args, root);
}

// Registers while the program's statics are initialised, before main runs the benchmarks; the
// value itself carries nothing. 3 trees, 4 kinds and 3 programs make 36 names such as
// InFiles/ours/generated/literal.
const bool registered = [] {
    struct Tree {
        const char* name;
        // A function rather than a string, so that registering does not build the generated tree.
        std::string (*root)();
        int iterations;
    };
    const Tree trees[] = {{"generated", [] { return generated(); }, 3},
                          {"usr_include", [] { return std::string("/usr/include"); }, 3},
                          {"usr_share", [] { return std::string("/usr/share"); }, 1}};
    for (const Tree& t : trees) {
        for (const Kind& k : kinds()) {
            const std::string suffix = std::string(t.name) + "/" + k.name;
            // Copied for the lambdas to capture by value, since `trees` is gone when they run; `k`
            // may be a reference because kinds() is static.
            auto root = t.root;
            benchmark::RegisterBenchmark(("InFiles/ours/" + suffix).c_str(),
                                         [root, &k](benchmark::State& s) { ours(s, root(), k); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(t.iterations)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("InFiles/ripgrep/" + suffix).c_str(),
                                         [root, &k](benchmark::State& s) { rg(s, root(), k); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(t.iterations)
                ->UseManualTime();
            benchmark::RegisterBenchmark(("InFiles/grep/" + suffix).c_str(),
                                         [root, &k](benchmark::State& s) { grep(s, root(), k); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(t.iterations)
                ->UseManualTime();
        }
    }
    return true;
}();

}  // namespace
