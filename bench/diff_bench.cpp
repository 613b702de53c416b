// Line diffs of large texts, each beside git's histogram diff of the same
// files (run as a process, its output discarded), so the two read side by side.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "diff/lines.h"
#include "diff/tokens.h"
#include "editor/diffview/diff_model.h"
#include "rope/tree.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The same two texts twice: in memory for the in-process diffs, and as files for git.
struct Pair {
    std::string a, b;
    fs::path fileA, fileB;
};

// Indents by 0, 4, 8 or 12 spaces and picks one of eight bodies, so many lines of a text are
// equal. About one in three also gets its serial as a trailing comment, which sets it apart from
// the rest of its text.
std::string sourceLine(std::mt19937& rng, int serial) {
    static const char* bodies[] = {"int x = compute(a, b);",
                                   "if (ready) {",
                                   "}",
                                   "",
                                   "return value;",
                                   "for (auto& item : items) {",
                                   "log(\"step\", n);",
                                   "// explain the next part"};
    std::string line(static_cast<size_t>(rng() % 4) * 4, ' ');
    line += bodies[rng() % std::size(bodies)];
    if (rng() % 3 == 0) line += " // " + std::to_string(serial);
    return line + "\n";
}

std::vector<std::string> sourceLines(size_t n, std::mt19937& rng) {
    std::vector<std::string> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(sourceLine(rng, static_cast<int>(i)));
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

// Owns a temporary directory for the input files and deletes it with its contents on destruction.
class Files {
public:
    Files() {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tolva-diff-bench-XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
    }
    ~Files() {
        // With an error_code, remove_all reports a file system error there instead of throwing out
        // of the destructor.
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path p = dir_ / name;
        // The temporary stream closes at the end of this statement, so the text has been flushed
        // before the path is handed out.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

private:
    fs::path dir_;
};

// Created on first use and destroyed at program exit, so the files outlast every benchmark that
// reads them.
Files& files() {
    static Files f;
    return f;
}

// `lines` lines of source, with `changed` of them replaced.
Pair sourcePair(const std::string& name, size_t changed, size_t lines = 100000) {
    // A fixed seed gives pairs of equal length the same first text: "one", "percent" and "third"
    // differ only in their second.
    std::mt19937 rng(7);
    std::vector<std::string> a = sourceLines(lines, rng);
    std::vector<std::string> b = a;
    for (size_t k = 0; k < changed; ++k) {
        // The index is drawn with replacement and a later edit overwrites an earlier one, so
        // `changed` is an upper bound: 30,000 draws over 100,000 lines touch about 26,000 of them.
        // With 0 the two texts stay equal.
        b[rng() % b.size()] = "    edited(" + std::to_string(k) + ");\n";
    }
    Pair p{joined(a), joined(b), {}, {}};
    p.fileA = files().write(name + ".a", p.a);
    p.fileB = files().write(name + ".b", p.b);
    return p;
}

// About 10 MB of long runs of a few repeated lines; of every `per` runs,
// one is lengthened, one shortened and one replaced by another line.
Pair repeatsPair(const std::string& name, unsigned per) {
    std::mt19937 rng(11);
    const char* runLines[] = {"    }\n", "\n", "        x = 0;\n", "// --------\n"};
    std::string a, b;
    while (a.size() < 10'000'000) {
        const std::string line = runLines[rng() % std::size(runLines)];
        const size_t run = 200 + rng() % 2000;
        size_t runB = run;
        // Values 0, 1 and 2 select an edit and the rest leave the run alone, so about 3 in `per`
        // runs change: 3% for 100, 30% for 10.
        const int edit = static_cast<int>(rng() % per);
        if (edit == 0) runB = run + 1 + rng() % 50;
        // Takes off 1 to 50 lines. A run has at least 200, so the unsigned result can't wrap below
        // zero.
        if (edit == 1) runB = run - 1 - rng() % 50;
        for (size_t i = 0; i < run; ++i)
            a += line;
        // The new line is drawn from the same four, so about one replacement in four picks the
        // line it already had and changes nothing.
        const std::string lineB = edit == 2 ? runLines[rng() % std::size(runLines)] : line;
        for (size_t i = 0; i < runB; ++i)
            b += lineB;
    }
    Pair p{a, b, {}, {}};
    p.fileA = files().write(name + ".a", p.a);
    p.fileB = files().write(name + ".b", p.b);
    return p;
}

// The first call builds all eight pairs and writes their sixteen files, whichever case is asked
// for; later calls only pick one. Callers therefore fetch their pair before the timed loop. The
// references stay valid until exit.
const Pair& pairFor(int which) {
    static const Pair one = sourcePair("one", 1);
    static const Pair percent = sourcePair("percent", 1000);
    static const Pair third = sourcePair("third", 30000);
    static const Pair repeats = repeatsPair("repeats", 100);
    static const Pair churned = repeatsPair("churned", 10);
    static const Pair small = sourcePair("small", 100, 10000);
    static const Pair large = sourcePair("large", 2000, 200000);
    static const Pair same = sourcePair("same", 0, 200000);
    switch (which) {
        case 0:
            return one;
        case 1:
            return percent;
        case 2:
            return third;
        case 3:
            return repeats;
        case 4:
            return churned;
        case 5:
            return small;
        case 6:
            return large;
        default:
            return same;
    }
}

// Each view keeps its newline, and a last line without one is still returned: "a\nb" gives "a\n"
// and "b", while empty text gives no lines. The views point into `text`, which must outlive them.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            out.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// Our diff, from the two texts in memory to hunks, splitting into lines included.
void BM_DiffLines(benchmark::State& state) {
    const Pair& p = pairFor(static_cast<int>(state.range(0)));
    size_t hunks = 0;
    for (auto _ : state) {
        const std::vector<std::string_view> a = splitLines(p.a), b = splitLines(p.b);
        hunks = tolva::diff::Lines(a, b).size();
        benchmark::DoNotOptimize(hunks);
    }
    state.counters["hunks"] = static_cast<double>(hunks);
    // Both sides are counted, as in the git benchmark, so the two byte rates can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (p.a.size() + p.b.size())));
}

// git's histogram diff of the same files, as a process, output to /dev/null.
void BM_GitHistogram(benchmark::State& state) {
    const Pair& p = pairFor(static_cast<int>(state.range(0)));
    std::string a = p.fileA.string(), b = p.fileB.string();
    std::vector<std::string> args{"git", "diff", "--no-index", "--no-color", "--histogram", "-U0",
                                  a,     b};
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must not change from here on. The list
    // ends in a null pointer, as posix_spawnp requires.
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Applied in the child only, so the benchmark's own output is untouched.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // posix_spawnp returns its error number directly, so anything but 0 is a failure. The
        // actions are destroyed on this path too, before leaving the loop.
        if (posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("git not found");
            posix_spawn_file_actions_destroy(&actions);
            break;
        }
        int status = 0;
        // Waiting makes the iteration cover git's whole run and reaps the child. The status isn't
        // examined, since git exits with 1 when the files differ.
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (p.a.size() + p.b.size())));
}

