#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/function_ref.h"
#include "editor/edit/spans.h"
#include "rope/text.h"

namespace tolva::editor {

struct ViewState;
class WrapRows;

// Where the onward row measurement goes on, when its next step is due (on
// the frame clock), and the hidden lines it last saw.
struct WrapScan {
    int64_t at = 0;
    Clock::Duration due{};
    std::vector<LineSpan> hidden;
};

// The onward measurement takes a step at most this often; far lines count
// their guess meanwhile.
inline constexpr Clock::Duration kOnwardGap = std::chrono::milliseconds(100);

// Input holds the next step a gap off: the frame that shows a key then does
// no measuring the key does not need, and steps run between keys.
inline void holdOnward(WrapScan& scan, Clock::Duration now) {
    scan.due = std::max(scan.due, now + kOnwardGap);
}

// The rows of one line estimated on advance widths: tabs, inlays and
// replacements shown, widgets counted, bold and italic not.
int64_t estimateRows(ViewState& v, int64_t line);
// The same for a line whose start offset and text (without its "\n") are at
// hand; laid out in the view's scratch layout, so it allocates nothing once
// that has grown to the longest line.
int64_t estimateRows(ViewState& v, int64_t line, int64_t start, std::string_view text);

// The extra rows a line of the view's text not measured yet counts: those of
// a line of the text's average length in bytes, a column a byte, at the wrap
// width. Exact for a file of lines of one length, and what keeps the scroll
// bar of a large file still while its lines are measured.
int64_t guessExtraRows(const ViewState& v);

// A line's row count from its number, start offset and text.
using RowCounter = FunctionRef<int64_t(int64_t line, int64_t start, std::string_view text)>;

// Measures the unmeasured visible lines of `text`: first every one within
// 200 lines and 64 KiB of the anchor line, whatever the time; then onward
// from `scan.at` over the visible stretches, looking at the clock after every
// 256 lines and every 64 KiB measured, and stopping once more than `budget`
// has passed (a budget of 0 stops at the first look). New hidden spans start
// the onward pass again from the top. Lines are read in batches, never looked
// up one by one. Returns whether every line is measured; true when wrap is off.
bool measureWraps(WrapRows& counts, WrapScan& scan, const rope::Text& text,
                  std::span<const LineSpan> hidden, int64_t anchor, Clock::Duration budget,
                  const Clock& clock, RowCounter rows);

// `measureWraps` over the view's text and row counts, from its onward
// position: styled lines are laid out in full, others estimated. Returns
// whether every line is measured.
bool measureWraps(ViewState& v, int64_t anchor, Clock::Duration budget, const Clock& clock);

}  // namespace tolva::editor
