#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sys/atomic_write.h"

extern char** environ;

// The safe save of 100 MB beside `cp` of the same file and a bare write with
// one fsync: what the temporary file, the rename and the two syncs cost.
namespace {

namespace sys = tolva::platform::sys;
namespace fs = std::filesystem;

constexpr size_t kBytes = 100u << 20;

const std::string& bytes() {
    static const std::string text = [] {
        std::string s(kBytes, 'x');
        for (size_t i = 99; i < s.size(); i += 100)
            s[i] = '\n';
        return s;
    }();
    return text;
}

// A folder of the benchmark's own under the temporary folder, removed with
// its files when the program ends.
struct BenchFolder {
    fs::path dir;
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolva-save-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

const fs::path& folder() {
    static const BenchFolder made;
    return made.dir;
}

void BM_WriteFileAtomic(benchmark::State& state) {
    const std::string path = (folder() / "target.txt").string();
    for (auto _ : state) {
        auto written = sys::writeFileAtomic(path, bytes());
        if (!written) return state.SkipWithError(written.error().message.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_WriteFileAtomic)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyWithCp(benchmark::State& state) {
    const std::string from = (folder() / "source.txt").string();
    const std::string to = (folder() / "copy.txt").string();
    if (!sys::writeFileAtomic(from, bytes())) return state.SkipWithError("no source file");
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ))
            return state.SkipWithError("cannot start cp");
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of a durable save: the bytes written in place and synced once.
void BM_WriteAndSync(benchmark::State& state) {
    const std::string path = (folder() / "plain.txt").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return state.SkipWithError("cannot open");
        for (size_t at = 0; at < kBytes;) {
            const ssize_t n = ::write(fd, bytes().data() + at, kBytes - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_WriteAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
