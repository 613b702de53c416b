// The program's entry: the built-in tables first, then start-up.
#include <string>
#include <vector>

#include "app/commands/package_init.h"
#include "app/startup/program.h"

int main(int argc, char** argv) {
    tolva::app::initPackage();
    const std::vector<std::string> args(argv + 1, argv + argc);
    tolva::app::Program program;
    return program.run(args);
}
