// The program's entry: the built-in tables first, then the `--cli` relaunch
// or start-up.
#include <cstdio>
#include <string>
#include <vector>

#include "app/program/startup/package_init.h"
#include "app/program/startup/program.h"
#include "app/services/cli/launch.h"

int main(int argc, char** argv) {
    tolva::app::initPackage();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A launcher in a terminal asks for a detached copy, so the terminal is
    // not held.
    if (!args.empty() && args.front() == "--cli") {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (auto started = tolva::app::cli::launchCLI(rest); !started) {
            std::fprintf(stderr, "tolva: %s\n", started.error().message.c_str());
            return 1;
        }
        return 0;
    }
    tolva::app::Program program;
    return program.run(args);
}
