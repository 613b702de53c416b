#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/function_ref.h"

namespace re2 {
class RE2;
}

// Regular expressions in RE2 syntax over UTF-8 text, leftmost-first.
namespace tolva::platform::regex {

class Regex {
public:
    // Compiles `pattern`; an invalid pattern fails with RE2's reason.
    static Result<Regex> compile(std::string_view pattern);

    // Whether the expression matches anywhere in `text`.
    bool search(std::string_view text) const;

    const std::string& pattern() const;

    // The pattern that matches exactly `literal`.
    static std::string quote(std::string_view literal);

    // Number of capturing groups, the whole match not counted.
    int groups() const;
    // The number of the group called `name`; -1 when there is none.
    int groupNamed(std::string_view name) const;

    // Offsets of one match: start and end of the whole match, then of each
    // group (-1 for a group that took no part).
    using MatchVisitor = FunctionRef<bool(std::span<const int64_t>)>;
    // Visits successive non-overlapping matches in `text` in order, from
    // byte `from` on (earlier bytes are context); an empty match right after
    // the previous match is left out. With `withGroups` false only the whole
    // match is reported. The visitor returns false to stop.
    void eachMatch(std::string_view text, int64_t from, bool withGroups, MatchVisitor visit) const;

private:
    explicit Regex(std::shared_ptr<const re2::RE2> re) : re_(std::move(re)) {}
    std::shared_ptr<const re2::RE2> re_;
};

}  // namespace tolva::platform::regex
