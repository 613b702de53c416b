#pragma once

// What the tests of the real program share: a sandbox of its own folders,
// starting the program in it, shell commands, waiting.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tolva::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A home, config and runtime folder that no other program shares.
struct Sandbox {
    fs::path root;
    Sandbox() {
        std::string tmpl = (fs::temp_directory_path() / "tolva-e2e-XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        for (const char* sub : {"home", "config", "run", "work"})
            fs::create_directories(root / sub);
        ::chmod((root / "run").c_str(), 0700);
    }
    ~Sandbox() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path work() const { return root / "work"; }
    fs::path session() const { return root / "config" / "tolva" / "session.json"; }

    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string_view v(*e);
            if (v.starts_with("HOME=") || v.starts_with("ASAN_OPTIONS=") ||
                v.starts_with("XDG_CONFIG_HOME=") || v.starts_with("XDG_RUNTIME_DIR=") ||
                v.starts_with("XDG_DATA_HOME="))
                continue;
            env.emplace_back(v);
        }
        env.push_back("HOME=" + (root / "home").string());
        env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
        env.push_back("XDG_RUNTIME_DIR=" + (root / "run").string());
        env.push_back("SDL_VIDEODRIVER=x11");
        // The GL driver keeps a few blocks in a module it unloads, which the
        // leak checker cannot tell from ours.
        env.push_back("ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0");
        return env;
    }

    // Starts the program in the work folder with `args`.
    pid_t start(const std::vector<std::string>& args) const {
        std::vector<std::string> env = environment();
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        if (::chdir(work().c_str()) != 0) ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(TOLVA_PROGRAM)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(TOLVA_PROGRAM, argv.data(), envp.data());
        ::_exit(127);
    }
};

inline bool sh(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// The exit status of `pid`, waiting at most `patience`; -1 when it did not
// end (it is then killed).
inline int waitFor(pid_t pid, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(50ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

template <class F>
bool eventually(F f, std::chrono::milliseconds patience = 15s) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (f()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return f();
}

}  // namespace tolva::e2e
