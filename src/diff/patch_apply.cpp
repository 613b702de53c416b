/*
 * Applies parsed hunks to a text and turns hunk bodies into ranges of changed lines. Apply copies
 * the untouched lines between hunks and checks each context or removed line against the old text,
 * so a mismatch gives an error and no partial result. patchRuns only counts lines and never sees
 * the text.
 */
#include <fmt/format.h>

#include "diff/patch.h"

namespace tolva::diff {
namespace {

bool skipped(std::string_view line) {
    return line.empty() || line.front() == '\\';
}

}  // namespace

Result<std::string> FilePatch::Apply(std::string_view text) const {
    if (Binary) return fail("ui: binary patch");
    std::vector<std::string_view> old;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string_view::npos; from = at + 1) {
        old.push_back(text.substr(from, at - from));
    }
    // An empty text counts as ending with a break and has no lines.
    const bool oldEndsWithBreak = from == text.size();
    if (!oldEndsWithBreak) old.push_back(text.substr(from));

    std::vector<std::string_view> result;
    std::optional<bool> endsWithBreak;
    size_t next = 0;
    for (const PatchHunk& h : Hunks) {
        // A negative start is out of place whatever the count, and is kept
        // from the subtraction.
        const int64_t start = h.OldLines == 0 || h.OldStart < 0 ? h.OldStart : h.OldStart - 1;
        // `next` is the first old line not yet consumed, so hunks must be in order and may not
        // overlap. A start equal to old.size() is allowed, for adding at the end.
        if (start < static_cast<int64_t>(next) || start > static_cast<int64_t>(old.size())) {
            return fail(fmt::format("ui: hunk at line {} out of place", h.OldStart));
        }
        result.insert(result.end(), old.begin() + static_cast<std::ptrdiff_t>(next),
                      old.begin() + start);
        auto position = static_cast<size_t>(start);
        // Whether the last line this hunk put into the result lacks a line break.
        std::optional<bool> lastAddedBare;
        for (size_t i = 0; i < h.Lines.size(); ++i) {
            const std::string_view line = h.Lines[i];
            if (skipped(line)) continue;
            const char c = line.front();
            const std::string_view t = line.substr(1);
            if (c != '+') {
                if (position >= old.size() || old[position] != t) {
                    return fail(fmt::format("ui: hunk at line {} does not match line {}",
                                            h.OldStart, position + 1));
                }
                ++position;
            }
            if (c != '-') {
                result.push_back(t);
                lastAddedBare = i + 1 < h.Lines.size() && h.Lines[i + 1].starts_with('\\');
            }
        }
        // Only a hunk that reaches the end of the old text decides the final break: removing "b"
        // from "a\nb" adds nothing bare, so the result is "a\n".
        if (position == old.size()) endsWithBreak = !lastAddedBare.value_or(false);
        next = position;
    }
    result.insert(result.end(), old.begin() + static_cast<std::ptrdiff_t>(next), old.end());

    std::string out;
    for (size_t i = 0; i < result.size(); ++i) {
        if (i > 0) out += '\n';
        out += result[i];
    }
    if (!result.empty() && endsWithBreak.value_or(oldEndsWithBreak)) out += '\n';
    return out;
}

// Context lines end a run; empty and "\" lines neither end it nor move a count. From 10 and 20,
// the lines " a", "-b", "+B" give {11, 12, 21, 22}.
void patchRuns(std::vector<Hunk>& hunks, int64_t a, int64_t b, std::span<const std::string> lines) {
    std::optional<Hunk> run;
    for (const std::string& line : lines) {
        if (skipped(line)) continue;
        const char c = line.front();
        if (c == '+' || c == '-') {
            if (!run) run = Hunk{a, a, b, b};
            if (c == '+') {
                ++run->B1;
            } else {
                ++run->A1;
            }
        } else if (run) {
            hunks.push_back(*run);
            run.reset();
        }
        if (c != '+') ++a;
        if (c != '-') ++b;
    }
    if (run) hunks.push_back(*run);
}

}  // namespace tolva::diff
