#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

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

private:
    explicit Regex(std::shared_ptr<const re2::RE2> re) : re_(std::move(re)) {}
    std::shared_ptr<const re2::RE2> re_;
};

}  // namespace tolva::platform::regex