void cases(benchmark::internal::Benchmark* b) {
    b->ArgName("case");
    // 100,000 source lines with 0: 1 line changed, 1: 1% of lines, 2: 30% of
    // lines; 10 MB of long repeated runs with 3: 3% of runs edited, 4: 30%.
    for (int i = 0; i < 5; ++i)
        b->Arg(i);
    // Wall time is needed because git works in a child process, whose CPU time wouldn't show up in
    // this process's own.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DiffLines)->Apply(cases);
BENCHMARK(BM_GitHistogram)->Apply(cases);

// The change gutter's whole-text diff from two ropes (lines cut from the
// leaves, diffed, normalised) beside git on the same files: 5: 10,000 lines
// with 1% changed, 6: 200,000 lines with 1%; git also on 7: 200,000 equal
// lines, its own cost of reading and starting, to subtract.
void modelCases(benchmark::internal::Benchmark* b) {
    b->ArgName("case")->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_DiffModelFull(benchmark::State& state) {
    const Pair& p = pairFor(static_cast<int>(state.range(0)));
    // The ropes are built ahead of the loop, so only the comparison is timed, not the loading of
    // the text.
    const tolva::rope::Text a(tolva::rope::Build(p.a)), b(tolva::rope::Build(p.b));
    tolva::editor::DiffModel model;
    size_t hunks = 0;
    for (auto _ : state) {
        hunks = model.compare(a, b).size();
        benchmark::DoNotOptimize(hunks);
    }
    state.counters["hunks"] = static_cast<double>(hunks);
}
BENCHMARK(BM_DiffModelFull)->Apply(modelCases);
BENCHMARK(BM_GitHistogram)->Apply(modelCases)->Arg(7);

void BM_Words(benchmark::State& state) {
    std::string a, b;
    for (int i = 0; i < 40; ++i) {
        a += "word" + std::to_string(i) + " ";
        // i % 7 is zero for 0, 7, 14, 21, 28 and 35, so six of the 40 words differ, spread evenly
        // over the line.
        b += (i % 7 ? "word" : "drow") + std::to_string(i) + " ";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tolva::diff::Words(a, b));
}
BENCHMARK(BM_Words);

}  // namespace
