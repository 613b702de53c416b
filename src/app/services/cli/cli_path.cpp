#include "app/services/cli/cli_path.h"

#include <vector>

#include "platform/sys/files.h"

namespace tolva::app::cli {
namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool hasDrive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The length of the volume prefix: "C:" or "\\server\share"; 0 for none. A
// share needs both names, neither starting with ".", so "\\abc" and
// "\\i\..\x" are rooted paths, not volumes.
size_t volumeLength(std::string_view p) {
    if (hasDrive(p)) return 2;
    if (p.size() < 5 || !isSeparator(p[0]) || !isSeparator(p[1]) || isSeparator(p[2]) ||
        p[2] == '.')
        return 0;
    size_t i = 3;
    while (i < p.size() && !isSeparator(p[i]))
        ++i;
    if (i + 1 >= p.size() || isSeparator(p[i + 1]) || p[i + 1] == '.') return 0;
    ++i;
    while (i < p.size() && !isSeparator(p[i]))
        ++i;
    return i;
}

bool windowsAbsolute(std::string_view p) {
    // Two separators start a share, even one cleaning does not keep as such.
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1])) return true;
    const size_t v = volumeLength(p);
    return v == 2 && p.size() > v && isSeparator(p[v]);
}

std::string joinWindows(std::string_view a, std::string_view b) {
    std::string s(a);
    s += '\\';
    s += b;
    return cleanWindowsPath(s);
}

std::string resolveWindows(std::string_view path, std::string_view wd) {
    const bool rooted =
        !path.empty() && isSeparator(path[0]) && !(path.size() > 1 && isSeparator(path[1]));
    if (rooted && hasDrive(wd)) return cleanWindowsPath(std::string(wd.substr(0, 2)) += path);
    if (hasDrive(path) && !(path.size() > 2 && isSeparator(path[2]))) {
        if (hasDrive(wd) && lower(wd[0]) == lower(path[0])) {
            return std::string(path.substr(0, 2)) += joinWindows(wd.substr(2), path.substr(2));
        }
        return std::string(path);
    }
    if (windowsAbsolute(path)) return cleanWindowsPath(path);
    if (wd.empty()) return std::string(path);
    return joinWindows(wd, path);
}

std::string resolvePosix(std::string_view path, std::string_view wd) {
    if (!path.empty() && path[0] == '/') return platform::sys::cleanPath(path);
    if (wd.empty()) {
        auto abs = platform::sys::absolutePath(path.empty() ? std::string_view(".") : path);
        return abs ? *abs : std::string(path);
    }
    std::string joined(wd);
    joined += '/';
    joined += path;
    return platform::sys::cleanPath(joined);
}

}  // namespace

std::string cleanWindowsPath(std::string_view path) {
    const size_t v = volumeLength(path);
    std::string out(path.substr(0, v));
    for (char& c : out)
        if (c == '/') c = '\\';
    std::string_view rest = path.substr(v);
    // "C:" alone is the drive's current folder; a share alone stays.
    if (rest.empty()) return v > 2 ? out : out + ".";
    const bool rooted = isSeparator(rest[0]);
    std::vector<std::string_view> parts;
    // Whether the first kept part began the path.
    bool firstPartLeads = false;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isSeparator(rest[i]))
            ++i;
        size_t j = i;
        while (j < rest.size() && !isSeparator(rest[j]))
            ++j;
        const std::string_view part = rest.substr(i, j - i);
        const bool leads = i == 0;
        i = j;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        if (part == ".." && rooted) continue;
        if (parts.empty()) firstPartLeads = leads;
        parts.push_back(part);
    }
    // "a\..\c:" must not become the drive path "c:": a relative path whose
    // first part now holds a ":" keeps a ".\" before it.
    if (v == 0 && !rooted && !parts.empty() && !firstPartLeads &&
        parts.front().find(':') != std::string_view::npos)
        out += ".\\";
    if (rooted) out += '\\';
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += '\\';
        out += parts[k];
    }
    if (!rooted && parts.empty()) out += '.';
    return out;
}

std::string resolveCLIPathOS(std::string_view path, std::string_view wd, PathRules rules) {
    return rules == PathRules::windows ? resolveWindows(path, wd) : resolvePosix(path, wd);
}

}  // namespace tolva::app::cli
