#include "platform/ui/virtual_list.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ui/building.h"
#include "platform/ui/row_heights.h"
#include "platform/ui/row_text_selection.h"
#include "platform/ui/text_selection.h"
#include "platform/ui/words.h"

namespace tolva::platform::ui {

namespace detail {

struct ListView {
    static Entry& entry(Window& w, Key key) { return w.entries_[key.hash()]; }
    static const Entry* lastBuilt(Window& w, Key key) {
        auto it = w.entries_.find(key.hash());
        if (it == w.entries_.end() || it->second.builtFrame + 1 < w.frameNo_) return nullptr;
        return &it->second;
    }
    static Size windowSize(Window& w) { return w.size_; }
    static Context& context(Window& w) { return w.ctx_; }
};

}  // namespace detail

namespace {

// How far above the view the scroll content begins: the scroll view's own
// float offset stays small (exact to a fraction of a pixel), and a batch of
// wheel events can still scroll up this far before the next build.
constexpr double kSlack = 65536;

enum class Sizing : std::uint8_t { Fixed, Given, Measured };

struct ListState {
    Sizing sizing = Sizing::Fixed;
    bool started = false;
    std::uint64_t revision = 0;
    RowHeights heights;
    std::vector<bool> measured;
    std::unordered_map<std::uint64_t, float> byKey;  // measured heights of keyed rows
    double offset = 0;
    double base = 0;  // where the scroll content's top lies in the list
    double total = 0;
    float view = 0;
    std::optional<double> pending;  // asked for by keys or scrollList
    std::size_t first = 0, last = 0;
    std::ptrdiff_t pinned = -1;
    bool built = false;  // rows first … last were built
    // Text selected across rows, and the rows built last with their keys, to
    // find the one under the pointer.
    RowTextSelection text;
    bool selecting = false;
    Point pointer;           // where the selecting pointer is
    bool follow = false;     // the selection's end moves to it once the rows are laid out
    bool scrolling = false;  // past an edge; the view last moved at `tick`
    Time tick{};
    bool copy = false;  // asked for; done in the next build, which has the texts
    std::vector<std::pair<std::size_t, Key>> shown;
};

// A pointer held this far past a list's edge scrolls it fastest, at this many
// pixels a second for each pixel out, a frame every `kTick`.
constexpr float kAutoscrollReach = 300;
constexpr double kAutoscrollRate = 15;
constexpr auto kTick = std::chrono::milliseconds(16);

float distanceOutside(float p, float lo, float hi) {
    return p < lo ? lo - p : (p > hi ? p - hi : 0);
}

// The nearest built row to a window point, and the byte nearest it in the
// row's first text (none when the row has no text).
struct RowHit {
    std::size_t row = 0;
    const Node* text = nullptr;
    std::uint32_t byte = 0;
};

bool rowHitAt(const ListState& st, Window& w, Point p, RowHit& out) {
    Node* row = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& [i, k] : st.shown) {
        const Entry* e = detail::ListView::lastBuilt(w, k);
        if (!e || !e->node) continue;
        float d = distanceOutside(p.y, e->node->rect.y, e->node->rect.bottom());
        if (d < best) {
            best = d;
            row = e->node;
            out = {i, nullptr, 0};
        }
    }
    if (!row) return false;
    thread_local std::vector<Node*> texts;
    detail::regionTexts(row, texts);
    if (texts.empty()) return true;
    texts.resize(1);
    detail::TextPos at;
    if (detail::positionAt(texts, p, at)) out.text = texts[0], out.byte = at.byte;
    return true;
}

RowPoint pointAt(const RowHit& h, std::size_t byte) {
    if (!h.text) return {h.row, 0};
    return {h.row, std::size_t(std::max(0, detail::layoutOf(h.text).charOfByte(int(byte))))};
}

// The word around a hit, as paragraphs choose it.
std::pair<RowPoint, RowPoint> wordOf(const RowHit& h) {
    if (!h.text) return {pointAt(h, 0), pointAt(h, 0)};
    ByteRange r = wordAround(detail::layoutOf(h.text).text(), h.byte);
    return {pointAt(h, r.from), pointAt(h, r.to)};
}

// Moves the selection's end to the pointer, or to the row at the view's edge
// nearest it while the pointer is past that edge.
void followPointer(ListState& st, Window& w, const Rect& view) {
    st.follow = false;
    Point p = st.pointer;
    p.y = std::clamp(p.y, view.y, std::max(view.y, view.bottom() - 1));
    RowHit h;
    if (!rowHitAt(st, w, p, h)) return;
    if (!st.text.byWord()) return st.text.extend(pointAt(h, h.byte));
    auto [from, to] = wordOf(h);
    st.text.extendWord(from, to);
}

// The selected characters of a row drawn under its first text. The rows are
// laid out only now, so a selection's end that follows the pointer onto the
// rows this frame shows moves first.
void paintRowSelection(ListState& st, Window& w, const Rect& view, Node* row, std::size_t i,
                       Color color, Painter& p) {
    if (st.follow) followPointer(st, w, view);
    thread_local std::vector<Node*> texts;
    detail::regionTexts(row, texts);
    if (texts.empty()) return;
    const text::Layout& l = detail::layoutOf(texts[0]);
    auto [from, to] = st.text.inRow(i, std::size_t(l.charCount()));
    if (from >= to) return;
    Point o = detail::textOrigin(texts[0]);
    for (const text::Rect& r : l.selectionRects(int(from), int(to)))
        p.fill({o.x + r.x, o.y + r.y, r.width, r.height}, color);
}

// A press starts a selection (a double-click takes the word under it).
bool startRowSelection(ListState& st, Window& w, const PointerDown& d) {
    RowHit h;
    if (d.button != buttons::Primary || !rowHitAt(st, w, d.pos, h)) return false;
    if (d.clicks == 2) {
        auto [from, to] = wordOf(h);
        st.text.startWord(from, to);
    } else {
        st.text.start(pointAt(h, h.byte));
    }
    st.selecting = true;
    st.pointer = d.pos;
    return true;
}

// Presses, drags and Ctrl+C of the text selected across rows.
bool rowTextInput(ListState& st, Window& w, Context& c, const Event& ev, const Rect& box) {
    if (st.follow) followPointer(st, w, box);
    if (detail::isCopy(ev)) {
        if (!st.text.active()) return false;
        st.copy = true;
        c.rebuild();
        return true;
    }
    if (auto* d = std::get_if<PointerDown>(&ev)) {
        if (!startRowSelection(st, w, *d)) return false;
        c.rebuild();
        return true;
    }
    if (auto* m = std::get_if<PointerMove>(&ev); m && st.selecting) {
        st.pointer = m->pos;
        followPointer(st, w, box);
        c.rebuild();
        return true;
    }
    if (std::holds_alternative<PointerUp>(ev) && st.selecting) {
        st.selecting = false;
        return true;
    }
    return false;
}

// While a selection is dragged past the view's edge, the view scrolls on by
// itself, faster the farther out the pointer is, until the pointer comes
// back, the button is released or the list ends; the selection's end then
// follows the rows coming into view. Frames are asked for only meanwhile.
double autoscroll(ListState& st, Context& c, const Rect& view, double offset, double limit) {
    float out = st.pointer.y < view.y ? st.pointer.y - view.y : 0;
    if (st.pointer.y > view.bottom()) out = st.pointer.y - view.bottom();
    if (!st.selecting || out == 0) {
        st.scrolling = false;
        return offset;
    }
    Time now = c.now();
    if (st.scrolling) {
        double seconds = std::chrono::duration<double>(now - st.tick).count();
        offset += double(std::clamp(out, -kAutoscrollReach, kAutoscrollReach)) * kAutoscrollRate *
                  seconds;
        st.follow = true;
    }
    offset = std::clamp(offset, 0.0, limit);
    st.tick = now;
    st.scrolling = out < 0 ? offset > 0 : offset < limit;
    if (st.scrolling) c.requestFrameAt(now + kTick);
    return offset;
}

Key stateKey(Key list) {
    return Key(list.hash() ^ 0x7157A7E5ull);
}

}  // namespace

