/*
 * Wraps RE2 behind byte offsets. A Regex comes from compile and holds a const RE2 that its copies
 * share. The simple queries pass straight to RE2, while eachMatch keeps its own position in the
 * text and turns RE2's pointers into offsets for the visitor.
 */
#include "platform/regex/regex.h"

#include <re2/re2.h>

#include <algorithm>
#include <vector>

#include "base/utf8.h"

namespace tolva::platform::regex {

Result<Regex> Regex::compile(std::string_view pattern) {
    RE2::Options options;
    // RE2 would otherwise log a bad pattern; the caller gets the reason in the result instead.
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

std::string Regex::quote(std::string_view literal) {
    return RE2::QuoteMeta(re2::StringPiece(literal.data(), literal.size()));
}

int Regex::groups() const {
    return re_->NumberOfCapturingGroups();
}

int Regex::groupNamed(std::string_view name) const {
    const auto& names = re_->NamedCapturingGroups();
    auto it = names.find(std::string(name));
    return it == names.end() ? -1 : it->second;
}

void Regex::eachMatch(std::string_view text, int64_t from, bool withGroups,
                      MatchVisitor visit) const {
    // An empty match in a null view would have null data, which below marks a group that took no
    // part.
    if (text.data() == nullptr) text = std::string_view("", 0);
    const re2::StringPiece whole(text.data(), text.size());
    const auto len = static_cast<int64_t>(text.size());
    const int n = withGroups ? re_->NumberOfCapturingGroups() + 1 : 1;
    std::vector<re2::StringPiece> found(static_cast<size_t>(n));
    std::vector<int64_t> offsets(static_cast<size_t>(2 * n));
    int64_t pos = std::clamp<int64_t>(from, 0, len);
    int64_t prevEnd = -1;
    // pos may equal len, so an empty match at the very end is still found; len + 1 ends the loop.
    while (pos <= len) {
        if (!re_->Match(whole, static_cast<size_t>(pos), text.size(), RE2::UNANCHORED, found.data(),
                        n))
            return;
        const int64_t start = found[0].data() - text.data();
        const int64_t end = start + static_cast<int64_t>(found[0].size());
        // "x*" on "axxb" gives 0-0, 1-3, then an empty match at 3, dropped because the last one
        // ended there, then 4-4.
        const bool accept = !(start == end && start == prevEnd);
        if (end == start) {
            // Step over one rune so that the next search starts past it.
            pos = start < len ? start + utf8::decode(text.substr(static_cast<size_t>(start))).size
                              : len + 1;
        } else {
            pos = end;
        }
        prevEnd = end;
        if (!accept) continue;
        for (int i = 0; i < n; i++) {
            const re2::StringPiece& g = found[static_cast<size_t>(i)];
            const bool took = g.data() != nullptr;
            const int64_t s = took ? g.data() - text.data() : -1;
            offsets[static_cast<size_t>(2 * i)] = s;
            offsets[static_cast<size_t>(2 * i + 1)] =
                took ? s + static_cast<int64_t>(g.size()) : -1;
        }
        // The same buffer is refilled for the next match, so a visitor must copy the offsets it
        // keeps.
        if (!visit(offsets)) return;
    }
}

}  // namespace tolva::platform::regex
