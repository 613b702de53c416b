#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/cli/cli_path.h"

// The command line: options, path arguments with a line and column.
namespace tolva::app::cli {

// One path argument: as typed, less a trailing ":line" or ":line:col";
// line and column are 1-based, 0 when not given.
struct OpenArg {
    std::string path;
    int line = 0;
    int col = 0;
    bool operator==(const OpenArg&) const = default;
};

// A parsed command line: open in a new window, the folder relative paths
// are resolved against, and the paths in command-line order.
struct CliRequest {
    bool newWindow = false;
    std::string wd;
    std::vector<OpenArg> args;
    bool operator==(const CliRequest&) const = default;
};

// Parses the arguments after the program path. Until "--": "-n" and
// "--new" ask for a new window, "--cwd X" and "--cwd=X" set the working
// folder (the last one wins and applies to every path), other arguments
// starting with "-" are ignored; everything else is a path.
CliRequest parseCLIRequest(std::span<const std::string> args, std::string_view wd,
                           PathRules rules = PathRules::posix);

// A split at the last ":": the text before it and the positive number after
// it, when that colon is not first and only digits (of a value that fits an
// int and is at least 1) follow.
struct TrailingInt {
    std::string_view head;
    int value = 0;
};
std::optional<TrailingInt> splitTrailingInt(std::string_view s);

// The path argument `arg`: taken whole when it names an existing file
// (resolved against `wd`), else split into a file, line and column.
OpenArg parseOpenArgIn(std::string_view arg, std::string_view wd,
                       PathRules rules = PathRules::posix);

}  // namespace tolva::app::cli
