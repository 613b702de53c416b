// Find over a 100 MB document: plain, case-insensitive and regular-expression
// searches (again on a text version already searched, which finds the text in one
// piece or lowered already, and on a new version, which copies it into one piece or
// lowers it first), the update after a one-line edit, and turning 100,000 matches into
// selections. GNU grep -c and ripgrep -c on the same bytes run beside the plain and
// regular-expression cases, and must count as many matching lines as the finder finds.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/find/finder.h"

extern char** environ;

namespace {

using namespace tolva::editor;

constexpr size_t kBytes = 100u << 20;

const char* const kBlock[] = {
    "static int grow(struct table *t, size_t want) {",
    "\tif (want <= t->cap)",
    "\t\treturn 0;",
    "\tsize_t cap = t->cap ? t->cap * 2 : 16;",
    "\tvoid *mem = realloc(t->rows, cap * sizeof *t->rows);",
    "\tif (!mem)",
    "\t\treturn -ENOMEM;  /* keep the old rows */",
    "\tt->rows = mem, t->cap = cap;",
    "\treturn pthread_mutex_unlock(&t->lock);",
    "}",
    "",
};

// About 100 MB of code with a rare line every 97 lines.
const std::string& document() {
    static const std::string text = [] {
        std::string s;
        s.reserve(kBytes + 128);
        for (size_t i = 0; s.size() < kBytes; i++) {
            s += i % 97 == 50 ? "\t// TODO: check for overflow" : kBlock[i % std::size(kBlock)];
            s += '\n';
        }
        return s;
    }();
    return text;
}

const std::string& documentFile() {
    static const std::string path = [] {
        std::string p = "/tmp/tolva_finder_bench_XXXXXX";
        const int fd = mkstemp(p.data());
        if (fd >= 0) {
            const std::string& d = document();
            size_t done = 0;
            while (done < d.size()) {
                const ssize_t n = write(fd, d.data() + done, d.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(fd);
            std::atexit([] { std::remove(documentFile().c_str()); });
        }
        return p;
    }();
    return path;
}

Editor& shared() {
    static Editor e = [] {
        Editor made;
        made.view.buf = NewBuffer(document());
        made.sync();
        return made;
    }();
    return e;
}

void setQuery(Editor& e, const std::string& query, bool caseSens, bool regex) {
    e.find.query = query;
    e.find.caseSens = caseSens;
    e.find.regex = regex;
    e.find.wholeWord = false;
    e.find.stale = true;
}

// A search of a text version already searched before: the text is in one
// piece (or lowered) already.
void search(benchmark::State& state, const std::string& query, bool caseSens, bool regex) {
    Editor& e = shared();
    setQuery(e, query, caseSens, regex);
    e.find.search(e);
    for (auto _ : state) {
        e.find.stale = true;
        e.find.search(e);
        benchmark::DoNotOptimize(e.find.matches.data());
    }
    state.counters["matches"] = static_cast<double>(e.find.matches.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document().size()));
}

// The first search of a new text version, which copies the text into one
// piece (or lowers it) before scanning.
void newVersionSearch(benchmark::State& state, const std::string& query, bool caseSens,
                      bool regex) {
    Editor& e = shared();
    setQuery(e, query, caseSens, regex);
    e.find.search(e);
    bool typed = false;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Buffer::Locked l(*e.view.buf);
            const std::vector<Edit> batch = {typed ? Edit{0, 1, ""} : Edit{0, 0, "x"}};
            e.view.buf->editEnds(l, batch, {}, EditKind::none, nullptr, {});
        }
        typed = !typed;
        e.sync();
        e.find.stale = true;
        state.ResumeTiming();
        e.find.search(e);
        benchmark::DoNotOptimize(e.find.matches.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document().size()));
}

void BM_FindPlain(benchmark::State& s) {
    search(s, "overflow", true, false);
}
// The ASCII-lowered copy is cached with its version, so this scans lowered bytes
// only; the lowering is in the new-version case.
void BM_FindCaseInsensitiveLoweredCopy(benchmark::State& s) {
    search(s, "OverFlow", false, false);
}
void BM_FindRegex(benchmark::State& s) {
    search(s, "TODO: [a-z]+", true, true);
}
void BM_FindPlainNewVersion(benchmark::State& s) {
    newVersionSearch(s, "overflow", true, false);
}
void BM_FindCaseInsensitiveNewVersion(benchmark::State& s) {
    newVersionSearch(s, "OverFlow", false, false);
}
void BM_FindRegexNewVersion(benchmark::State& s) {
    newVersionSearch(s, "TODO: [a-z]+", true, true);
}
BENCHMARK(BM_FindPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCaseInsensitiveLoweredCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPlainNewVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCaseInsensitiveNewVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRegexNewVersion)->Unit(benchmark::kMillisecond);

