/*
 * Decides which folder and file names are skipped, from built-in pattern lists or a settings list
 * that replaces them, and orders names without ASCII case. A name is tested either straight
 * against a list of patterns or through NamePatterns, which sorts the list by kind once and then
 * answers the same way for many names. The two routes classify a pattern by the same conditions,
 * so a change to one must be made in the other. The built-in lists are function-local statics
 * handed out as spans, so callers share them without copying.
 */
#include "app/services/project/exclude.h"

#include "app/model/settings/settings.h"
#include "app/services/project/glob.h"
#include "platform/unicode/casing.h"

namespace tolva::app::project {

namespace {

const std::vector<std::string>& searchExcludes() {
    static const std::vector<std::string> list = [] {
        // The file list is copied in first, so whatever the tree hides the index skips too.
        // Calling the function, not a global, makes sure that list is built before it is read.
        std::vector<std::string> v(defaultFileExcludes().begin(), defaultFileExcludes().end());
        for (const char* p :
             {"*.pyc", "*.pyo", "*.exe", "*.dll", "*.obj", "*.o", "*.a", "*.lib", "*.so", "*.dylib",
              "*.ncb", "*.sdf", "*.suo", "*.pdb", "*.idb", "*.class", "*.psd", "*.db"})
            v.emplace_back(p);
        return v;
    }();
    return list;
}

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::span<const std::string> defaultFolderExcludes() {
    static const std::vector<std::string> list = {
        ".git", ".svn", ".hg", ".jj", ".sl", ".repo", "CVS", ".Trash", ".Trash-*", ".settings"};
    return list;
}

std::span<const std::string> defaultFileExcludes() {
    static const std::vector<std::string> list = {
        ".git",        ".DS_Store",  "Thumbs.db",          ".directory",
        "desktop.ini", ".classpath", "*.rivoruv-workspace"};
    return list;
}

std::span<const std::string> defaultSearchExcludes() {
    return searchExcludes();
}

std::span<const std::string> binaryExcludes() {
    static const std::vector<std::string> list = {"*.jpg", "*.jpeg", "*.png", "*.gif", "*.ttf",
                                                  "*.tga", "*.dds",  "*.ico", "*.eot", "*.pdf",
                                                  "*.swf", "*.jar",  "*.zip"};
    return list;
}

std::vector<std::string> patternsOr(const std::vector<std::string>* setting,
                                    std::span<const std::string> defaults) {
    // A present but empty list is returned as it is, so nothing is excluded.
    if (setting) return *setting;
    return {defaults.begin(), defaults.end()};
}

namespace {

std::vector<std::string> settingOr(const std::optional<std::vector<std::string>>& setting,
                                   std::span<const std::string> builtIn) {
    // The pointer into the optional lives just for this call; the caller gets its own copy of the
    // list.
    return patternsOr(setting ? &*setting : nullptr, builtIn);
}

}  // namespace

std::vector<std::string> folderExcludes(const Settings& s) {
    return settingOr(s.FolderExcludePatterns, defaultFolderExcludes());
}

std::vector<std::string> fileExcludes(const Settings& s) {
    return settingOr(s.FileExcludePatterns, defaultFileExcludes());
}

std::vector<std::string> indexFileExcludes(const Settings& s) {
    // Reads the same setting as fileExcludes. A setting of {"*.tmp"} therefore drops the built-in
    // "*.o" from the index as well.
    return settingOr(s.FileExcludePatterns, defaultSearchExcludes());
}

bool matchExcludePattern(std::string_view pattern, std::string_view name) {
    // Tested before the glob branch because "*.ext" itself holds a "*". "*.db" becomes the suffix
    // ".db"; "*.t?t" has a "?" after the dot and goes on to globMatch.
    if (pattern.size() >= 2 && pattern.starts_with("*.") &&
        pattern.find_first_of("*?[\\", 2) == std::string_view::npos)
        return name.ends_with(pattern.substr(1));
    if (pattern.find_first_of("*?[\\") != std::string_view::npos) return globMatch(pattern, name);
    return pattern == name;
}

NamePatterns::NamePatterns(std::span<const std::string> patterns) {
    for (const auto& p : patterns) {
        if (p.size() >= 2 && p.starts_with("*.") &&
            p.find_first_of("*?[\\", 2) == std::string::npos) {
            // Keeps the dot: "*.pyc" is stored as ".pyc". A stored suffix is never empty, which
            // matches needs for s.back().
            suffixes_.push_back(p.substr(1));
        } else if (p.find_first_of("*?[\\") != std::string::npos) {
            globs_.push_back(p);
        } else {
            exact_.push_back(p);
        }
    }
}

bool NamePatterns::matches(std::string_view name) const {
    for (const auto& s : suffixes_) {
        // The size test comes first so that name.back() is not called on an empty name; the
        // last-byte test then rejects most mismatches cheaply.
        if (name.size() >= s.size() && name.back() == s.back() && name.ends_with(s)) return true;
    }
    for (const auto& e : exact_) {
        if (name == e) return true;
    }
    for (const auto& g : globs_) {
        if (globMatch(g, name)) return true;
    }
    return false;
}

bool NamePatterns::matchesSegment(std::string_view path) const {
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view seg = path.substr(0, slash);
        // "a//.git" yields "a", "" and ".git"; the empty one is passed over.
        if (!seg.empty() && matches(seg)) return true;
        // Without this break npos + 1 would wrap to 0, nothing would be removed and the loop would
        // not end.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

bool matchesAny(std::span<const std::string> patterns, std::string_view name) {
    for (const auto& p : patterns) {
        if (matchExcludePattern(p, name)) return true;
    }
    return false;
}

bool projLeftOut(std::string_view name, bool isDir, std::span<const std::string> folderPatterns,
                 std::span<const std::string> filePatterns) {
    // ".git" is in both default lists, so it is left out as a folder or a file; "CVS" is only a
    // folder pattern.
    return matchesAny(isDir ? folderPatterns : filePatterns, name);
}

bool dirExcluded(std::string_view path, std::span<const std::string> folderPatterns) {
    // Sorts the patterns anew on each call; a walk over many paths does better to keep one
    // NamePatterns.
    return NamePatterns(folderPatterns).matchesSegment(path);
}

int compareFoldASCII(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // Compares the whole texts again, not just the rest. Bytes past the shorter text or after
        // an earlier difference are not looked at.
        if (x >= 0x80 || y >= 0x80) {
            const int c = platform::unicode::toLower(a).compare(platform::unicode::toLower(b));
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        const char fx = foldAscii(a[i]);
        const char fy = foldAscii(b[i]);
        // Letters fold to lower case, so "_" (0x5F) sorts before "Z", which counts as "z" (0x7A).
        if (fx != fy)
            return static_cast<unsigned char>(fx) < static_cast<unsigned char>(fy) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace tolva::app::project
