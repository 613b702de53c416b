/*
 * Turns a source line into the text that is drawn and maps byte offsets between the two. The
 * builder walks the line once with cursors over source bytes, inlays and replacements, and appends
 * each stretch to `disp` along with a segment recording its source range. toDisp and fromDisp
 * later search these segments, and facesOf uses them to place faces and widget sizes over display
 * offsets, so display has to run first.
 */
#include "editor/view/measure/line_layout.h"

#include <algorithm>
#include <string_view>

#include "base/utf8.h"
#include "editor/editor.h"

namespace tolva::editor {

namespace {

constexpr int64_t kLastTabColumn = 256;
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";  // U+FFFC

bool isGhost(const ShownInlay& in) {
    return in.kind == InlayKind::suggestion || in.kind == InlayKind::hostTrailing;
}

// Walks a line once, appending segments and display text.
class DisplayBuilder {
public:
    DisplayBuilder(LineLayout& l, std::span<const ShownInlay> inlays, int tabSize)
        : l_(l), inlays_(inlays), tabSize_(std::max(1, tabSize)) {
        l_.disp.clear();
        l_.disp.reserve(l_.text.size() + 8);
    }

    // Plain text is not copied while it is walked: [pending_, pos_) is the stretch still owed, and
    // flush writes it before something else is shown. Inlays and replacements are looked for
    // before the end test, so those at the end of a line, or on an empty one, still appear.
    void run() {
        const std::string_view text = l_.text;
        const auto len = static_cast<int64_t>(text.size());
        for (;;) {
            emitInlaysAt();
            emitReplacementsAt(len);
            if (pos_ >= len) {
                flush();
                return;
            }
            if (text[static_cast<size_t>(pos_)] == '\t') {
                flush();
                // With a tab size of 4, column 3 gives 4 - 3 = 1 space and column 4 gives 4, so a
                // tab is at least one space wide.
                const int64_t width = col_ < kLastTabColumn ? tabSize_ - col_ % tabSize_ : 1;
                push(SegKind::tab, pos_, pos_ + 1);
                l_.disp.append(static_cast<size_t>(width), ' ');
                col_ += width;
                pos_++;
                pending_ = pos_;
                continue;
            }
            col_++;
            // Steps over a whole character that counted as one column: a two-byte letter moves
            // pos_ by 2 and col_ by 1.
            pos_ += utf8::decode(text.substr(static_cast<size_t>(pos_))).size;
        }
    }

private:
    int64_t rel(const ShownInlay& in) const { return in.at - l_.start; }

    void push(SegKind kind, int64_t from, int64_t to) {
        l_.segs.push_back(
            {.disp = static_cast<int64_t>(l_.disp.size()), .from = from, .to = to, .kind = kind});
    }

    // Leaves pending_ alone; a caller that goes on must move it to where source text resumes, or
    // the stretch would be shown twice.
    void flush() {
        if (pending_ >= pos_) return;
        push(SegKind::text, pending_, pos_);
        l_.disp.append(std::string_view(l_.text).substr(static_cast<size_t>(pending_),
                                                        static_cast<size_t>(pos_ - pending_)));
    }

    // Shows the inlays at `pos_`; those before it lie in a replaced range.
    void emitInlaysAt() {
        for (; inlay_ < inlays_.size() && rel(inlays_[inlay_]) <= pos_; inlay_++) {
            if (rel(inlays_[inlay_]) < pos_) continue;
            flush();
            const ShownInlay& in = inlays_[inlay_];
            push(SegKind::inlay, pos_, pos_);
            // Skipped inlays were counted too, so this indexes the span passed to display.
            l_.segs.back().inlay = static_cast<int>(inlay_);
            l_.segs.back().ghost = isGhost(in);
            l_.disp += in.text;
            col_ += utf8::count(in.text).runes;
            pending_ = pos_;
        }
    }

