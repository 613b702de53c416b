/*
 * Works out where the program keeps its data, its runtime files and its resources. The environment
 * comes in through an EnvLookup, and absoluteFromEnv filters it, so that unset, empty and relative
 * values all count as missing. runtimeDirectory falls back on dataDirectory, which falls back on
 * homeDirectory; both pass the directory they choose through ensurePrivateDirectory before
 * returning it.
 */
#include "platform/sys/paths.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace tolva::platform::sys {
namespace fs = std::filesystem;

namespace {

// An absolute path from the environment, or empty.
fs::path absoluteFromEnv(const EnvLookup& env, const char* name) {
    const char* v = env(name);
    if (v == nullptr || *v == '\0') return {};
    fs::path p(v);
    return p.is_absolute() ? p : fs::path{};
}

}  // namespace

EnvLookup processEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

Result<fs::path> homeDirectory(const EnvLookup& env) {
    if (auto home = absoluteFromEnv(env, "HOME"); !home.empty()) return home;
    std::vector<char> buf(16384);
    // The strings of pw point into buf, so the directory is copied into a path before buf goes
    // away.
    struct passwd pw {};
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; only a null found tells that case
    // apart.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir);
    }
    return fail("cannot find the home directory");
}

Result<fs::path> dataDirectory(const EnvLookup& env) {
    fs::path base = absoluteFromEnv(env, "XDG_CONFIG_HOME");
    // With HOME=/home/u and no usable XDG_CONFIG_HOME, the result is /home/u/.config/tolva.
    if (base.empty()) {
        auto home = homeDirectory(env);
        if (!home) return std::unexpected(home.error());
        base = *home / ".config";
    }
    fs::path dir = base / "tolva";
    if (auto ok = ensurePrivateDirectory(dir); !ok) return std::unexpected(ok.error());
    return dir;
}

Result<fs::path> runtimeDirectory(const EnvLookup& env) {
    if (fs::path base = absoluteFromEnv(env, "XDG_RUNTIME_DIR"); !base.empty()) {
        fs::path dir = base / "tolva";
        // A failure here is not reported: the directory inside the data directory is tried
        // instead.
        if (ensurePrivateDirectory(dir)) return dir;
    }
    auto data = dataDirectory(env);
    if (!data) return std::unexpected(data.error());
    fs::path dir = *data / "run";
    if (auto ok = ensurePrivateDirectory(dir); !ok) return std::unexpected(ok.error());
    return dir;
}

Result<fs::path> executablePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fail(fmt::format("cannot find the program file: {}", ec.message()));
    return p;
}

Result<fs::path> resourcesDirectory() {
    auto exe = executablePath();
    if (!exe) return std::unexpected(exe.error());
    return exe->parent_path() / "resources";
}

Result<void> ensurePrivateDirectory(const fs::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        // Parents are created with the default mode; only the last directory is held to 0700.
        fs::create_directories(dir.parent_path(), ec);
        if (ec)
            return fail(
                fmt::format("cannot create {}: {}", dir.parent_path().string(), ec.message()));
    }
    // EEXIST is accepted because the checks below decide whether what is there will do.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return fail(fmt::format("cannot create {}: {}", dir.string(), std::strerror(errno)));
    }
    struct stat st {};
    // lstat, not stat, so that a symbolic link shows up as a link and fails the directory test.
    if (lstat(dir.c_str(), &st) != 0) {
        return fail(fmt::format("cannot examine {}: {}", dir.string(), std::strerror(errno)));
    }
    if (!S_ISDIR(st.st_mode)) return fail(fmt::format("{} is not a directory", dir.string()));
    if (st.st_uid != getuid()) {
        return fail(fmt::format("{} belongs to another user", dir.string()));
    }
    // Runs after the ownership check. Any group or other bit triggers it: 0750 becomes 0700, while
    // 0500 is left alone.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        return fail(fmt::format("cannot make {} private: {}", dir.string(), std::strerror(errno)));
    }
    return {};
}

}  // namespace tolva::platform::sys
