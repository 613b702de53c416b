#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/process/process.h"

extern char** environ;

// The process runner beside bare posix_spawn: the cost of its pipes, poll
// loop, pidfd and environment on a program that does nothing, and its
// throughput on 200 MB.
namespace {

namespace process = tolva::platform::process;

constexpr size_t kBulk = 200u << 20;

const std::string& bulk() {
    static const std::string text(kBulk, 'x');
    return text;
}

// Starts `argv` with stdin from `in` (-1: /dev/null) and stdout on /dev/null.
pid_t bareSpawn(const char* const* argv, int in) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) {
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void BM_ProcessRunTrue(benchmark::State& state) {
    for (auto _ : state) {
        auto o = process::run({.argv = {"true"}});
        if (!o.ok()) state.SkipWithError(o.error->message.c_str());
    }
}
BENCHMARK(BM_ProcessRunTrue)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_ProcessBareSpawnTrue(benchmark::State& state) {
    const char* argv[] = {"true", nullptr};
    for (auto _ : state) {
        int status = 0;
        waitpid(bareSpawn(argv, -1), &status, 0);
    }
}
BENCHMARK(BM_ProcessBareSpawnTrue)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// 200 MB into `cat > /dev/null` through the runner's input pipe.
void BM_ProcessRunInto(benchmark::State& state) {
    const process::Command command{.argv = {"sh", "-c", "cat > /dev/null"}, .input = bulk()};
    for (auto _ : state) {
        auto o = process::run(command);
        if (!o.ok()) state.SkipWithError(o.error->message.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBulk));
}
BENCHMARK(BM_ProcessRunInto)->Unit(benchmark::kMillisecond);

// 200 MB through cat and back: in on standard input, out on standard output.
void BM_ProcessRunThrough(benchmark::State& state) {
    const process::Command command{.argv = {"cat"}, .input = bulk()};
    for (auto _ : state) {
        auto o = process::run(command);
        if (o.out.size() != kBulk) state.SkipWithError("short output");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBulk));
}
BENCHMARK(BM_ProcessRunThrough)->Unit(benchmark::kMillisecond);

// The peer: the same 200 MB written with blocking writes into `cat > /dev/null`.
void BM_ProcessBareCatToDevNull(benchmark::State& state) {
    const char* argv[] = {"cat", nullptr};
    for (auto _ : state) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) state.SkipWithError("pipe");
        pid_t pid = bareSpawn(argv, fds[0]);
        close(fds[0]);
        const std::string& text = bulk();
        for (size_t at = 0; at < text.size();) {
            ssize_t n = write(fds[1], text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        close(fds[1]);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBulk));
}
BENCHMARK(BM_ProcessBareCatToDevNull)->Unit(benchmark::kMillisecond);

}  // namespace
