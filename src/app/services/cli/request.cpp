/*
 * Turns command-line arguments into a request in one left-to-right pass. Path arguments go through
 * parseOpenArgIn, which asks the disk whether the text names something and, when it does not,
 * peels off up to two trailing numbers with splitTrailingInt. The working folder can change during
 * the pass, so argument order affects how a path is split.
 */
#include "app/services/cli/request.h"

#include <limits>

#include "platform/sys/files.h"

namespace tolva::app::cli {
namespace {

// Whether the argument, resolved, names something that exists. With the
// Windows rules nothing on this system answers for such a path.
bool exists(std::string_view arg, std::string_view wd, PathRules rules) {
    if (rules == PathRules::windows) return false;
    return platform::sys::examine(resolveCLIPathOS(arg, wd, rules)).presence ==
           platform::sys::Presence::present;
}

}  // namespace

CliRequest parseCLIRequest(std::span<const std::string> args, std::string_view wd,
                           PathRules rules) {
    CliRequest r;
    r.wd = std::string(wd);
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (options && a.starts_with('-')) {
            if (a == "--") {
                options = false;
            } else if (a == "-n" || a == "--new") {
                r.newWindow = true;
            } else if (a == "--cwd") {
                // ++i consumes the folder so that it is not read again as a path; with nothing
                // after --cwd, r.wd stays as it was.
                if (i + 1 < args.size()) r.wd = args[++i];
            } else if (a.starts_with("--cwd=")) {
                r.wd = a.substr(6);
            }
            continue;
        }
        // Split against the folder in effect here; opening resolves against
        // the final one.
        r.args.push_back(parseOpenArgIn(a, r.wd, rules));
    }
    return r;
}

std::optional<TrailingInt> splitTrailingInt(std::string_view s) {
    const size_t colon = s.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == s.size()) return {};
    // 64 bits leave room for one digit past the int limit: value is at most 2147483647 before the
    // multiplication, and the check follows at once.
    int64_t value = 0;
    for (char c : s.substr(colon + 1)) {
        if (c < '0' || c > '9') return {};
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max()) return {};
    }
    if (value < 1) return {};
    return TrailingInt{s.substr(0, colon), int(value)};
}

OpenArg parseOpenArgIn(std::string_view arg, std::string_view wd, PathRules rules) {
    if (exists(arg, wd, rules)) return {std::string(arg), 0, 0};
    const auto last = splitTrailingInt(arg);
    if (!last) return {std::string(arg), 0, 0};
    const auto before = splitTrailingInt(last->head);
    if (before && !exists(last->head, wd, rules)) {
        return {std::string(before->head), before->value, last->value};
    }
    return {std::string(last->head), last->value, 0};
}

}  // namespace tolva::app::cli