// How many matches the finder finds for a query, to hold the peers to.
size_t finderCount(const std::string& query, bool regex) {
    Editor& e = shared();
    setQuery(e, query, true, regex);
    e.find.search(e);
    return e.find.matches.size();
}

// Runs a counting tool over the file and returns what it prints. Its output goes
// to a pipe: GNU grep stops at the first match when it sees /dev/null.
std::optional<std::string> runTool(std::vector<char*>& argv) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string printed;
    char chunk[256];
    for (ssize_t n; started && (n = read(out[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0) break;
        printed.append(chunk, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return printed;
}

// A peer tool counting matching lines of the same bytes, as a whole process. Every
// line that matches holds one match, so its count must equal the finder's.
void toolCount(benchmark::State& state, std::vector<std::string> args, const std::string& query,
               bool regex) {
    const size_t expected = finderCount(query, regex);
    args.push_back(query);
    args.push_back(documentFile());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    size_t counted = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<std::string> printed = runTool(argv);
        const auto took = std::chrono::steady_clock::now() - start;
        if (!printed) {
            state.SkipWithError((args[0] + " could not run").c_str());
            break;
        }
        counted = std::strtoull(printed->c_str(), nullptr, 10);
        if (counted != expected) {
            state.SkipWithError((args[0] + " counted another number of matches").c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    state.counters["matches"] = static_cast<double>(counted);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document().size()));
}

void BM_GrepPlain(benchmark::State& s) {
    toolCount(s, {"grep", "-c", "-F"}, "overflow", false);
}
void BM_GrepRegex(benchmark::State& s) {
    toolCount(s, {"grep", "-c", "-E"}, "TODO: [a-z]+", true);
}
// ripgrep searches one file on one thread, as the finder does.
void BM_RipgrepPlain(benchmark::State& s) {
    toolCount(s, {"rg", "--no-config", "-c", "-F"}, "overflow", false);
}
void BM_RipgrepRegex(benchmark::State& s) {
    toolCount(s, {"rg", "--no-config", "-c"}, "TODO: [a-z]+", true);
}
BENCHMARK(BM_GrepPlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepRegex)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RipgrepPlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RipgrepRegex)->UseManualTime()->Unit(benchmark::kMillisecond);

// One character typed into and taken out of a line in the middle, then the
// catch-up that keeps the matches and the search that scans the line again.
void BM_FindUpdateAfterLineEdit(benchmark::State& state) {
    Editor e;
    e.view.buf = NewBuffer(document());
    e.sync();
    setQuery(e, "overflow", true, false);
    e.find.search(e);
    const int64_t at = e.view.text.LineStart(e.view.text.LineCount() / 2) + 3;
    bool typed = false;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Buffer::Locked l(*e.view.buf);
            const std::vector<Edit> batch = {typed ? Edit{at, at + 1, ""} : Edit{at, at, "x"}};
            e.view.buf->editEnds(l, batch, {}, EditKind::none, nullptr, {});
        }
        typed = !typed;
        state.ResumeTiming();
        e.sync();
        e.find.search(e);
        benchmark::DoNotOptimize(e.find.matches.data());
    }
    if (e.find.stale) state.SkipWithError("the edit forced a full search");
    state.counters["matches"] = static_cast<double>(e.find.matches.size());
}
BENCHMARK(BM_FindUpdateAfterLineEdit)->Unit(benchmark::kMicrosecond);

// Every match of a query that meets the cap becomes a selection.
void BM_FindSelectAll(benchmark::State& state) {
    Editor& base = shared();
    Editor e;
    e.view = base.view;
    setQuery(e, "cap", true, false);
    e.find.search(e);
    for (auto _ : state) {
        state.PauseTiming();
        e.sels = {Sel{0, 0, -1, ++e.nextID}};
        e.selUndo.clear();
        state.ResumeTiming();
        e.find.selectAll(e);
        benchmark::DoNotOptimize(e.sels.data());
    }
    state.counters["selections"] = static_cast<double>(e.sels.size());
}
BENCHMARK(BM_FindSelectAll)->Unit(benchmark::kMillisecond);

}  // namespace