El virtualList(Key key, const ListRows& rows) {
    Window& w = detail::Building::window();
    Context& c = detail::ListView::context(w);
    ListState& st = c.state<ListState>(stateKey(key));
    Entry& e = detail::ListView::entry(w, key);
    std::size_t n = rows.count;

    auto keyOf = [&](std::size_t i) {
        return rows.key ? rows.key(i) : Key(key.hash() * 0x9E3779B97F4A7C15ull + i);
    };
    Sizing sizing = rows.rowHeight > 0 ? Sizing::Fixed
                    : rows.height      ? Sizing::Given
                                       : Sizing::Measured;
    float fixed = std::max(rows.rowHeight, 1.f);
    float estimate = std::max(rows.estimate, 1.f);
    auto givenHeight = [&](std::size_t i) { return std::max(0.f, rows.height(i)); };

    // Heights, read anew when the rows were rearranged.
    bool fresh = !st.started || st.sizing != sizing || st.revision != rows.revision;
    if (sizing == Sizing::Given) {
        if (fresh) {
            st.heights.reset(n, 0);
            for (std::size_t i = 0; i < n; ++i)
                st.heights.set(i, givenHeight(i));
        } else if (n != st.heights.count()) {
            std::size_t old = st.heights.count();
            st.heights.resize(n, 0);
            for (std::size_t i = old; i < n; ++i)
                st.heights.set(i, givenHeight(i));
        }
    } else if (sizing == Sizing::Measured) {
        if (fresh) {
            st.heights.reset(n, estimate);
            st.measured.assign(n, false);
            if (rows.key && !st.byKey.empty()) {
                std::unordered_map<std::uint64_t, float> kept;
                for (std::size_t i = 0; i < n; ++i) {
                    auto it = st.byKey.find(keyOf(i).hash());
                    if (it == st.byKey.end()) continue;
                    st.heights.set(i, it->second);
                    st.measured[i] = true;
                    kept.insert(*it);
                }
                st.byKey.swap(kept);
            }
            st.built = false;
        } else if (n != st.heights.count()) {
            st.heights.resize(n, estimate);
            st.measured.resize(n, false);
        }
    }
    if (fresh && st.started && st.sizing != sizing) st.built = false;
    st.sizing = sizing;
    st.revision = rows.revision;
    bool sized = sizing != Sizing::Fixed;
    auto top = [&](std::size_t i) { return sized ? st.heights.top(i) : double(fixed) * double(i); };
    auto heightOf = [&](std::size_t i) { return sized ? st.heights.height(i) : fixed; };
    auto rowAt = [&](double y) -> std::size_t {
        if (n == 0 || y <= 0) return 0;
        if (sized) return st.heights.rowAt(y);
        return std::min(n - 1, std::size_t(y / double(fixed)));
    };

    // Where the view is: the scroll view's offset is relative to the content
    // top of the last build.
    double offset = st.started && e.builtFrame ? st.base + double(e.scroll.y) : 0;
    if (st.pending) offset = *st.pending;
    st.pending.reset();

    // Rows built last time are measured; the first row in view keeps its
    // place while rows above it change height.
    if (sizing == Sizing::Measured && st.built && n > 0) {
        std::size_t anchor = rowAt(offset);
        double into = offset - top(anchor);
        auto measure = [&](std::size_t i) {
            Key k = keyOf(i);
            const Entry* re = detail::ListView::lastBuilt(w, k);
            if (!re || (st.measured[i] && st.heights.height(i) == re->rect.h)) return;
            st.heights.set(i, re->rect.h);
            st.measured[i] = true;
            if (rows.key) st.byKey[k.hash()] = re->rect.h;
        };
        for (std::size_t i = st.first; i <= st.last && i < n; ++i)
            measure(i);
        if (st.pinned >= 0 && std::size_t(st.pinned) < n) measure(std::size_t(st.pinned));
        offset = top(anchor) + into;
    }

    double total = top(n);
    float viewH = e.builtFrame ? e.viewport.h : detail::ListView::windowSize(w).h;
    if (rows.scrollTo >= 0 && std::size_t(rows.scrollTo) < n) {
        std::size_t r = std::size_t(rows.scrollTo);
        double rTop = top(r), rBottom = top(r + 1);
        switch (rows.align) {
            case RowAlign::Nearest:
                if (rTop < offset)
                    offset = rTop;
                else if (rBottom > offset + viewH)
                    offset = std::min(rBottom - viewH, rTop);
                break;
            case RowAlign::Start:
                offset = rTop;
                break;
            case RowAlign::Center:
                offset = (rTop + rBottom - viewH) / 2;
                break;
            case RowAlign::End:
                offset = rBottom - viewH;
                break;
        }
    }
    double limit = std::max(0.0, total - double(viewH));
    offset = std::clamp(offset, 0.0, limit);
    if (rows.text) offset = autoscroll(st, c, e.rect, offset, limit);
    st.base = std::max(0.0, std::floor(offset) - kSlack);
    st.offset = offset;
    st.total = total;
    st.view = viewH;
    st.started = true;
    e.scroll.y = float(offset - st.base);

    if (rows.text) {
        st.text.clamp(n);
        if (st.copy && st.text.active()) c.clipboard().setText(st.text.text(rows.text));
    }
    st.copy = false;

    ListState* sp = &st;
    Window* wp = &w;
    Context* cp = &c;
    Entry* ep = &e;
    bool selectable = bool(rows.text);
    El list = scroll(Axis::Vertical)
                  .key(key)
                  .contentHeight(float(total - st.base))
                  .focusable()
                  .noFocusRing()
                  .onInput([sp, wp, cp, selectable](const Event& ev, const Rect& box) {
                      if (selectable && rowTextInput(*sp, *wp, *cp, ev, box)) return true;
                      auto* k = std::get_if<KeyDown>(&ev);
                      if (!k || k->mods != mods::None) return false;
                      double page = std::max(1.0, double(sp->view));
                      switch (k->code()) {
                          case keys::PageDown:
                              sp->pending = sp->offset + page;
                              return true;
                          case keys::PageUp:
                              sp->pending = sp->offset - page;
                              return true;
                          case keys::Home:
                              sp->pending = 0.0;
                              return true;
                          case keys::End:
                              sp->pending = sp->total;
                              return true;
                          default:
                              return false;
                      }
                  });
    st.built = false;
    if (n == 0 || !rows.build) return list;
    std::size_t first = rowAt(offset - rows.overscan);
    std::size_t last = rowAt(offset + viewH + rows.overscan);

    bool unmeasured = false;
    st.shown.clear();
    const Color selectionColor = c.theme().selection;
    auto place = [&](std::size_t i, double y) {
        El r = rows.build(i);
        if (!r) return;
        if (selectable) {
            // Selected text is drawn by a box around the row, under it.
            Node* inner = r.node();
            if (sizing != Sizing::Measured) r.height(heightOf(i));
            r = painter([sp, wp, ep, inner, i, selectionColor](Painter& p, const PaintArgs&) {
                    paintRowSelection(*sp, *wp, ep->rect, inner, i, selectionColor, p);
                }).child(r);
            st.shown.emplace_back(i, keyOf(i));
        }
        r.key(keyOf(i)).absolute().top(float(y - st.base)).left(0).right(0);
        if (sizing == Sizing::Measured) {
            // A row whose height differs from the one it was placed with is
            // placed again before the frame is drawn.
            r.rebuildOnResize();
            unmeasured = unmeasured || !st.measured[i];
        } else {
            r.height(heightOf(i));
        }
        list.child(r);
    };

    // The header of the section at the top, pinned there until the next
    // header pushes it up.
    std::ptrdiff_t pinned = -1;
    if (rows.isHeader) {
        for (std::size_t i = first + 1; i-- > 0;) {
            if (rows.isHeader(i)) {
                pinned = std::ptrdiff_t(i);
                break;
            }
        }
    }
    for (std::size_t i = first; i <= last; ++i)
        if (std::ptrdiff_t(i) != pinned) place(i, top(i));
    if (pinned >= 0) {
        std::size_t h = std::size_t(pinned);
        double y = std::max(top(h), offset);
        for (std::size_t i = h + 1; i <= last; ++i) {
            if (rows.isHeader(i)) {
                y = std::min(y, top(i) - heightOf(h));
                break;
            }
        }
        place(h, y);
    }
    st.first = first;
    st.last = last;
    st.pinned = pinned;
    st.built = true;
    // Rows shown at their estimated height are measured in the next build.
    if (unmeasured) c.rebuild();
    return list;
}

ListPosition listPosition(Context& c, Key list) {
    const ListState& st = c.state<ListState>(stateKey(list));
    return {st.pending.value_or(st.offset), st.total, st.view};
}

void scrollList(Context& c, Key list, double offset) {
    c.state<ListState>(stateKey(list)).pending = offset;
    c.rebuild();
}

}  // namespace tolva::platform::ui
