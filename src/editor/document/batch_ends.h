#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/change.h"
#include "editor/document/line_ends.h"
#include "rope/text.h"

namespace tolva::editor::detail {

// Keeps the ending codes of one batch in step with its changes, which are
// added in order.
class BatchEnds {
public:
    explicit BatchEnds(const LineEnds& old) : old_(old), work_(old) {}

    // The codes of a change that creates `created` breaks: the given ones when
    // they fit (one more is its trailing code), else those `made` chooses from
    // the old codes and the inserted text's own.
    void add(const AppliedChange& c, int64_t created, const std::string* given,
             std::string_view folded);
    // Applies the trailing codes, repairs CR breaks in `text` (read only when
    // the codes hold a lone CR) and returns the restore codes, one per change.
    std::optional<std::string> finish(std::span<const AppliedChange> changes,
                                      const rope::Text& text);

    const LineEnds& ends() const { return work_; }
    LineEnds take() { return std::move(work_); }

private:
    const LineEnds& old_;
    LineEnds work_;
    std::vector<char> trailing_;  // per change: a code for the break after it, or 0
};

}  // namespace tolva::editor::detail
