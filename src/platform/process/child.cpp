#include "platform/process/child.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/spawn_setup.h"

namespace tolva::platform::process::detail {
namespace {

namespace sys = platform::sys;

struct Pipe {
    Fd read;
    Fd write;
};

Result<Pipe> makePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(fmt::format("pipe: {}", std::strerror(errno)));
    return Pipe{Fd(fds[0]), Fd(fds[1])};
}

void setNonBlocking(const Fd& fd) {
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
}

}  // namespace

Result<Child> startChild(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, bool withInput) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const auto& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    auto out = makePipe();
    if (!out) return std::unexpected(out.error());
    auto err = makePipe();
    if (!err) return std::unexpected(err.error());
    Pipe in;
    if (withInput) {
        auto p = makePipe();
        if (!p) return std::unexpected(p.error());
        in = std::move(*p);
    }

    // A session of its own: no controlling terminal for ssh or a credential
    // helper to prompt on, and one process group to end everything with.
    sys::SpawnSetup s;
    if (withInput) {
        posix_spawn_file_actions_adddup2(&s.actions, in.read.get(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&s.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&s.actions, out->write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&s.actions, err->write.get(), STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&s.actions, STDERR_FILENO + 1);

    pid_t pid = 0;
    int e = posix_spawnp(&pid, args[0], &s.actions, &s.attr, args.data(), env.data());
    if (e == ENOENT) return fail(fmt::format("{}: program not found", argv[0]));
    if (e != 0) return fail(fmt::format("cannot start {}: {}", argv[0], std::strerror(e)));

    Child c;
    c.pid = pid;
    // Through syscall: glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
    c.exitFd = Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    c.out = std::move(out->read);
    c.err = std::move(err->read);
    c.in = std::move(in.write);
    for (const Fd* fd : {&c.out, &c.err, &c.in})
        if (fd->valid()) setNonBlocking(*fd);
    return c;
}

}  // namespace tolva::platform::process::detail
