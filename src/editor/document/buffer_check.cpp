/*
 * Compares the records a buffer keeps about its texts and history with one another and returns an
 * error for the first disagreement. checkInvariants takes the buffer's lock, then goes through the
 * current text, the saved text, the log and both histories. The helpers only read what they are
 * given, and callers put the place of the bad data in front of their messages where it would be
 * unclear.
 */
#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <string_view>

#include "editor/document/buffer.h"

namespace tolva::editor {
namespace {

bool isCode(char c) {
    return c == kLF || c == kCRLF || c == kCR;
}

// The codes agree with the text's breaks and with their own counts.
Result<void> checkEnds(const rope::Text& text, const LineEnds& ends) {
    // A text of n lines has n - 1 breaks: "a\nb\n" counts as three lines and needs two codes.
    if (ends.breaks() != text.LineCount() - 1)
        return fail(
            fmt::format("{} ending codes for {} breaks", ends.breaks(), text.LineCount() - 1));
    std::string codes = ends.codes.String();
    if (!std::ranges::all_of(codes, isCode)) return fail("an ending code is not LF, CRLF or CR");
    auto crlf = std::ranges::count(codes, kCRLF);
    auto cr = std::ranges::count(codes, kCR);
    // Only CRLF and CR are compared. Every code is valid by now, so the number of LF codes follows
    // from the other two.
    if (crlf != ends.crlf || cr != ends.cr)
        return fail(fmt::format("ending counts {} CRLF, {} CR; the codes hold {} and {}", ends.crlf,
                                ends.cr, crlf, cr));
    return {};
}

// Each batch lists its edits in order without overlap, and each edit carries
// one code per break it inserts, perhaps with one restore code after them.
Result<void> checkStep(const Transaction& t) {
    // Edits and codes are parallel lists at both levels, so the sizes must match before one index
    // is used for both.
    if (t.edits.size() != t.ends.size())
        return fail(
            fmt::format("a step has {} batches and {} code lists", t.edits.size(), t.ends.size()));
    for (size_t b = 0; b < t.edits.size(); ++b) {
        const auto& batch = t.edits[b];
        const auto& codes = t.ends[b];
        if (batch.size() != codes.size())
            return fail(
                fmt::format("batch {} has {} edits and {} codes", b, batch.size(), codes.size()));
        // Offsets refer to the text before their own batch, so the order starts afresh here. Zero
        // also rejects a negative first start.
        int64_t last = 0;
        for (size_t i = 0; i < batch.size(); ++i) {
            const Edit& e = batch[i];
            // Ranges may touch: [1, 4) then [4, 6) passes, while [0, 5) then [3, 8) fails because
            // 3 is below 5.
            if (e.Start < last || e.End < e.Start)
                return fail(
                    fmt::format("batch {} edit {} [{}, {}) is out of order", b, i, e.Start, e.End));
            last = e.End;
            auto breaks = static_cast<size_t>(std::ranges::count(e.Text, '\n'));
            if (codes[i].size() != breaks && codes[i].size() != breaks + 1)
                return fail(fmt::format("batch {} edit {} inserts {} breaks with {} codes", b, i,
                                        breaks, codes[i].size()));
            if (!std::ranges::all_of(codes[i], isCode))
                return fail(fmt::format("batch {} edit {} has a bad code", b, i));
        }
    }
    return {};
}

Result<void> checkSteps(const std::deque<Transaction>& steps, std::string_view name) {
    for (size_t s = 0; s < steps.size(); ++s) {
        auto checked = checkStep(steps[s]);
        if (!checked) return fail(fmt::format("{} step {}: {}", name, s, checked.error().message));
    }
    return {};
}

}  // namespace

Result<void> Buffer::checkInvariants() {
    std::lock_guard lock(mu_);
    if (auto ends = checkEnds(text_, ends_); !ends) return ends;
    if (auto saved = checkEnds(saved_, savedEnds_); !saved)
        return fail("saved text: " + saved.error().message);
    for (size_t i = 0; i < log_.size(); ++i) {
        // Versions may skip numbers but must rise: 3 then 5 passes, 3 then 3 fails.
        if (i > 0 && log_[i].version <= log_[i - 1].version)
            return fail(
                fmt::format("log versions {} then {}", log_[i - 1].version, log_[i].version));
    }
    // An empty log is accepted at whatever version the buffer has.
    if (!log_.empty() && log_.back().version != version_)
        return fail(fmt::format("the log ends at version {}, the buffer is at {}",
                                log_.back().version, version_));
    if (auto undo = checkSteps(undo_, "undo"); !undo) return undo;
    return checkSteps(redo_, "redo");
}

}  // namespace tolva::editor
