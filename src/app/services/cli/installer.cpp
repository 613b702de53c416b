/*
 * Puts a small shell script that starts this program into the user's folder for commands, and
 * reports the outcome in the window. The command looks up the home folder and the program's path
 * on a background task and does the file work there; a continuation then shows the message box.
 * The path check comes first, then the folders, then the look at an existing file, and only then
 * the write and the mode, so a refusal leaves a foreign file as it was. The first error ends the
 * work and travels up as the result.
 */
#include "app/services/cli/installer.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/messages.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/window.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "platform/shell/background.h"
#include "platform/sys/atomic_write.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/read_file.h"

namespace tolva::app::cli {
namespace fs = std::filesystem;
namespace sys = platform::sys;
namespace widgets = platform::ui::widgets;

namespace {

// Used for the folders as well as the script: the owner may write, everyone may read and enter or
// run.
constexpr mode_t kLauncherMode = 0755;

std::string singleQuoted(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and a new quote opened: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

// Makes `dir` and its missing parents, each 0755 (less the umask).
Result<void> makeFolders(const fs::path& dir) {
    fs::path at;
    for (const auto& part : dir) {
        at /= part;
        // An existing part is no error, which also covers a folder that another process makes at
        // the same moment.
        if (mkdir(at.c_str(), kLauncherMode) != 0 && errno != EEXIST) {
            return fail(fmt::format("cannot make {}: {}", at.string(), std::strerror(errno)));
        }
    }
    // mkdir reports EEXIST for a plain file too, so the last part still has to be checked.
    if (!fs::is_directory(dir)) return fail(fmt::format("{} is not a folder", dir.string()));
    return {};
}

// Whether the file in the launcher's place may be replaced: none is there, or
// it carries the marker.
Result<void> mayReplace(const fs::path& launcher) {
    const auto info = sys::examine(launcher.string());
    // Only a file known to be absent counts as free; when the look itself fails, the install
    // stops.
    if (info.presence == sys::Presence::missing) return {};
    if (info.presence == sys::Presence::failed) return fail(info.error);
    auto old = sys::readRegularFile(launcher.string());
    if (!old) return std::unexpected(old.error());
    // The marker may stand anywhere in the file. An empty file lacks it and is refused too.
    if (old->bytes.find(kLauncherMarker) == std::string::npos) {
        return fail(
            fmt::format("{} is not a Tolva launcher, so it was left as it is", launcher.string()));
    }
    return {};
}

}  // namespace

std::string launcherScript(std::string_view program) {
    // exec puts the program in the shell's place, so no shell stays behind and the caller gets the
    // program's own exit status.
    return fmt::format("#!/bin/sh\n{}\nexec {} --cli \"$@\"\n", kLauncherMarker,
                       singleQuoted(program));
}

Result<fs::path> installLauncher(const fs::path& home, const fs::path& program) {
    const fs::path dir = home / ".local" / "bin";
    // Tested before any folder is made, so a refused home stays unchanged.
    if (dir.string().find(':') != std::string::npos) {
        return fail(fmt::format("the folder {} contains \":\", which a search path cannot hold",
                                dir.string()));
    }
    if (auto made = makeFolders(dir); !made) return std::unexpected(made.error());
    const fs::path launcher = dir / "tolva";
    if (auto ok = mayReplace(launcher); !ok) return std::unexpected(ok.error());
    if (auto wrote = sys::writeFileAtomic(launcher.string(), launcherScript(program.string()));
        !wrote) {
        return std::unexpected(wrote.error());
    }
    // The replacement keeps the old file's mode, 0644 for a new one.
    if (chmod(launcher.c_str(), kLauncherMode) != 0) {
        return fail(
            fmt::format("cannot make {} executable: {}", launcher.string(), std::strerror(errno)));
    }
    return launcher;
}

void installCLI(App& a) {
    if (!a.ops) return;
    // Weak, so that a running install does not keep a closed window's shell operations alive.
    std::weak_ptr<ShellOps> weak = a.ops->shell;
    platform::shell::background(a.ops->shell->poster(), [weak] {
        // Called on the spot, so that each early return becomes the one result the continuation
        // carries.
        auto installed = [] -> Result<fs::path> {
            auto home = sys::homeDirectory();
            if (!home) return std::unexpected(home.error());
            auto program = sys::executablePath();
            if (!program) return std::unexpected(program.error());
            return installLauncher(*home, *program);
        }();
        return platform::shell::Continuation([weak, installed = std::move(installed)] {
            // If the window has gone by now, the launcher stays installed and only the message is
            // dropped.
            auto shell = weak.lock();
            if (!shell) return;
            widgets::MessageBox box;
            if (installed) {
                box.message = DialogCLIInstalled();
                box.detail = DialogCLIInstalledMacDetail(installed->string());
            } else {
                box.type = widgets::MessageType::Error;
                box.title = DialogUnableToInstallCLI();
                box.detail = installed.error().message;
            }
            shell->askMessage(std::move(box), [](int) {});
        });
    });
}

}  // namespace tolva::app::cli
