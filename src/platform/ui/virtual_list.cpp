#include "platform/ui/virtual_list.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/building.h"

namespace tolva::platform::ui {

namespace detail {

struct ListView {
    static Entry& entry(Window& w, Key key) { return w.entries_[key.hash()]; }
    static Size windowSize(Window& w) { return w.size_; }
};

}  // namespace detail

El virtualList(Key key, const ListRows& rows) {
    Window& w = detail::Building::window();
    Arena& arena = detail::Building::arena();
    Entry& e = detail::ListView::entry(w, key);
    std::size_t n = rows.count;

    // Row tops, as a prefix sum unless every row has one height.
    float fixed = rows.rowHeight > 0 || !rows.height ? std::max(rows.rowHeight, 1.f) : 0;
    float* tops = nullptr;
    if (!fixed) {
        tops = arena.array<float>(n + 1);
        for (std::size_t i = 0; i < n; ++i)
            tops[i + 1] = tops[i] + std::max(0.f, rows.height(i));
    }
    auto top = [&](std::size_t i) { return fixed ? fixed * float(i) : tops[i]; };
    auto heightOf = [&](std::size_t i) { return top(i + 1) - top(i); };
    auto rowAt = [&](float y) -> std::size_t {
        if (n == 0 || y <= 0) return 0;
        if (fixed) return std::min(n - 1, std::size_t(y / fixed));
        std::size_t i = std::size_t(std::upper_bound(tops, tops + n + 1, y) - tops);
        return std::min(n - 1, i > 0 ? i - 1 : 0);
    };

    float total = top(n);
    float viewH = e.builtFrame ? e.viewport.h : detail::ListView::windowSize(w).h;
    float offset = e.scroll.y;
    if (rows.scrollTo >= 0 && std::size_t(rows.scrollTo) < n) {
        std::size_t r = std::size_t(rows.scrollTo);
        if (top(r) < offset)
            offset = top(r);
        else if (top(r + 1) > offset + viewH)
            offset = std::min(top(r + 1) - viewH, top(r));
    }
    offset = std::clamp(offset, 0.f, std::max(0.f, total - viewH));
    e.scroll.y = offset;

    El list = scroll(Axis::Vertical).key(key).contentHeight(total);
    if (n == 0 || !rows.build) return list;
    std::size_t first = rowAt(offset - rows.overscan);
    std::size_t last = rowAt(offset + viewH + rows.overscan);

    auto keyOf = [&](std::size_t i) {
        return rows.key ? rows.key(i) : Key(key.hash() * 0x9E3779B97F4A7C15ull + i);
    };
    auto place = [&](std::size_t i, float y) {
        El r = rows.build(i);
        if (!r) return;
        r.key(keyOf(i)).absolute().top(y).left(0).right(0).height(heightOf(i));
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
        float y = std::max(top(h), offset);
        for (std::size_t i = h + 1; i <= last; ++i) {
            if (rows.isHeader(i)) {
                y = std::min(y, top(i) - heightOf(h));
                break;
            }
        }
        place(h, y);
    }
    return list;
}

}  // namespace tolva::platform::ui
