// The change gutter's bases of 200 documents in 20 folders, read from the
// index, beside one bare `git cat-file --batch` of the same 200 blobs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/services/git/bases.h"
#include "app/services/git/git.h"

namespace tolva::app::git {
namespace {

namespace fs = std::filesystem;

struct Repo {
    std::string dir;
    std::vector<std::shared_ptr<Doc>> docs;
    std::string requests;  // ":path\n" per file, for the bare reader

    // Leaves dir and docs empty when no folder can be made.
    Repo() {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tolva-bases-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir = pattern;
        runGit(dir, {"init", "-q"});
        for (int f = 0; f < 20; f++) {
            for (int i = 0; i < 10; i++) {
                const std::string rel = "d" + std::to_string(f) + "/f" + std::to_string(i) + ".txt";
                fs::create_directories(fs::path(dir) / fs::path(rel).parent_path());
                std::string text;
                for (int line = 0; line < 200; line++)
                    text += "line " + std::to_string(line * (f + 1) + i) + "\n";
                std::ofstream(fs::path(dir) / rel) << text;
                docs.push_back(newDoc(dir + "/" + rel, text));
                requests += ":" + rel + "\n";
            }
        }
        // Adding is enough without a commit, because a ":path" request names the blob in the
        // index.
        runGit(dir, {"add", "-A"});
    }
    ~Repo() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

Repo& repo() {
    // Built on the first call, before a timed loop starts, then shared by both benchmarks and
    // removed at exit.
    static Repo r;
    return r;
}

void BM_ReadBases(benchmark::State& state) {
    Repo& r = repo();
    for (auto _ : state) {
        // Forget the loaded blobs so that every round reads them all.
        for (const auto& d : r.docs)
            d->base.clear();
        readBases(r.docs, "", platform::shell::Poster());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(r.docs.size()));
}
BENCHMARK(BM_ReadBases)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GitCatFileBatch(benchmark::State& state) {
    Repo& r = repo();
    for (auto _ : state)
        benchmark::DoNotOptimize(gitWith(r.dir, r.requests, {"cat-file", "--batch"}));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(r.docs.size()));
}
// Git works in a child process, whose CPU time is not in this thread's count, so wall time is
// reported.
BENCHMARK(BM_GitCatFileBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tolva::app::git
