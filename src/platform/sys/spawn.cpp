/*
 * Launches a program with posix_spawnp and reports at once whether the launch worked. The argument
 * array and the file actions are set up first, and a detached thread then collects the exit status
 * so that no zombie stays behind.
 */
#include "platform/sys/spawn.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/sys/spawn_setup.h"

extern char** environ;

namespace tolva::platform::sys {
Result<void> startDetached(const std::vector<std::string>& argv,
                           const std::filesystem::path& workingDir) {
    if (argv.empty() || argv[0].empty()) return fail("no program to run");
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    SpawnSetup s;
    posix_spawn_file_actions_addopen(&s.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&s.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&s.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Only the three standard streams reach the child.
    posix_spawn_file_actions_addclosefrom_np(&s.actions, STDERR_FILENO + 1);
    if (!workingDir.empty()) {
        posix_spawn_file_actions_addchdir_np(&s.actions, workingDir.c_str());
    }
    pid_t pid = 0;
    // The error number is the return value itself, so strerror below takes err and not errno.
    int err = posix_spawnp(&pid, args[0], &s.actions, &s.attr, args.data(), environ);
    if (err != 0) {
        return fail(fmt::format("cannot start {}: {}", argv[0], std::strerror(err)));
    }
    // The thread outlives this call, so it copies pid; a wait interrupted by a signal is started
    // again.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

}  // namespace tolva::platform::sys
