/*
 * Turns the Where text into a Scope and decides which files belong to it. parseWhere sorts the
 * pieces into roots, inclusions and exclusions; wants and wantsOpen then test files against them
 * through fifMatchWhere. That sends a pattern without "/" to globMatch on the name alone, and one
 * with "/" to fifMatchGlob, which splits pattern and path into segments and matches them pairwise.
 * wantsOpen first has to work out a relative path, since an open document comes with only its full
 * one.
 */
#include "app/services/project/where.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>

#include "app/services/git/repo_lock.h"
#include "app/services/project/glob.h"
#include "app/services/project/ignore.h"

namespace tolva::app::project {

namespace {

std::string_view trim(std::string_view s) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view baseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Cuts at "/" outside classes; "\/" also ends a segment (both dropped), and a
// "**" it ends gets a "*" segment in front of it.
std::vector<std::string> patternSegments(std::string_view pattern) {
    std::vector<std::string> segs(1);
    bool inClass = false;
    for (size_t i = 0; i < pattern.size(); i++) {
        const char c = pattern[i];
        if (c == '\\' && !inClass) {
            if (i + 1 < pattern.size() && pattern[i + 1] == '/') {
                // "**\/x" becomes "*", "**", "x", so it needs at least one folder: it matches
                // "a/x" but not "x".
                if (segs.back() == "**") segs.insert(segs.end() - 1, "*");
                segs.emplace_back();
                i++;
                continue;
            }
            segs.back() += c;
            // The backslash stays with the character it escapes, so globMatch still sees the
            // escape.
            if (i + 1 < pattern.size()) segs.back() += pattern[++i];
            continue;
        }
        if (c == '[') inClass = true;
        if (c == ']') inClass = false;
        if (c == '/' && !inClass) {
            segs.emplace_back();
            continue;
        }
        segs.back() += c;
    }
    return segs;
}

std::vector<std::string_view> pathParts(std::string_view rel) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t slash = rel.find('/');
        parts.push_back(rel.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rel.remove_prefix(slash + 1);
    }
    return parts;
}

bool matchSegments(const std::vector<std::string>& segs,
                   const std::vector<std::string_view>& parts) {
    size_t i = 0, j = 0;
    std::optional<size_t> star;
    size_t starPart = 0;
    while (j < parts.size()) {
        if (i < segs.size() && segs[i] == "**") {
            star = i;
            starPart = j;
            i++;
            continue;
        }
        if (i < segs.size() && globMatch(segs[i], parts[j])) {
            i++;
            j++;
            continue;
        }
        if (!star) return false;
        j = ++starPart;
        i = *star + 1;
    }
    return i == segs.size();
}

// The rest of `path` below the deepest root of `roots` that holds it and is
// not the path itself; empty when none does.
std::string relBelow(std::string_view path, const std::vector<std::string>& roots) {
    const std::string* best = nullptr;
    for (const auto& root : roots) {
        if (root == kOpenFiles || root == path || !isUnder(path, root)) continue;
        if (!best || root.size() > best->size()) best = &root;
    }
    if (!best) return {};
    std::string_view rest = path.substr(best->size());
    // A root such as "/p" leaves "/a/x", while the root "/" already took the slash.
    if (rest.starts_with('/')) rest.remove_prefix(1);
    return std::string(rest);
}

std::string resolved(std::string_view path) {
    char buf[PATH_MAX];
    const std::string p(path);
    // A path that cannot be resolved, such as one that does not exist, is used as given.
    return ::realpath(p.c_str(), buf) ? std::string(buf) : p;
}

}  // namespace

Scope parseWhere(std::string_view where, const std::vector<std::string>& folders) {
    Scope scope;
    bool rooted = false;
    while (true) {
        const size_t comma = where.find(',');
        const std::string_view piece = trim(where.substr(0, comma));
        if (piece == kOpenFolders) {
            // Set even when `folders` is empty, so "<open folders>" without a project searches
            // nothing instead of falling back to the open files.
            rooted = true;
            scope.paths.insert(scope.paths.end(), folders.begin(), folders.end());
        } else if (piece == kOpenFiles) {
            rooted = true;
            scope.paths.emplace_back(kOpenFiles);
        } else if (piece.starts_with('/')) {
            rooted = true;
            scope.paths.push_back(git::cleanPath(piece));
        } else if (piece.starts_with('-')) {
            std::string_view rest = piece.substr(1);
            if (rest.ends_with('/')) rest.remove_suffix(1);
            scope.exclude.emplace_back(rest);
        } else if (!piece.empty()) {
            scope.include.emplace_back(piece);
        }
        if (comma == std::string_view::npos) break;
        where.remove_prefix(comma + 1);
    }
    if (!rooted) {
        if (folders.empty()) {
            scope.paths.emplace_back(kOpenFiles);
        } else {
            scope.paths = folders;
        }
    }
    scope.folders = folders;
    return scope;
}

bool fifMatchWhere(std::string_view name, std::string_view rel,
                   const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
        if (p.find('/') == std::string::npos) return globMatch(p, name);
        return !rel.empty() && fifMatchGlob(p, rel);
    });
}

bool fifMatchGlob(std::string_view pattern, std::string_view rel) {
    return matchSegments(patternSegments(pattern), pathParts(rel));
}

bool Scope::wants(std::string_view name, std::string_view rel) const {
    // Exclusions come first, so a file that matches both lists is left out.
    if (fifMatchWhere(name, rel, exclude)) return false;
    return include.empty() || fifMatchWhere(name, rel, include);
}

bool Scope::wantsOpen(std::string_view name, std::string_view path) const {
    std::string rel;
    // The project folders are tried only when no search root holds the document, as with "<open
    // files>" alone.
    for (const auto* roots : {&paths, &folders}) {
        const std::string plain = relBelow(path, *roots);
        std::vector<std::string> real;
        for (const auto& r : *roots)
            real.push_back(r == kOpenFiles ? r : resolved(r));
        const std::string deep = path.empty() ? std::string() : relBelow(resolved(path), real);
        rel = plain;
        // Fewer slashes means a shallower path; on a tie the unresolved one is kept.
        if (plain.empty() || (!deep.empty() && std::count(deep.begin(), deep.end(), '/') <
                                                   std::count(plain.begin(), plain.end(), '/')))
            rel = deep;
        if (!rel.empty()) break;
    }
    if (!rel.empty()) {
        // Tests the parent folders from the inside out: "a/vendor/x.md" tries "a/vendor", then
        // "a". Without this "-vendor" would miss the file, because wants looks only at the file's
        // own name and path.
        for (size_t slash = rel.rfind('/'); slash != std::string::npos && slash > 0;
             slash = rel.rfind('/', slash - 1)) {
            const std::string_view folder = std::string_view(rel).substr(0, slash);
            if (fifMatchWhere(baseName(folder), folder, exclude)) return false;
        }
    } else {
        // Untitled documents and files outside the roots have no folders to test; the bare name
        // serves as the path.
        rel = std::string(baseName(name));
    }
    return wants(baseName(name), rel);
}

}  // namespace tolva::app::project
