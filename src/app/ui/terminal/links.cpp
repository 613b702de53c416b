/*
 * Turns text clicked in a terminal into a file path with an optional line and column. The text is
 * trimmed, a leading "~/" is expanded, the position is split off, and the rest is made absolute
 * and checked on disk.
 */
#include "app/ui/terminal/links.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>

namespace tolva::app::terminal {

namespace {

std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// A positive number of at most nine digits.
std::optional<int> positive(std::string_view s) {
    // Nine digits always fit an int.
    if (s.empty() || s.size() > 9) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

}  // namespace

// Works from the right: "a.go:12:5" first yields 5, then 12 before it, making 5 the column. With a
// single number, that number is the line and the column is 0.
LinkTarget splitLineColumn(std::string_view text) {
    auto last = text.rfind(':');
    if (last == std::string_view::npos || last == 0) return {std::string(text)};
    auto tail = positive(text.substr(last + 1));
    if (!tail) return {std::string(text)};
    auto head = text.substr(0, last);
    auto before = head.rfind(':');
    if (before != std::string_view::npos && before > 0) {
        if (auto line = positive(head.substr(before + 1)))
            return {std::string(head.substr(0, before)), *line, *tail};
    }
    return {std::string(head), *tail, 0};
}

std::optional<LinkTarget> resolveTerminalLink(std::string_view text, const std::string& base,
                                              const std::string& home) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    std::string expanded(text);
    if (expanded.starts_with("~/") && !home.empty())
        expanded = (std::filesystem::path(home) / expanded.substr(2)).string();
    auto target = splitLineColumn(expanded);
    if (target.path.empty()) return std::nullopt;
    std::filesystem::path p(target.path);
    if (p.is_relative() && !base.empty()) p = std::filesystem::path(base) / p;
    std::error_code ec;
    p = std::filesystem::absolute(p, ec);
    if (ec) return std::nullopt;
    // Works on the text alone, so symbolic links stay in the path.
    target.path = p.lexically_normal().string();
    struct stat st {};
    // stat follows links, so a link to a regular file passes and one to a device does not.
    if (::stat(target.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return target;
}

}  // namespace tolva::app::terminal
