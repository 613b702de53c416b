#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Ignore files as git reads them, and a stack of them for a folder walk. Both
// walks (the go-to-file index and find in files) answer through this engine;
// each pushes the files it reads.
namespace tolva::app::project {

// One line of an ignore file.
struct IgnoreRule {
    // The pattern as git keeps it: escapes kept, one trailing "/" removed.
    std::string pattern;
    // The line began with "!": a match un-ignores.
    bool negated = false;
    // The line ended with "/": folders only.
    bool dirOnly = false;
    // No "/" in the pattern: matched against the name alone.
    bool nameOnly = false;
    // Bytes before the first "*", "?", "[" or "\".
    size_t literalPrefix = 0;
    // "*" and then no special byte: a plain suffix test.
    bool endsWith = false;

    bool operator==(const IgnoreRule&) const = default;
};

// The rules of an ignore file's bytes in line order: a byte-order mark, one
// "\r" before each "\n", comments, blank lines and unescaped trailing spaces
// are dropped.
std::vector<IgnoreRule> parseIgnore(std::string_view bytes);

// Whether `rule` matches the entry `rel` (the path below the folder of the
// rule's file, "/"-separated, not empty) whose last segment is `name`.
bool ruleMatches(const IgnoreRule& rule, std::string_view rel, std::string_view name, bool isDir);

// The ignore files in force at one place of a walk, outermost first; the
// later file, and within a file the later line, decides.
class IgnoreStack {
public:
    // Pushes the rules of `dir` (an absolute path without a trailing "/").
    // Empty rules push nothing.
    void push(std::string dir, std::vector<IgnoreRule> rules);
    // Reads `file` (a symbolic link is followed only when `followLink`) and
    // pushes its rules for `dir`; an unreadable file pushes nothing.
    void pushFile(std::string dir, const std::string& file, bool followLink);
    // Pops layers above `base` whose folder does not hold `path`.
    void prune(std::string_view path, size_t base);
    size_t depth() const { return layers_.size(); }

    // Whether the rules ignore `path` (absolute). Layers whose folder is the
    // path itself or does not hold it are passed over.
    bool ignored(std::string_view path, bool isDir) const;

private:
    struct Layer {
        std::string dir;
        std::vector<IgnoreRule> rules;
    };
    std::vector<Layer> layers_;
};

// Whether `path` is `folder` or lies inside it (byte comparison; "/" is the
// root of everything).
bool isUnder(std::string_view path, std::string_view folder);

// The nearest folder at or above `start` holding an entry ".git" (folder or
// file), with every folder from `start` up to it; none found leaves `chain`
// empty and returns an empty text.
std::string findRepositoryRoot(std::string_view start, std::vector<std::string>& chain);

}  // namespace tolva::app::project
