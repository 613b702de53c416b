/*
 * Normalises lists of hunks and finds the hunks at given lines. mergeHunks establishes the order
 * by new start, pairLastLines then adjusts only the back of the list, and the lookups read the
 * result. hunkAt searches by bisection, so it needs hunks that ascend on the side asked about.
 */
#include "diff/hunk_list.h"

#include <algorithm>

namespace tolva::diff {
namespace {

bool pureDeletionPastEnd(const Hunk& h, int64_t lineBreaks) {
    return h.B0 == h.B1 && h.B0 >= lineBreaks + 1;
}

}  // namespace

TextEnds textEnds(std::string_view text) {
    return TextEnds{static_cast<int64_t>(std::count(text.begin(), text.end(), '\n')), text.empty(),
                    !text.empty() && text.back() == '\n'};
}

void mergeHunks(std::vector<Hunk>& hunks) {
    // Old start breaks ties so that {1,2,1,1} comes before {2,3,1,3}; only in that order do they
    // meet and fold into {1,3,1,3}.
    std::stable_sort(hunks.begin(), hunks.end(), [](const Hunk& x, const Hunk& y) {
        return x.B0 != y.B0 ? x.B0 < y.B0 : x.A0 < y.A0;
    });
    std::vector<Hunk> out;
    for (const Hunk& h : hunks) {
        if (h.A0 == h.A1 && h.B0 == h.B1) continue;
        if (!out.empty() && out.back().A1 == h.A0 && out.back().B1 == h.B0) {
            out.back().A1 = h.A1;
            out.back().B1 = h.B1;
            continue;
        }
        out.push_back(h);
    }
    hunks = std::move(out);
}

void pairLastLines(std::vector<Hunk>& hunks, const TextEnds& oldText, const TextEnds& newText) {
    if (hunks.empty() || newText.lineBreaks < 1) return;
    if (!newText.endsWithBreak || !(oldText.endsWithBreak || oldText.empty)) return;
    Hunk& last = hunks.back();
    // Only an insertion that reaches the new text's final empty line qualifies. From "a\n" to
    // "a\n\n", {2,2,2,3} has B1 = 2 + 1 and moves up one line to {1,1,1,2}.
    if (last.A0 != last.A1 || last.B1 != newText.lineBreaks + 1) return;
    --last.B1;
    // An empty old text has no line to pair, and its A0 of 0 must not drop below zero.
    if (oldText.empty) return;
    --last.A0;
    --last.A1;
    --last.B0;
    if (hunks.size() >= 2) {
        Hunk& previous = hunks[hunks.size() - 2];
        // Moving up can close the one-line gap to the hunk before, and touching hunks are kept as
        // one.
        if (previous.A1 == last.A0 && previous.B1 == last.B0) {
            previous.A1 = last.A1;
            previous.B1 = last.B1;
            hunks.pop_back();
        }
    }
}

int64_t hunkAt(const std::vector<Hunk>& hunks, int64_t line, bool old, int64_t lineBreaks) {
    const auto first = old ? &Hunk::A0 : &Hunk::B0;
    const auto last = old ? &Hunk::A1 : &Hunk::B1;
    // Skips hunks wholly before the line. The test on the start stops at a pure deletion exactly
    // there, whose end is not greater than the line.
    const auto it = std::partition_point(hunks.begin(), hunks.end(), [&](const Hunk& h) {
        return !(h.*last > line || h.*first >= line);
    });
    if (it != hunks.end()) {
        const Hunk& h = *it;
        const bool holds = h.*first <= line && line < h.*last;
        const bool deletedHere = h.*first == h.*last && h.*first == line;
        if (holds || deletedHere) return it - hunks.begin();
    }
    if (!hunks.empty()) {
        const Hunk& h = hunks.back();
        if (h.*first == h.*last && h.*first >= lineBreaks + 1 && line == lineBreaks) {
            return static_cast<int64_t>(hunks.size()) - 1;
        }
    }
    return -1;
}

int64_t hunkAtNew(const std::vector<Hunk>& hunks, int64_t line, int64_t lineBreaks) {
    return hunkAt(hunks, line, false, lineBreaks);
}

std::vector<int64_t> hunksTouching(const std::vector<Hunk>& hunks, int64_t from, int64_t to,
                                   int64_t lineBreaks) {
    std::vector<int64_t> out;
    for (size_t i = 0; i < hunks.size(); ++i) {
        const Hunk& h = hunks[i];
        // A pure deletion at `from` fails from < B1, so it needs its own test.
        if (h.B0 <= to && (from < h.B1 || (h.B0 == h.B1 && h.B0 >= from))) {
            out.push_back(static_cast<int64_t>(i));
        }
    }
    const auto last = static_cast<int64_t>(hunks.size()) - 1;
    // The loop may have added this hunk already when `to` lies past the end; checking the back
    // keeps it from appearing twice.
    if (to >= lineBreaks && last >= 0 && pureDeletionPastEnd(hunks.back(), lineBreaks) &&
        (out.empty() || out.back() != last)) {
        out.push_back(last);
    }
    return out;
}

}  // namespace tolva::diff
