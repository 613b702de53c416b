#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/ui/fileicons/rules.h"
#include "platform/regex/regex.h"

// The rule lookup: the answer of a scan in table order (path rules, then name
// rules), found with few patterns run. Rules that only list whole names or
// endings become map lookups; the other patterns are guarded by substrings
// every match must contain, tested first.
namespace tolva::app::fileicons {

// A lower-case ASCII text every match contains, and the mask of its bytes.
struct IconHint {
    std::string sub;
    std::uint64_t mask = 0;
};

class IconIndex {
public:
    // Keeps a view of `rules`, which must outlive the index.
    explicit IconIndex(std::span<const FileIconRule> rules);

    // The first name rule matching `name`, or -1.
    int matchName(std::string_view name) const;
    // The first path rule matching `path`, or -1.
    int matchPath(std::string_view path) const;
    // The first rule of that kind whose whole pattern matches, by a plain scan.
    int matchLinear(std::string_view subject, bool pathRules) const;

private:
    struct LitEntry {
        int idx = 0;
        bool cs = false;  // the literal must equal the name byte for byte
        std::string raw;
    };
    struct RegexEntry {
        int idx = 0;
        std::string pat;  // empty: the rule's whole pattern
        std::vector<IconHint> hints;
    };
    using Buckets = std::unordered_map<std::string, std::vector<LitEntry>>;

    // `text` is the whole name or the ending looked up.
    static void scanBucket(const Buckets& buckets, std::string_view text, int& best);
    bool matches(const RegexEntry& e, std::string_view subject) const;
    std::optional<platform::regex::Regex> regex(int row) const;
    std::optional<platform::regex::Regex> entryRegex(const RegexEntry& e) const;

    std::span<const FileIconRule> rules_;
    Buckets exact_;
    Buckets ext_;
    std::vector<RegexEntry> pathRules_;
    std::vector<RegexEntry> nameRules_;
    // Patterns compiled on first use, from any thread.
    mutable std::shared_mutex compiledMu_;
    mutable std::vector<std::optional<platform::regex::Regex>> compiled_;
    mutable std::unique_ptr<std::unordered_map<int, platform::regex::Regex>> partialRe_;
};

// The index over iconRules(), built once on first use from any thread.
const IconIndex& iconIndex();

// The row of a path with "/" separators, or -1.
int matchFileIcon(std::string_view path);

// `matchFileIcon` remembered per path for the life of its holder, the
// program: the tree and tabs ask for their rows' icons every frame. UI
// thread.
class IconMatches {
public:
    int match(std::string_view path);
    std::size_t size() const { return rows_.size(); }

private:
    std::unordered_map<std::string, int> rows_;
};

// The name with an editing or template suffix dropped (foo.c.in is foo.c).
std::string stripFileIconSuffixes(std::string_view name);

// The pieces of the index, exposed for tests.
// The text cut at each top-level "|"; none when parentheses or a class do
// not close.
std::optional<std::vector<std::string_view>> splitTopAlternation(std::string_view text);
// Every string a simple pattern matches (at most 16), or none.
std::optional<std::vector<std::string>> expandSimpleLiterals(std::string_view text);
// Texts one of which every match of the pattern contains; empty: no guard.
std::vector<std::string> requiredAsciiHints(std::string_view pattern);
std::uint64_t asciiHintMask(std::string_view text);

}  // namespace tolva::app::fileicons
