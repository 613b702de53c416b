// A stand-in launch for the hand-over tests.
//   peer first DIR OUT          holds the instance lock of DIR and appends
//                               every message it takes to OUT, one line
//                               each: the working folder, then the
//                               arguments, separated by NUL bytes; OUT
//                               exists once it listens
//   peer second DIR MS CWD ...  a later launch from CWD with the arguments
//                               that follow, waiting MS milliseconds
//   peer relaunch CWD ...       the "--cli" relaunch from CWD: this program
//                               again with the arguments that follow
//   peer record OUT ...         writes its folder and the arguments after
//                               OUT to OUT, as `first` does
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/services/cli/hand_over.h"
#include "app/services/cli/launch.h"
#include "platform/shell/single_instance.h"
#include "platform/sys/files.h"

using namespace tolva;

namespace {

int first(const char* dir, const char* out) {
    auto lock = platform::shell::InstanceLock::acquire(dir);
    if (!lock || !*lock) return 3;
    (*lock)->listen(app::cli::handOverReceiver([out](app::cli::HandOverMessage m) {
        std::ofstream file(out, std::ios::app | std::ios::binary);
        file << m.workingDir;
        for (const auto& a : m.args)
            file << '\0' << a;
        file << '\n';
    }));
    std::ofstream(out, std::ios::app).flush();
    for (;;)
        pause();
}

int second(const char* dir, const char* ms, const char* cwd, std::vector<std::string> args) {
    auto lock = platform::shell::InstanceLock::acquire(dir);
    if (!lock) return 4;
    if (*lock) return 3;  // no instance ran: this would be the first
    if (chdir(cwd) != 0) return 5;
    auto end = app::cli::handOverOrFail(dir, app::cli::thisLaunch(args),
                                        std::chrono::milliseconds(std::atoi(ms)));
    std::fputs(end.stderrText.c_str(), stderr);
    return end.status;
}

int relaunch(const char* cwd, std::vector<std::string> args) {
    if (chdir(cwd) != 0) return 5;
    auto started = app::cli::launchCLI(args);
    if (!started) std::fputs(started.error().message.c_str(), stderr);
    return started ? 0 : 1;
}

int record(const char* out, std::vector<std::string> args) {
    auto wd = platform::sys::absolutePath(".");
    const std::string tmp = std::string(out) + ".part";
    {
        std::ofstream file(tmp, std::ios::binary);
        file << (wd ? *wd : "");
        for (const auto& a : args)
            file << '\0' << a;
        file << '\n';
    }
    return std::rename(tmp.c_str(), out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "first") == 0) return first(argv[2], argv[3]);
    if (argc >= 5 && std::strcmp(argv[1], "second") == 0) {
        return second(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
    }
    if (argc >= 3 && std::strcmp(argv[1], "relaunch") == 0) {
        return relaunch(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    if (argc >= 3 && std::strcmp(argv[1], "record") == 0) {
        return record(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    return 2;
}
