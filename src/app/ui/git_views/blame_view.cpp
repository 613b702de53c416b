/*
 * Shows a document's blame in two forms that share one Blaming. On each build withBlame puts a
 * gutter of commit labels beside the editor, and restBlame adds one inline note once the caret has
 * stayed still. Both find a line's commit through Blaming::lineOf, which gives null until mapLines
 * has run for the current buffer version, so until then the gutter has no labels and the note does
 * not appear. Presses and wheel turns on the gutter go to onGutter, which opens a commit or
 * scrolls the editor.
 */
#include "app/ui/git_views/blame_view.h"

#include <algorithm>
#include <chrono>

#include "app/model/workspace/window.h"
#include "editor/editor.h"

namespace tolva::app::git {

namespace ui = platform::ui;

namespace {

constexpr ui::Time kRest = std::chrono::milliseconds(500);

// The gutter's measures: its width and the labels' font and vertical
// offset within a line.
struct GutterSize {
    float width = 0;
    float offset = 0;
    ui::Font font;
};

// A state without a font size or line height counts as 13 and 1.5. Without a measured character
// width that gives labels of size 12, digits of 7.2, a width of 31 * 7.2 + 16 = 239.2 and an
// offset of (19.5 - 15) / 2 = 2.25.
GutterSize gutterSize(ui::Context& c, Doc& d, const BlameGutter& g) {
    const editor::State& st = d.state;
    const float s = st.Font.size > 0 ? st.Font.size : 13;
    const float f = st.LineHeight > 0 ? st.LineHeight : 1.5f;
    const float labelSize = std::max(s - 1, 1.f);
    // A monospace digit is the editor's character width at the smaller size.
    const float digit = st.editor && st.editor->view.charWidth > 0
                            ? st.editor->view.charWidth * labelSize / s
                            : 0.6f * labelSize;
    const float h = 1.25f * labelSize;
    GutterSize out;
    out.width = 31 * digit + 16;
    out.offset = (f * s - h) / 2;
    out.font = {.family = c.arena().copy(g.contentFont.empty() ? std::string_view("monospace")
                                                               : std::string_view(g.contentFont)),
                .size = labelSize};
    return out;
}

// The visible line under `y` (relative to the editor's top): the last one
// whose top is at most y plus the scroll offset.
int64_t lineAt(editor::State& st, float y) {
    const auto [first, last] = st.VisibleLines();
    const double at = y + st.ScrollY();
    int64_t found = first;
    for (int64_t line = first; line <= last; ++line) {
        // Lines with the same top, as under a fold, do not end the loop, so the last of them wins;
        // withBlame labels that same line. A y above the first top yields `first`.
        if (st.LineTop(line) > at) break;
        found = line;
    }
    return found;
}

bool onGutter(Blaming& b, Doc& d, const BlameGutter& g, const ui::Event& e, const ui::Rect& r) {
    if (const auto* w = std::get_if<ui::Wheel>(&e)) {
        d.state.SetScrollY(d.state.ScrollY() + w->delta.y);
        return true;
    }
    const auto* p = std::get_if<ui::PointerDown>(&e);
    if (!p) return false;
    if (p->button == ui::buttons::Primary) {
        const Blamed* line = b.lineOf(d, lineAt(d.state, p->pos.y - r.y));
        // A press on a line without a commit opens nothing, but it still counts as used.
        if (line && !line->notCommitted() && g.open) g.open(*line);
    }
    return true;
}

}  // namespace

void restBlame(Blaming& b, Doc& d, bool on, ui::Time now, int64_t wallNow,
               const std::function<void(ui::Time)>& frameAt) {
    editor::State& st = d.state;
    const auto sels = st.Selections();
    if (!on || sels.size() != 1 || !sels.front().Empty()) {
        b.hideInline(st);
        // No real caret offset is -1, so the next call that may show a note starts a new rest.
        b.at = -1;
        return;
    }
    const int64_t caret = st.Cursor();
    const uint64_t version = st.Document->Version();
    // The version is compared as well because an edit can leave the caret's offset as it was, for
    // example when the character after it is deleted.
    if (caret != b.at || version != b.ver) {
        b.hideInline(st);
        b.at = caret;
        b.ver = version;
        b.since = now;
    }
    if (b.inlineShown) return;
    // With `since` at 1000 ms, a frame at 1200 asks for one at 1500; there the difference is 500,
    // no longer less than the rest, and the note is placed.
    if (now - b.since < kRest) {
        if (frameAt) frameAt(b.since + kRest);
        return;
    }
    const int64_t line = st.Document->Pos(caret).Line;
    const Blamed* blamed = b.lineOf(d, line);
    // `inlineShown` stays false here, so later calls look the line up again and can still show the
    // note once the lines are mapped.
    if (!blamed) return;
    const editor::Snapshot text = st.Document->Snapshot();
    st.SetInlays({{.Offset = text.LineEnd(line),
                   .Text = inlineBlame(*blamed, wallNow),
                   .Trailing = true,
                   .Ellipsis = "…"}});
    b.inlineShown = true;
}

ui::El withBlame(ui::Context& c, const std::shared_ptr<Blaming>& shared, Doc& d, ui::El editor,
                 const BlameGutter& g) {
    if (!shared || !shared->shown) return editor;
    Blaming& b = *shared;
    editor::State& st = d.state;
    const GutterSize size = gutterSize(c, d, g);
    const std::shared_ptr<const editor::Theme> theme = st.Colors;
    const ui::Color numbers = theme ? theme->LineNumber : c.theme().mutedText;
    const ui::Color bg = theme ? theme->Background : c.theme().background;
    ui::El gutter = ui::box()
                        .key(ui::Key("blame gutter") / ui::Key(d.path))
                        .width(size.width)
                        .fillHeight()
                        .shrink(0)
                        .clip()
                        .background(bg)
                        .borderRight(1, ui::withAlpha(numbers, 0.2f))
                        .cursor(ui::Cursor::Hand)
                        .onInput([weakB = std::weak_ptr(shared), weakD = d.weak_from_this(), g](
                                     const ui::Event& e, const ui::Rect& r) {
                            const auto b = weakB.lock();
                            const auto d = weakD.lock();
                            return b && d && onGutter(*b, *d, g, e, r);
                        });
    const auto [first, last] = st.VisibleLines();
    const double scroll = st.ScrollY();
    // Runs are told apart by comparing Blamed pointers. A line without blame sets this to null, so
    // lines A, A, added, A get labels on the first and the fourth. Starting at null labels a run
    // that begins above the visible part.
    const Blamed* previous = nullptr;
    for (int64_t line = first; line <= last; ++line) {
        const double top = st.LineTop(line);
        if (line < last && st.LineTop(line + 1) == top) continue;
        Blamed* blamed = b.lineOf(d, line);
        if (blamed && blamed != previous) {
            gutter.child(ui::text(c.arena().copy(blameLabel(*blamed)))
                             .font(size.font)
                             .color(numbers)
                             .maxLines(1)
                             .absolute()
                             .left(8)
                             .top(static_cast<float>(top - scroll) + size.offset));
        }
        previous = blamed;
    }
    return ui::row().grow().fillWidth().minHeight(0).child(gutter).child(
        ui::column().grow().minWidth(0).minHeight(0).child(editor));
}

}  // namespace tolva::app::git
