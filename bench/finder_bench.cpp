// Find over a 100 MB document: plain, case-insensitive and regular-expression
// searches (again on a text version already searched, and on a new version,
// which also copies the text into one piece, or lowers it), the update after a one-line edit, and
// turning 100,000 matches into selections. GNU grep -c on the same bytes runs beside the plain and
// regular-expression cases for comparison.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
void BM_FindCaseInsensitive(benchmark::State& s) {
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
BENCHMARK(BM_FindCaseInsensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPlainNewVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCaseInsensitiveNewVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRegexNewVersion)->Unit(benchmark::kMillisecond);

// GNU grep counting matching lines of the same bytes, as a whole process.
void grepCount(benchmark::State& state, std::vector<std::string> args) {
    const std::string& path = documentFile();
    args.insert(args.begin(), "grep");
    args.push_back(path);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("grep could not be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const auto took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document().size()));
}

void BM_GrepPlain(benchmark::State& s) {
    grepCount(s, {"-c", "-F", "overflow"});
}
void BM_GrepRegex(benchmark::State& s) {
    grepCount(s, {"-c", "-E", "TODO: [a-z]+"});
}
BENCHMARK(BM_GrepPlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepRegex)->UseManualTime()->Unit(benchmark::kMillisecond);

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
