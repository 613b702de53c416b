/*
 * Prepares sessions in temporary folders and times SessionKeeper at work on them. The key and
 * capture benchmarks fill an app in memory through withTabs, put a keeper over it and delete the
 * folder after the loop. The restore and `cat` benchmarks share one folder, filled on first use
 * with real files and a saved session. Saving and restoring meet in its "data" subfolder, so both
 * must open the app on that same path.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/services/session/session.h"
#include "app/services/slots/services.h"

// The session's change key over 200 tabs; a capture of ten modified 1 MiB
// documents, its UI-thread part and its writer part apart; and restoring 200
// tabs of 100 KB files beside `cat` of the same files.
namespace {

using namespace tolva::app;

std::string tempFolder() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "tolva-bench-session-XXXXXX").string();
    return mkdtemp(tmpl.data());
}

// The first `modified` tabs get new text of `modifiedBytes` equal letters, the letter changing
// with the tab: a, b, c and so on, back to a at tab 26. With `modified` 0 the size plays no part.
std::shared_ptr<Tolva> withTabs(const std::string& dir, int tabs, size_t modifiedBytes,
                                int modified) {
    auto t = newTolva(dir + "/data", Settings{});
    auto w = t->newWindow();
    for (int i = 0; i < tabs; ++i) {
        auto d = w->addDoc(newDocWithStamp(dir + "/f" + std::to_string(i) + ".txt", "text\n", {}));
        if (i < modified) d->state.Document->Set(std::string(modifiedBytes, char('a' + i % 26)));
    }
    return t;
}

void SessionKey200Tabs(benchmark::State& state) {
    const std::string dir = tempFolder();
    auto t = withTabs(dir, 200, 0, 0);
    auto k = session::SessionKeeper::make(t);
    for (auto _ : state)
        benchmark::DoNotOptimize(k->sessionChanged());
    std::filesystem::remove_all(dir);
}
BENCHMARK(SessionKey200Tabs)->Unit(benchmark::kMicrosecond);

// Stops at the captured session and never hands it to writeSession, whose cost is timed separately
// below.
void SessionCaptureUiThread(benchmark::State& state) {
    const std::string dir = tempFolder();
    auto t = withTabs(dir, 10, size_t(1) << 20, 10);
    auto k = session::SessionKeeper::make(t);
    for (auto _ : state)
        benchmark::DoNotOptimize(k->sessionFor(true));
    std::filesystem::remove_all(dir);
}
BENCHMARK(SessionCaptureUiThread)->Unit(benchmark::kMicrosecond);

void SessionCaptureWriter(benchmark::State& state) {
    const std::string dir = tempFolder();
    auto t = withTabs(dir, 10, size_t(1) << 20, 10);
    auto k = session::SessionKeeper::make(t);
    for (auto _ : state) {
        // writeSession is given the session by move, so each round needs a fresh capture and
        // generation number; the pause keeps both out of the time.
        state.PauseTiming();
        auto s = k->sessionFor(true);
        uint64_t gen = k->nextGen();
        state.ResumeTiming();
        benchmark::DoNotOptimize(k->writeSession(gen, std::move(s)));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(SessionCaptureWriter)->Unit(benchmark::kMillisecond);

constexpr int kRestoreTabs = 200;
constexpr size_t kRestoreBytes = 100 * 1000;

// 200 files of 100 KB and a session naming them.
const std::string& restoreFolder() {
    static const std::string dir = [] {
        std::string d = tempFolder();
        auto t = newTolva(d + "/data", Settings{});
        auto w = t->newWindow();
        for (int i = 0; i < kRestoreTabs; ++i) {
            std::string path = d + "/f" + std::to_string(i) + ".txt";
            std::string text;
            while (text.size() < kRestoreBytes)
                text += "    line " + std::to_string(text.size()) + " of file " +
                        std::to_string(i) + "\n";
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the session is saved.
            std::ofstream(path, std::ios::binary) << text;
            w->addDoc(newDocWithStamp(path, text, {}));
        }
        (void)session::SessionKeeper::make(t)->saveSession();
        return d;
    }();
    return dir;
}

// Each round starts from a new app and keeper, whose making and destruction are part of the time.
void SessionRestore200Tabs(benchmark::State& state) {
    const std::string& dir = restoreFolder();
    for (auto _ : state) {
        auto t = newTolva(dir + "/data", Settings{});
        auto k = session::SessionKeeper::make(t);
        k->restoreSession();
        benchmark::DoNotOptimize(t->wins.size());
    }
}
BENCHMARK(SessionRestore200Tabs)->Unit(benchmark::kMillisecond)->UseRealTime();

void CatOf200Files(benchmark::State& state) {
    // The shell expands the pattern, which takes in the 200 text files and leaves out the data
    // folder.
    const std::string cmd = "cat " + restoreFolder() + "/f*.txt > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(cmd.c_str()));
}
// The reading happens in child processes, which this process's CPU time does not include, hence
// wall time.
BENCHMARK(CatOf200Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
