/*
 * Rasterises a parsed icon into 8-bit RGBA with straight alpha. The points of a shape are first
 * moved into pixel space; then its fill, and after it its stroke, go through the same scanline
 * coverage step. A stroke is turned into overlapping polygons beforehand and filled as one. Shapes
 * blend in order into a premultiplied float buffer, which is divided by its alpha only at the end.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/svg.h"

namespace tolva::platform::gfx {
namespace {

constexpr int kMaxRenderSide = 1024;
constexpr int kSubRows = 4;
constexpr int kJoinSteps = 12;

using Polygon = std::vector<SvgPoint>;

// Shoelace sum; the sign tells the winding. For an empty polygon j wraps, but the loop does not
// run and the result is 0.
float signedArea(const Polygon& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        a += p[j].x * p[i].y - p[i].x * p[j].y;
    }
    return a / 2;
}

// Same orientation for every piece of a stroke, so that a nonzero fill joins them.
void addOriented(std::vector<Polygon>& out, Polygon p) {
    if (p.size() < 3) return;
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    out.push_back(std::move(p));
}

// A twelve-sided polygon with a corner every 30 degrees, so between corners it falls slightly
// short of the radius.
void addDisc(std::vector<Polygon>& out, SvgPoint c, float r) {
    Polygon p;
    for (int i = 0; i < kJoinSteps; ++i) {
        float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kJoinSteps;
        p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    addOriented(out, std::move(p));
}

std::vector<Polygon> strokeOutline(const SvgShape& s, float scale) {
    std::vector<Polygon> out;
    float half = s.strokeWidth * scale / 2;
    for (size_t k = 0; k < s.contours.size(); ++k) {
        const auto& c = s.contours[k];
        bool closed = k < s.closed.size() && s.closed[k];
        size_t n = c.size();
        // For an empty open contour n - 1 wraps to a huge value; the n >= 2 test in the loop keeps
        // it from being used.
        size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments && n >= 2; ++i) {
            SvgPoint a = c[i], b = c[(i + 1) % n];
            float dx = b.x - a.x, dy = b.y - a.y;
            float len = std::hypot(dx, dy);
            if (len == 0) continue;
            // The segment's normal, half a stroke long. From (4,8) to (12,8) with half = 1 it is
            // (0,1), and the rectangle spans y 7 to 9.
            float nx = -dy / len * half, ny = dx / len * half;
            addOriented(out, {{a.x + nx, a.y + ny},
                              {b.x + nx, b.y + ny},
                              {b.x - nx, b.y - ny},
                              {a.x - nx, a.y - ny}});
        }
        for (size_t i = 0; i < n; ++i) {
            // Only an open contour has ends. With round caps a lone open point therefore draws a
            // dot.
            bool end = !closed && (i == 0 || i + 1 == n);
            if (end ? s.roundCaps : s.roundJoins) addDisc(out, c[i], half);
        }
    }
    return out;
}

// Coverage of a set of polygons per pixel: four sample rows per pixel row, each
// covered span counted exactly across the row.
std::vector<float> coverage(const std::vector<Polygon>& polys, bool evenOdd, int w, int h) {
    // In double, so that differences of far-apart float coordinates stay finite.
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    for (const Polygon& p : polys) {
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            SvgPoint a = p[j], b = p[i];
            // A level edge crosses no sample row and would divide by zero below. One infinite or
            // NaN coordinate makes the sum so too, which lets a single test cover all four.
            if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y)) continue;
            // Edges are stored with the smaller y first; dir remembers which way they ran, for the
            // winding count.
            if (a.y < b.y) {
                edges.push_back({a.x, a.y, b.x, b.y, 1});
            } else {
                edges.push_back({b.x, b.y, a.x, a.y, -1});
            }
        }
    }
    std::vector<float> cov(static_cast<size_t>(w) * h, 0);
    std::vector<std::pair<double, int>> xs;
    for (int y = 0; y < h; ++y) {
        for (int s = 0; s < kSubRows; ++s) {
            // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel row.
            double sy = y + (s + 0.5) / kSubRows;
            xs.clear();
            for (const Edge& e : edges) {
                // The lower end is left out, so a corner shared by two edges running on downwards
                // counts once and the winding stays right.
                if (sy < e.y0 || sy >= e.y1) continue;
                double t = (sy - e.y0) / (e.y1 - e.y0);
                xs.emplace_back(e.x0 + t * (e.x1 - e.x0), e.dir);
            }
            std::sort(xs.begin(), xs.end());
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].second;
                // Each crossing adds 1 or -1, so the low bit of wind is the parity of the
                // crossings.
                bool inside = evenOdd ? (wind & 1) != 0 : wind != 0;
                if (!inside) continue;
                // Finite and clamped to the row, so the pixel index is in range.
                float xa = static_cast<float>(std::clamp(xs[i].first, 0.0, static_cast<double>(w)));
                float xb =
                    static_cast<float>(std::clamp(xs[i + 1].first, 0.0, static_cast<double>(w)));
                for (int px = static_cast<int>(xa); px < w && static_cast<float>(px) < xb; ++px) {
                    // The part of this pixel the span covers: a span from 2.25 to 4.5 gives 0.75,
                    // 1 and 0.5 to pixels 2, 3 and 4.
                    float part = std::min(xb, px + 1.f) - std::max(xa, static_cast<float>(px));
                    if (part > 0) cov[static_cast<size_t>(y) * w + px] += part / kSubRows;
                }
            }
        }
    }
    return cov;
}

std::optional<Color> paintColor(const SvgPaint& paint, const std::string& cls,
                                const SvgColors& colors) {
    // None wins over a class colour, so a class cannot bring back a fill or stroke that was turned
    // off.
    if (paint.kind == SvgPaint::Kind::None) return std::nullopt;
    if (!cls.empty()) {
        for (const auto& [name, color] : colors.classFills) {
            if (name == cls) return color;
        }
    }
    return paint.kind == SvgPaint::Kind::Current ? colors.current : paint.color;
}

// Source-over on premultiplied colour. Coverage is capped at 1 because the summed parts can round
// above it.
void composite(std::vector<float>& dst, const std::vector<float>& cov, Color c, float opacity) {
    float alpha = static_cast<float>(c.a) / 255 * opacity;
    float rgb[3] = {c.r / 255.f, c.g / 255.f, c.b / 255.f};
    for (size_t i = 0; i < cov.size(); ++i) {
        float a = std::min(cov[i], 1.f) * alpha;
        if (a <= 0) continue;
        float* d = &dst[i * 4];
        for (int k = 0; k < 3; ++k)
            d[k] = rgb[k] * a + d[k] * (1 - a);
        d[3] = a + d[3] * (1 - a);
    }
}

}  // namespace

Image renderSvg(const SvgIcon& icon, int width, int height, const SvgColors& colors) {
    Image img;
    img.width = std::clamp(width, 1, kMaxRenderSide);
    img.height = std::clamp(height, 1, kMaxRenderSide);
    // The smaller ratio keeps the whole view box visible, and the offsets centre it: 16 by 16 in
    // 64 by 32 gives scale 2 and 16 empty pixels on either side.
    float scale = std::min(img.width / icon.viewWidth, img.height / icon.viewHeight);
    float ox = (img.width - icon.viewWidth * scale) / 2 - icon.viewX * scale;
    float oy = (img.height - icon.viewHeight * scale) / 2 - icon.viewY * scale;
    std::vector<float> buf(static_cast<size_t>(img.width) * img.height * 4, 0);
    for (const SvgShape& shape : icon.shapes) {
        SvgShape placed = shape;
        for (auto& contour : placed.contours) {
            for (SvgPoint& p : contour)
                p = {p.x * scale + ox, p.y * scale + oy};
        }
        if (auto c = paintColor(shape.fill, shape.className, colors)) {
            composite(buf, coverage(placed.contours, shape.evenOdd, img.width, img.height), *c,
                      shape.fillOpacity);
        }
        if (auto c = paintColor(shape.stroke, shape.className, colors);
            c && shape.strokeWidth > 0) {
            // Nonzero filling is needed here: under even-odd, the overlaps of segments and discs
            // would turn into holes.
            composite(buf, coverage(strokeOutline(placed, scale), false, img.width, img.height), *c,
                      shape.strokeOpacity);
        }
    }
    img.rgba.resize(buf.size());
    for (size_t i = 0; i < buf.size(); i += 4) {
        float a = buf[i + 3];
        for (int k = 0; k < 3; ++k) {
            // Undoes the premultiplication; an untouched pixel has alpha 0 and stays black instead
            // of dividing by zero.
            float v = a > 0 ? buf[i + k] / a : 0;
            img.rgba[i + k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
        }
        img.rgba[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255));
    }
    return img;
}

}  // namespace tolva::platform::gfx
