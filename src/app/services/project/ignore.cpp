/*
 * Turns the text of ignore files into rules and decides from a stack of them whether a path is
 * ignored. Parsing works out once per rule what kind of match it needs, so that many patterns are
 * settled by comparing text and only the rest reach `wildmatch`. A lookup goes from the innermost
 * layer outwards and from the last rule to the first, and stops at the first match. Layers must
 * therefore be pushed from the outermost folder inwards.
 */
#include "app/services/project/ignore.h"

#include <sys/stat.h>

#include "app/services/project/read_file.h"
#include "app/services/project/wildmatch.h"

namespace tolva::app::project {

namespace {

bool isGlobSpecial(char c) {
    return c == '*' || c == '?' || c == '[' || c == '\\';
}

size_t literalLength(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && !isGlobSpecial(s[i]))
        i++;
    return i;
}

// Drops the last run of spaces that no "\" escapes; a line ending in a lone
// "\" keeps everything.
void trimTrailingSpaces(std::string_view& line) {
    // Start of the current run of spaces. For "foo", "\" and two spaces, the escaped space is
    // skipped and the run starts at the second, so one space stays.
    size_t lastSpace = std::string_view::npos;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        if (c == ' ') {
            if (lastSpace == std::string_view::npos) lastSpace = i;
        } else if (c == '\\') {
            if (++i == line.size()) return;
            lastSpace = std::string_view::npos;
        } else {
            lastSpace = std::string_view::npos;
        }
    }
    if (lastSpace != std::string_view::npos) line = line.substr(0, lastSpace);
}

std::optional<IgnoreRule> parseLine(std::string_view line) {
    IgnoreRule rule;
    // "!" goes before the slash is looked at, so "!/a/" gives the pattern "/a", negated and for
    // folders only.
    if (!line.empty() && line.front() == '!') {
        rule.negated = true;
        line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '/') {
        rule.dirOnly = true;
        line.remove_suffix(1);
    }
    if (line.empty()) return std::nullopt;
    // Tested after the trailing "/" is gone: "build/" still matches at any depth, while "x//"
    // keeps a slash and is matched as a path.
    rule.nameOnly = line.find('/') == std::string_view::npos;
    rule.literalPrefix = literalLength(line);
    // Also true for "*" alone, whose empty suffix fits every name.
    rule.endsWith = line.front() == '*' && literalLength(line.substr(1)) == line.size() - 1;
    rule.pattern = std::string(line);
    return rule;
}

bool matchName(const IgnoreRule& rule, std::string_view name) {
    const std::string_view p = rule.pattern;
    if (rule.literalPrefix == p.size()) return name == p;
    if (rule.endsWith) return name.ends_with(p.substr(1));
    return wildmatch(p, name, false);
}

bool matchPath(const IgnoreRule& rule, std::string_view rel) {
    std::string_view p = rule.pattern;
    size_t prefix = rule.literalPrefix;
    // A leading "/" only anchors the pattern, and `rel` has none. "/" is not a special byte, so
    // `prefix` counted it and is at least 1 here.
    if (p.front() == '/') {
        p.remove_prefix(1);
        prefix--;
    }
    if (prefix > 0) {
        if (prefix > rel.size() || p.substr(0, prefix) != rel.substr(0, prefix)) return false;
        p.remove_prefix(prefix);
        rel.remove_prefix(prefix);
        if (p.empty() && rel.empty()) return true;
    }
    // What follows the literal part is matched on its own, as git does: a
    // "**" right after it counts as leading.
    return wildmatch(p, rel, true);
}

}  // namespace

std::vector<IgnoreRule> parseIgnore(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<IgnoreRule> rules;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Only "#" as the very first byte starts a comment; "\#x" begins with the escape and stays
        // a rule.
        if (line.empty() || line.front() == '#') continue;
        // Must come before the trimming, or the "\r" would hide the spaces in front of it.
        if (line.back() == '\r') line.remove_suffix(1);
        trimTrailingSpaces(line);
        if (auto rule = parseLine(line)) rules.push_back(std::move(*rule));
    }
    return rules;
}

bool ruleMatches(const IgnoreRule& rule, std::string_view rel, std::string_view name, bool isDir) {
    if (rule.dirOnly && !isDir) return false;
    return rule.nameOnly ? matchName(rule, name) : matchPath(rule, rel);
}

void IgnoreStack::push(std::string dir, std::vector<IgnoreRule> rules) {
    if (rules.empty()) return;
    layers_.push_back({std::move(dir), std::move(rules)});
}

void IgnoreStack::pushFile(std::string dir, const std::string& file, bool followLink) {
    if (auto bytes = readWholeFile(file, followLink)) push(std::move(dir), parseIgnore(*bytes));
}

void IgnoreStack::prune(std::string_view path, size_t base) {
    // Stops at the first layer that holds `path`; the ones below it are taken to be its parent
    // folders.
    while (layers_.size() > base && !isUnder(path, layers_.back().dir))
        layers_.pop_back();
}

bool IgnoreStack::ignored(std::string_view path, bool isDir) const {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
        // The length test also keeps `rel` from being empty, which `front` below needs.
        if (path.size() <= layer->dir.size() || !isUnder(path, layer->dir)) continue;
        std::string_view rel = path.substr(layer->dir.size());
        if (rel.front() == '/') rel.remove_prefix(1);
        for (auto rule = layer->rules.rbegin(); rule != layer->rules.rend(); ++rule) {
            // A negated match ends the search too, so an inner "!a.c" overrules an outer "*.c".
            if (ruleMatches(*rule, rel, name, isDir)) return !rule->negated;
        }
    }
    return false;
}

bool isUnder(std::string_view path, std::string_view folder) {
    if (!path.starts_with(folder)) return false;
    // The byte after the prefix must be "/": "/a/bc" starts with "/a/b" but is not under it.
    return path.size() == folder.size() || (!folder.empty() && folder.back() == '/') ||
           path[folder.size()] == '/';
}

std::string findRepositoryRoot(std::string_view start, std::vector<std::string>& chain) {
    chain.clear();
    std::string dir(start);
    for (;;) {
        chain.push_back(dir);
        struct stat st;
        // `lstat` does not follow links, so a ".git" that is a link counts even if its target is
        // gone.
        if (::lstat((dir + (dir == "/" ? ".git" : "/.git")).c_str(), &st) == 0) return dir;
        if (dir == "/" || dir.empty()) break;
        const size_t slash = dir.rfind('/');
        dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
    }
    chain.clear();
    return {};
}

}  // namespace tolva::app::project
