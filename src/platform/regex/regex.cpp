#include "platform/regex/regex.h"

#include <re2/re2.h>

namespace tolva::platform::regex {

Result<Regex> Regex::compile(std::string_view pattern) {
    RE2::Options options;
    options.set_log_errors(false);
    auto re =
        std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (!re->ok()) return fail("invalid regular expression: " + re->error());
    return Regex(std::move(re));
}

bool Regex::search(std::string_view text) const {
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *re_);
}

const std::string& Regex::pattern() const {
    return re_->pattern();
}

}  // namespace tolva::platform::regex