    void emitReplacementsAt(int64_t len) {
        const auto& reps = l_.reps;
        for (; rep_ < reps.size(); rep_++) {
            const Replacement& r = reps[rep_];
            const int64_t from = std::max<int64_t>(0, r.Start - l_.start);
            if (from > pos_) return;
            if (from < pos_) continue;  // overlaps one already shown
            // A range that runs past the line is cut at its end.
            const int64_t end = std::clamp<int64_t>(r.End - l_.start, pos_, len);
            flush();
            const std::string_view shown = r.Start < l_.start ? std::string_view()
                                           : r.Content        ? kObjectChar
                                                              : std::string_view(r.Text);
            push(SegKind::replacement, pos_, end);
            l_.segs.back().rep = static_cast<int>(rep_);
            l_.disp += shown;
            col_ += utf8::count(shown).runes;
            pos_ = end;
            pending_ = end;
            // pos_ has jumped to the end of the range, so inlays there go out before the next turn
            // of the loop takes a replacement starting at the same offset.
            emitInlaysAt();
        }
    }

    LineLayout& l_;
    std::span<const ShownInlay> inlays_;
    int64_t tabSize_;
    int64_t pos_ = 0, pending_ = 0, col_ = 0;
    size_t inlay_ = 0, rep_ = 0;
};

}  // namespace

void display(LineLayout& l, std::span<const ShownInlay> inlays, std::span<const Replacement> reps,
             int tabSize) {
    l.reps.assign(reps.begin(), reps.end());
    l.segs.clear();
    if (inlays.empty() && reps.empty() && l.text.find('\t') == std::string::npos) {
        l.disp = l.text;
        return;
    }
    DisplayBuilder(l, inlays, tabSize).run();
}

void display(const ViewState& v, LineLayout& l) {
    const int64_t end = l.start + static_cast<int64_t>(l.text.size());
    display(l, inlaysIn(v, l.start, end), replsIn(v, l.start, end), v.tabSize);
}

void facesOf(const ViewState& v, const LineLayout& l, std::vector<FaceRun>& runs) {
    runs.clear();
    bool anyFace = false;
    if (v.styled) {
        for (const Token& t : l.toks) {
            const Face face = v.faces[static_cast<size_t>(t.Kind)];
            const int64_t end = l.toDisp(t.End, false);
            anyFace = anyFace || face != Face::base;
            // A token with another face that adds no display bytes, such as one inside replaced
            // text, is absorbed, which keeps the run ends strictly increasing.
            if (runs.empty() || (face != runs.back().face && end > runs.back().end)) {
                runs.push_back({.end = end, .face = face});
            } else {
                runs.back().end = std::max(runs.back().end, end);
            }
        }
    }
    // From here on only widgets can add runs when the tokens are all in the base face.
    if (!anyFace) runs.clear();
    bool anyObject = false;
    const auto dispLen = static_cast<int64_t>(l.disp.size());
    for (size_t i = 0; i < l.segs.size(); i++) {
        const DispSeg& s = l.segs[i];
        const int64_t next = i + 1 < l.segs.size() ? l.segs[i + 1].disp : dispLen;
        // Nothing is drawn for the segment, as with a replacement whose text is empty, so there
        // are no bytes to give a face.
        if (next <= s.disp) continue;
        if (s.kind == SegKind::inlay && anyFace) {
            runs = setRun(runs, s.disp, next, Face::base, 0);
        } else if (s.kind == SegKind::replacement) {
            const Replacement& r = l.reps[static_cast<size_t>(s.rep)];
            if (r.Content) {
                runs = setRun(runs, s.disp, next, Face::base, r.Width > 0 ? r.Width : v.lineHeight);
                anyObject = true;
            } else if (anyFace) {
                const int64_t at = std::max<int64_t>(0, r.Start - l.start);
                auto t = std::ranges::find_if(l.toks, [at](const Token& k) { return k.End > at; });
                const Face face =
                    t != l.toks.end() ? v.faces[static_cast<size_t>(t->Kind)] : Face::base;
                runs = setRun(runs, s.disp, next, face, 0);
            }
        }
    }
    if (!anyFace && !anyObject) runs.clear();
}

std::span<const ShownInlay> inlaysIn(const ViewState& v, int64_t from, int64_t to) {
    const auto& all = v.inlays;
    // Both searches rely on the inlays being sorted by offset. The second keeps those at `to`, so
    // a hint at the very end of a line belongs to it.
    auto lo =
        std::ranges::partition_point(all, [from](const ShownInlay& in) { return in.at < from; });
    auto hi = std::ranges::partition_point(all, [to](const ShownInlay& in) { return in.at <= to; });
    if (hi <= lo) return {};
    return {lo, hi};
}

int64_t LineLayout::toDisp(int64_t offset, bool after) const {
    if (segs.empty()) return offset;
    const auto dispLen = static_cast<int64_t>(disp.size());
    int64_t res = dispLen;
    // Going backwards lets the last segment touching the offset decide. In "he[]llo" offset 2 is
    // found in "llo" first and gives 4 for either side; in "hello::x" nothing follows the inlay,
    // so offset 5 gives 8 with `after` and 5 without.
    for (size_t i = segs.size(); i-- > 0;) {
        const DispSeg& s = segs[i];
        const int64_t next = i + 1 < segs.size() ? segs[i + 1].disp : dispLen;
        switch (s.kind) {
            case SegKind::text:
                if (s.from <= offset && offset <= s.to) return s.disp + offset - s.from;
                break;
            case SegKind::tab:
                if (offset == s.from) return s.disp;
                if (offset == s.to) return next;
                break;
            case SegKind::inlay:
                if (offset == s.from) {
                    if (!after || s.ghost) {
                        // Kept as the answer in case no earlier segment matches, as on an empty
                        // line that shows only an inlay.
                        res = s.disp;
                        continue;
                    }
                    return next;
                }
                break;
            case SegKind::replacement:
                // For [2, 6) shown as "X" at display offset 2, source offset 3 gives 3 with
                // `after` and 2 without. An empty range matches neither test, and the walk goes on
                // to the segment before it.
                if ((offset == s.to && s.from < s.to) ||
                    (s.from < offset && offset < s.to && after))
                    return next;
                if (s.from <= offset && offset < s.to) return s.disp;
                break;
        }
        // Earlier segments end at or before this one's start, so they cannot hold the offset. One
        // past the end of the line leaves here with the display length.
        if (offset > s.from) return res;
    }
    return res;
}

int64_t LineLayout::fromDisp(int64_t d) const {
    if (segs.empty()) return std::clamp<int64_t>(d, 0, static_cast<int64_t>(text.size()));
    // Picks the last segment starting at or before `d`. Where an invisible replacement of [0, 2)
    // and the text after it both start at 0, display offset 0 gives source offset 2.
    auto it = std::ranges::upper_bound(segs, d, {}, &DispSeg::disp);
    if (it == segs.begin()) return 0;
    const DispSeg& s = *std::prev(it);
    const int64_t next = it != segs.end() ? it->disp : static_cast<int64_t>(disp.size());
    const int64_t into = d - s.disp;
    switch (s.kind) {
        case SegKind::text:
            // The limit matters for a `d` beyond the display text: in "a   b" offset 9 would give
            // 2 + 5 = 7 and is held to 3.
            return std::min(s.from + into, s.to);
        case SegKind::tab:
        case SegKind::replacement: {
            const int64_t width = next - s.disp;
            if (width == 0) return s.from;
            // The middle goes to the start: with four bytes shown, 2 gives `from` and 3 gives
            // `to`.
            return into > width / 2 ? s.to : s.from;
        }
        case SegKind::inlay:
            return s.from;
    }
    return s.from;
}

}  // namespace tolva::editor
