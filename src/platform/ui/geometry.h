/*
 * Float geometry for layout and hit testing, compared exactly, with no tolerance. A rectangle is
 * stored as origin plus size, so moving it leaves the size alone, and its far edges are computed
 * on demand.
 */
#pragma once

#include <algorithm>
#include <ostream>

namespace tolva::platform::ui {

// Device-independent pixels; rounding to device pixels happens at paint.
struct Point {
    float x = 0;
    float y = 0;

    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend bool operator==(Point, Point) = default;
};

struct Size {
    float w = 0;
    float h = 0;

    friend bool operator==(Size, Size) = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    float right() const { return x + w; }
    float bottom() const { return y + h; }
    Point origin() const { return {x, y}; }
    Size size() const { return {w, h}; }
    // One side of zero or less is enough, so a bare line counts as empty.
    bool empty() const { return w <= 0 || h <= 0; }
    // Half-open: the right and bottom edges belong to the neighbour.
    bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Rect translated(Point d) const { return {x + d.x, y + d.y, w, h}; }
    Rect intersect(const Rect& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Clamping keeps disjoint inputs from giving a negative size: {0, 0, 10, 10} with {20, 0,
        // 5, 5} has l = 20 and r = 10, giving {20, 0, 0, 5}, which is empty().
        return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// For test failure messages.
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
inline std::ostream& operator<<(std::ostream& os, Point p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

}  // namespace tolva::platform::ui
