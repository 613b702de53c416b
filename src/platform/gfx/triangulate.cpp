/*
 * Cuts a polygon into triangles by walking a shrinking list of corner indexes and clipping each
 * ear it finds. The sign of the area makes one set of tests serve both windings. Where clipping
 * cannot work, the corners still left are split as a fan.
 */
#include "platform/gfx/triangulate.h"

#include <cmath>

namespace tolva::platform::gfx {
namespace {

using ui::Point;

float cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float signedArea(std::span<const Point> p) {
    float area = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        area += p[j].x * p[i].y - p[i].x * p[j].y;
    return area / 2;
}

// Whether p lies inside or on triangle abc, wound like `sign`.
bool inside(Point p, Point a, Point b, Point c, float sign) {
    // Points on the border count as inside, so an ear is refused when another corner touches it.
    return cross(a, b, p) * sign >= 0 && cross(b, c, p) * sign >= 0 && cross(c, a, p) * sign >= 0;
}

void fan(std::span<const Point> p, std::vector<std::uint32_t> rest,
         std::vector<TriangleIndexes>& out) {
    for (std::size_t i = 1; i + 1 < rest.size(); ++i) {
        // Slivers with almost no area are left out.
        if (std::abs(cross(p[rest[0]], p[rest[i]], p[rest[i + 1]])) > 1e-6f)
            out.push_back({rest[0], rest[i], rest[i + 1]});
    }
}

}  // namespace

std::vector<TriangleIndexes> triangulate(std::span<const Point> polygon) {
    std::vector<TriangleIndexes> out;
    std::size_t n = polygon.size();
    if (n < 3) return out;
    std::vector<std::uint32_t> rest(n);
    for (std::size_t i = 0; i < n; ++i)
        rest[i] = std::uint32_t(i);
    float area = signedArea(polygon);
    // Long polygons skip clipping, whose cost grows steeply with the corner count; without a
    // finite, nonzero area there is no winding to go by.
    if (n > kEarClippingLimit || area == 0 || !std::isfinite(area)) {
        fan(polygon, std::move(rest), out);
        return out;
    }
    float sign = area > 0 ? 1.f : -1.f;
    std::size_t i = 0, sinceEar = 0;
    while (rest.size() > 3) {
        // More than a full round without a removal. Triangles already clipped stay in out.
        if (sinceEar > rest.size()) {
            // No ear left: the polygon crosses itself.
            fan(polygon, std::move(rest), out);
            return out;
        }
        std::size_t m = rest.size();
        std::uint32_t a = rest[(i + m - 1) % m], b = rest[i % m], c = rest[(i + 1) % m];
        float turn = cross(polygon[a], polygon[b], polygon[c]) * sign;
        bool ear = turn > 0;
        for (std::size_t k = 0; ear && k < m; ++k) {
            std::uint32_t q = rest[k];
            if (q == a || q == b || q == c) continue;
            ear = !inside(polygon[q], polygon[a], polygon[b], polygon[c], sign);
        }
        if (ear || turn == 0) {
            // A straight corner is dropped without a triangle.
            if (ear) out.push_back({a, b, c});
            rest.erase(rest.begin() + std::ptrdiff_t(i % m));
            sinceEar = 0;
            // Steps back to the corner before, whose angle the removal has changed.
            i = (i % m) == 0 ? 0 : (i % m) - 1;
            continue;
        }
        ++i;
        ++sinceEar;
    }
    if (std::abs(cross(polygon[rest[0]], polygon[rest[1]], polygon[rest[2]])) > 1e-6f)
        out.push_back({rest[0], rest[1], rest[2]});
    return out;
}

}  // namespace tolva::platform::gfx
