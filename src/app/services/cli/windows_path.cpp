/*
 * Adds a folder to a semicolon-separated Path value unless an entry already names it. Entries are
 * compared through normalForm, whose result is used for comparison and not stored; kept entries
 * lose just their outer blanks. addWindowsUserPath reads the store, computes the new value and, if
 * that changed, writes it and then broadcasts.
 */
#include "app/services/cli/windows_path.h"

#include <vector>

namespace tolva::app::cli {
namespace {

std::string_view trimBlanks(std::string_view s) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string normalForm(std::string_view entry) {
    std::string_view s = trimBlanks(entry);
    while (!s.empty() && s.front() == '"')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == '"')
        s.remove_suffix(1);
    std::string out(s);
    for (char& c : out) {
        if (c == '/') c = '\\';
        // Folds ASCII letters and no others, so folders that differ in the case of other letters
        // count as different.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    // "C:\" keeps its separator.
    while (out.size() > 3 && out.back() == '\\')
        out.pop_back();
    return out;
}

}  // namespace

PathAppend appendWindowsPath(std::string_view current, std::string_view folder) {
    const std::string want = normalForm(folder);
    if (want.empty()) return {std::string(current), false};
    std::vector<std::string_view> entries;
    size_t start = 0;
    for (;;) {
        const size_t semi = current.find(';', start);
        // After the last semicolon semi is npos, and npos - start still reaches past the end, so
        // substr yields the rest.
        const std::string_view entry = trimBlanks(current.substr(start, semi - start));
        if (!entry.empty()) {
            if (normalForm(entry) == want) return {std::string(current), false};
            entries.push_back(entry);
        }
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    std::string out;
    for (std::string_view e : entries) {
        out += e;
        out += ';';
    }
    out += folder;
    return {std::move(out), true};
}

Result<void> addWindowsUserPath(UserPathStore& store, std::string_view folder) {
    auto current = store.read();
    if (!current) return std::unexpected(current.error());
    auto next = appendWindowsPath(*current, folder);
    if (!next.changed) return {};
    // A failed write returns before the broadcast, so running programs are not told of a value
    // that was not stored.
    if (auto wrote = store.write(next.value); !wrote) return wrote;
    store.broadcastChange();
    return {};
}

}  // namespace tolva::app::cli
