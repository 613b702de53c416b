#include "platform/gfx/quad_batch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/gfx/triangulate.h"
#include "platform/ui/damage.h"

namespace tolva::platform::gfx {
namespace {

using ui::Point;

// The edge distance of a triangle edge inside a polygon: never antialiased.
constexpr float kInnerEdge = 1e4f;
// The gradient range of a piece that is open on that side.
constexpr float kOpenRange = 1e30f;
// Up to this many pixels of glyphs and fills are drawn by the general shader
// rather than in a draw call of their own.
constexpr std::size_t kJoinedArea = 16384;
// How far the corner of a thin spike may move when its triangle grows for
// antialiasing.
constexpr float kMaxCornerShift = 8;

void copyColor(std::uint8_t out[4], ui::Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

PixelRect intersect(PixelRect a, PixelRect b) {
    int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    int r = std::min(a.x + a.w, b.x + b.w), btm = std::min(a.y + a.h, b.y + b.h);
    return {l, t, std::max(0, r - l), std::max(0, btm - t)};
}

PixelRect unite(PixelRect a, PixelRect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    int r = std::max(a.x + a.w, b.x + b.w), btm = std::max(a.y + a.h, b.y + b.h);
    return {l, t, r - l, btm - t};
}

// Float pixel edges to whole pixels covering them, kept inside int range.
PixelRect covering(float x, float y, float w, float h) {
    auto edge = [](float v) {
        if (!std::isfinite(v)) return v > 0 ? 1 << 30 : -(1 << 30);
        return static_cast<int>(std::clamp(v, -1e9f, 1e9f));
    };
    int l = edge(std::floor(x)), t = edge(std::floor(y));
    int r = edge(std::ceil(x + w)), b = edge(std::ceil(y + h));
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

PixelRect covering(std::span<const Point> points) {
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (Point p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return covering(x0, y0, x1 - x0, y1 - y0);
}

float dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}
Point scaled(Point p, float f) {
    return {p.x * f, p.y * f};
}
bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A triangle grown by a pixel across its outer edges, so their antialiasing
// has room, with each corner's distances to the outer edges (positive inside).
struct GrownTriangle {
    Point corners[3];
    float distances[3][3];  // corner, edge
};

std::optional<GrownTriangle> grow(const Point (&p)[3], const bool (&outer)[3]) {
    float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (!std::isfinite(area) || std::abs(area) < 1e-4f) return std::nullopt;
    // Edge i runs from corner i to corner i + 1.
    Point inward[3];
    for (int i = 0; i < 3; ++i) {
        Point a = p[i], b = p[(i + 1) % 3];
        float len = std::hypot(b.x - a.x, b.y - a.y);
        if (len < 1e-6f) return std::nullopt;
        Point n{-(b.y - a.y) / len, (b.x - a.x) / len};
        Point toOther = p[(i + 2) % 3] - a;
        inward[i] = dot(n, toOther) < 0 ? scaled(n, -1) : n;
    }
    GrownTriangle g;
    for (int i = 0; i < 3; ++i) {
        int before = (i + 2) % 3;
        // The shift s with s · outward = offset for both edges at this corner.
        Point m1 = scaled(inward[before], -1), m2 = scaled(inward[i], -1);
        float o1 = outer[before] ? 1.f : 0.f, o2 = outer[i] ? 1.f : 0.f;
        float det = m1.x * m2.y - m1.y * m2.x;
        Point shift = std::abs(det) < 1e-6f
                          ? scaled(m1, std::max(o1, o2))
                          : Point{(o1 * m2.y - o2 * m1.y) / det, (m1.x * o2 - m2.x * o1) / det};
        float len = std::hypot(shift.x, shift.y);
        if (len > kMaxCornerShift) shift = scaled(shift, kMaxCornerShift / len);
        g.corners[i] = p[i] + shift;
    }
    for (int c = 0; c < 3; ++c)
        for (int e = 0; e < 3; ++e)
            g.distances[c][e] = outer[e] ? dot(g.corners[c] - p[e], inward[e]) : kInnerEdge;
    return g;
}

// The colour of a text's glyphs by the first byte of their cluster. Clusters
// mostly rise from glyph to glyph, so the run found last is tried first.
class RunCursor {
public:
    RunCursor(std::span<const ui::ColorRun> runs, ui::Color single)
        : runs_(runs), single_(single) {}

    ui::Color at(std::int32_t cluster) {
        if (runs_.empty()) return single_;
        auto byte = std::uint32_t(std::max(cluster, 0));
        if (!covers(current_, byte)) {
            auto next = std::upper_bound(
                runs_.begin(), runs_.end(), byte,
                [](std::uint32_t b, const ui::ColorRun& r) { return b < r.start; });
            current_ = next == runs_.begin() ? 0 : std::size_t(next - runs_.begin()) - 1;
        }
        return runs_[current_].color;
    }

private:
    bool covers(std::size_t i, std::uint32_t byte) const {
        bool afterStart = i == 0 || runs_[i].start <= byte;
        bool beforeNext = i + 1 == runs_.size() || byte < runs_[i + 1].start;
        return afterStart && beforeNext;
    }

    std::span<const ui::ColorRun> runs_;
    ui::Color single_;
    std::size_t current_ = 0;
};

class Builder {
public:
    Builder(const ui::DisplayList& list, int width, int height, text::GlyphAtlas& atlas,
            QuadFrame& out, std::span<const PixelRect> limits)
        : list_(list),
          viewport_{0, 0, std::max(0, width), std::max(0, height)},
          atlas_(atlas),
          out_(out),
          limits_(limits) {
        clips_.push_back({viewport_, 0, false, {}});
    }

    void add(const ui::DrawOp& op) {
        if (outsideLimits(op)) return;
        std::visit([&](const auto& o) { draw(o); }, op);
    }

    // Layers left open are composed as if they were closed.
    void finish() {
        while (!layers_.empty())
            draw(ui::PopLayer{});
    }

private:
    // Whether a drawing operation's ink misses every limit, so that leaving
    // it out changes no pixel drawn. Clips and layers always count: they
    // shape what follows.
    bool outsideLimits(const ui::DrawOp& op) const {
        if (limits_.empty()) return false;
        std::optional<ui::Rect> ink = ui::inkOf(list_, op);
        if (!ink) return false;
        return std::ranges::none_of(limits_, [&](const PixelRect& l) {
            return !ink->intersect({float(l.x), float(l.y), float(l.w), float(l.h)}).empty();
        });
    }

    struct ClipEntry {
        PixelRect scissor;
        int depth = 0;  // the layer it was pushed in
        bool rounded = false;
        RoundedClip shape;
    };
    enum class LayerMode { Composed, Flat, Hidden };
    struct LayerEntry {
        LayerMode mode = LayerMode::Flat;
        std::size_t begin = 0;  // its BeginLayer batch
        PixelRect ink;          // what was drawn into it
        float opacity = 1;
        ui::Rect mask;
        std::span<const ui::MaskStop> stops;
    };

    void draw(const ui::DrawRect& r) {
        if (!r.color.set()) return;
        QuadVertex v = shape(r.rect, r.radii);
        copyColor(v.fill, r.color);
        emit(v, r.rect, edgePad(r.rect), 0);
    }

    void draw(const ui::DrawBorder& b) {
        QuadVertex v = shape(b.rect, b.radii);
        float widths[4] = {b.widths.top, b.widths.right, b.widths.bottom, b.widths.left};
        bool visible = false;
        for (int i = 0; i < 4; ++i) {
            v.widths[i] = std::max(0.f, widths[i]);
            copyColor(v.sides[i], b.colors[i]);
            visible = visible || (v.widths[i] > 0 && b.colors[i].set());
        }
        if (visible) emit(v, b.rect, edgePad(b.rect), 0);
    }

    void draw(const ui::DrawShadow& s) {
        if (!s.color.set() || !std::isfinite(s.blur) || !std::isfinite(s.spread)) return;
        float spread = s.spread;
        ui::Rect box{s.rect.x + s.offset.x - spread, s.rect.y + s.offset.y - spread,
                     s.rect.w + 2 * spread, s.rect.h + 2 * spread};
        if (box.empty()) return;
        // Rounded corners grow and shrink with the spread; square ones stay square.
        auto grown = [&](float r) { return r > 0 ? std::max(0.f, r + spread) : 0.f; };
        QuadVertex v = shape(box, {grown(s.radii.topLeft), grown(s.radii.topRight),
                                   grown(s.radii.bottomRight), grown(s.radii.bottomLeft)});
        v.kind = float(QuadKind::Shadow);
        // The blur radius covers two standard deviations of the Gaussian.
        float sigma = std::clamp(s.blur, 0.f, 1000.f) / 2;
        v.widths[0] = sigma;
        copyColor(v.fill, s.color);
        emit(v, box, 3 * sigma + 1, 0);
    }

    void draw(const ui::DrawImage& im) {
        if (im.image == 0 || im.opacity <= 0) return;
        QuadVertex v = shape(im.rect, im.radii);
        v.kind = float(QuadKind::Image);
        v.fill[3] = static_cast<std::uint8_t>(std::lround(std::clamp(im.opacity, 0.f, 1.f) * 255));
        emit(v, im.rect, edgePad(im.rect), im.image);
    }

    void draw(const ui::DrawText& t) {
        auto runs = list_.runsOf(t);
        if (!t.layout || (runs.empty() && !t.color.set()) || t.size <= 0 || hidden_ > 0) return;
        auto lines = t.layout->lines();
        if (lines.empty()) return;
        float scale = list_.scale() > 0 ? list_.scale() : 1;
        float firstBaseline = lines.front().baseline();
        // A glyph's ink may stand out of its advance by about its size.
        float reach = t.size;
        RunCursor colors(runs, t.color);
        for (const text::Line& line : lines) {
            float baseline = t.origin.y + (line.baseline() - firstBaseline) * scale;
            std::span<const text::Glyph> glyphs = line.glyphs;
            // Glyphs stand left to right: skip those that end before the range.
            auto first =
                std::partition_point(glyphs.begin(), glyphs.end(), [&](const text::Glyph& g) {
                    return t.origin.x + (g.x + g.advance) * scale + reach < t.visible.from;
                });
            for (auto it = first; it != glyphs.end(); ++it) {
                const text::Glyph& g = *it;
                float penX = t.origin.x + (g.x + g.xOffset) * scale;
                if (penX - reach > t.visible.to) break;
                if (g.face == text::kNoFace) continue;
                ui::Color c = colors.at(g.cluster);
                if (!c.set()) continue;
                auto pen = text::splitSubpixel(penX);
                auto place = atlas_.find({g.face, g.id, t.size / scale, scale, pen.step});
                if (!place || place->width <= 0 || place->height <= 0) continue;
                float x = float(pen.whole + place->left);
                float y = std::round(baseline - g.yOffset * scale) - float(place->top);
                glyph(x, y, *place, c);
            }
        }
    }

    void draw(const ui::DrawPath& path) {
        auto points = list_.pointsOf(path);
        if (points.empty() || !path.color.set() || !std::isfinite(path.width)) return;
        if (!std::all_of(points.begin(), points.end(), finite)) return;
        if (path.width > 0) {
            for (std::size_t i = 0; i + 1 < points.size(); ++i)
                segment(points[i], points[i + 1], path.width, path.color);
            if (path.closed && points.size() > 2)
                segment(points.back(), points.front(), path.width, path.color);
            return;
        }
        const ui::GradientStop solid[1] = {{0, path.color}};
        std::size_t n = points.size();
        for (const TriangleIndexes& t : triangulate(points)) {
            const Point corners[3] = {points[t[0]], points[t[1]], points[t[2]]};
            // An edge between neighbours of the polygon is on its outline.
            bool outer[3];
            for (int e = 0; e < 3; ++e) {
                std::uint32_t a = t[e], b = t[(e + 1) % 3];
                outer[e] = (a + 1) % n == b || (b + 1) % n == a;
            }
            gradientTriangle(corners, outer, 0, solid);
        }
    }

    void draw(const ui::DrawTriangle& t) {
        if (!std::all_of(std::begin(t.points), std::end(t.points), finite)) return;
        std::vector<ui::GradientStop> stops;
        for (const ui::GradientStop& s : list_.stopsOf(t))
            if (std::isfinite(s.at)) stops.push_back(s);
        if (stops.empty()) return;
        std::stable_sort(stops.begin(), stops.end(),
                         [](const auto& a, const auto& b) { return a.at < b.at; });
        const bool outer[3] = {true, true, true};
        float angle = std::isfinite(t.angle) ? t.angle * std::numbers::pi_v<float> / 180 : 0;
        gradientTriangle(t.points, outer, angle, stops);
    }

    void draw(const ui::PushClip& c) {
        PixelRect parent = clips_.back().scissor;
        PixelRect r = covering(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        if (c.horizontalOnly) r = {r.x, parent.y, r.w, parent.h};
        ClipEntry entry{intersect(parent, r), depth(), false, {}};
        if (!c.horizontalOnly && c.radii.any()) {
            QuadVertex v = shape(c.rect, c.radii);
            entry.rounded = true;
            entry.shape = {c.rect.x,
                           c.rect.y,
                           c.rect.w,
                           c.rect.h,
                           {v.radii[0], v.radii[1], v.radii[2], v.radii[3]}};
        }
        clips_.push_back(entry);
        updateRoundedClips();
    }

    void draw(const ui::PopClip&) {
        if (clips_.size() > 1) clips_.pop_back();
        updateRoundedClips();
    }

    void draw(const ui::PushLayer& l) {
        LayerEntry entry;
        entry.opacity = std::isfinite(l.opacity) ? std::clamp(l.opacity, 0.f, 1.f) : 1;
        entry.mask = l.maskRect;
        entry.stops = list_.stopsOf(l);
        if (hidden_ > 0 || entry.opacity <= 0) {
            entry.mode = LayerMode::Hidden;
            ++hidden_;
        } else if ((entry.opacity >= 1 && entry.stops.empty()) || depth() >= kMaxLayerDepth) {
            entry.mode = LayerMode::Flat;
        } else {
            entry.mode = LayerMode::Composed;
            entry.begin = out_.batches.size();
            QuadBatch begin;
            begin.step = BatchStep::BeginLayer;
            begin.first = out_.indexes.size();
            begin.target = depth() + 1;
            out_.batches.push_back(begin);
            out_.layerDepth = std::max(out_.layerDepth, begin.target);
        }
        layers_.push_back(entry);
        if (entry.mode == LayerMode::Composed) {
            composed_.push_back(layers_.size() - 1);
            updateRoundedClips();
        }
    }

    void draw(const ui::PopLayer&) {
        if (layers_.empty()) return;
        LayerEntry entry = layers_.back();
        layers_.pop_back();
        if (entry.mode == LayerMode::Hidden) --hidden_;
        if (entry.mode != LayerMode::Composed) return;
        composed_.pop_back();
        updateRoundedClips();
        out_.batches[entry.begin].scissor = entry.ink;
        if (!entry.ink.empty()) compose(entry);
    }

    int depth() const { return int(composed_.size()); }

    static QuadVertex shape(const ui::Rect& r, const ui::Radii& radii) {
        QuadVertex v;
        v.halfW = std::max(0.f, r.w) / 2;
        v.halfH = std::max(0.f, r.h) / 2;
        // No radius larger than half the shorter side.
        float limit = std::min(v.halfW, v.halfH);
        float rs[4] = {radii.topLeft, radii.topRight, radii.bottomRight, radii.bottomLeft};
        for (int i = 0; i < 4; ++i)
            v.radii[i] = std::clamp(rs[i], 0.f, limit);
        return v;
    }

    // A box on whole pixels has no partly covered pixel outside it; any other
    // needs a pixel more for its edges' antialiasing.
    static float edgePad(const ui::Rect& r) {
        return whole(r.x) && whole(r.y) && whole(r.w) && whole(r.h) ? 0 : 1;
    }

    static bool whole(float v) { return v == std::floor(v); }

    // A shape's quad reaches `pad` pixels past its rectangle so the edge's
    // antialiasing (or blur) is not cut.
    void emit(const QuadVertex& v, const ui::Rect& r, float pad, std::uint64_t image) {
        if (r.empty()) return;
        float x0 = r.x - pad, y0 = r.y - pad, x1 = r.right() + pad, y1 = r.bottom() + pad;
        float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        float u0 = -pad / r.w, v0 = -pad / r.h, u1 = 1 + pad / r.w, v1 = 1 + pad / r.h;
        const Point corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        const Point locals[4] = {
            {x0 - cx, y0 - cy}, {x1 - cx, y0 - cy}, {x0 - cx, y1 - cy}, {x1 - cx, y1 - cy}};
        const Point uvs[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
        quad(v, corners, locals, uvs, image);
    }

    // A stroke from a to b with round caps: a capsule in the segment's frame.
    void segment(Point a, Point b, float width, ui::Color c) {
        float len = std::hypot(b.x - a.x, b.y - a.y);
        Point along = len > 1e-6f ? scaled(b - a, 1 / len) : Point{1, 0};
        Point across{-along.y, along.x};
        float half = width / 2, pad = 1;
        QuadVertex v;
        v.halfW = len / 2 + half;
        v.halfH = half;
        for (float& r : v.radii)
            r = half;
        copyColor(v.fill, c);
        Point centre = scaled(a + b, 0.5f);
        float ex = v.halfW + pad, ey = v.halfH + pad;
        Point corners[4], locals[4];
        const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            locals[i] = {signs[i][0] * ex, signs[i][1] * ey};
            corners[i] = centre + scaled(along, locals[i].x) + scaled(across, locals[i].y);
        }
        const Point uvs[4] = {};
        quad(v, corners, locals, uvs, 0);
    }

    // A triangle shaded by sorted stops along the direction `angle` (radians,
    // 0 up); with more than four stops it is drawn once per run of four.
    void gradientTriangle(const Point (&p)[3], const bool (&outer)[3], float angle,
                          std::span<const ui::GradientStop> stops) {
        if (hidden_ > 0) return;
        auto grown = grow(p, outer);
        if (!grown || !visible(covering(grown->corners))) return;
        Point dir{std::sin(angle), -std::cos(angle)};
        float lo = std::min({dot(p[0], dir), dot(p[1], dir), dot(p[2], dir)});
        float hi = std::max({dot(p[0], dir), dot(p[1], dir), dot(p[2], dir)});
        float span = hi - lo;
        for (std::size_t first = 0; first == 0 || first + 1 < stops.size(); first += 3) {
            QuadVertex v;
            v.kind = float(QuadKind::Gradient);
            for (std::size_t i = 0; i < 4; ++i) {
                const ui::GradientStop& s = stops[std::min(first + i, stops.size() - 1)];
                copyColor(v.sides[i], s.color);
                v.widths[i] = s.at;
            }
            v.halfW = first == 0 ? -kOpenRange : stops[first].at;
            v.halfH = first + 4 >= stops.size() ? kOpenRange : stops[first + 3].at;
            QuadBatch& batch =
                batchFor(0, BatchStep::Draw, Pipeline::General, covering(grown->corners));
            for (int c = 0; c < 3; ++c) {
                for (int e = 0; e < 3; ++e)
                    v.edges[e] = grown->distances[c][e];
                v.edges[3] = span > 1e-6f ? (dot(grown->corners[c], dir) - lo) / span : 0;
                out_.indexes.push_back(std::uint32_t(out_.vertices.size()));
                push(v, grown->corners[c], {}, {});
            }
            batch.count += 3;
            if (stops.size() <= 4) break;
        }
        noteInk(covering(grown->corners));
    }

    void glyph(float x, float y, const text::AtlasGlyph& g, ui::Color c) {
        float w = float(g.width), h = float(g.height);
        QuadVertex v;
        v.kind = float(g.color ? QuadKind::ColorGlyph : QuadKind::Glyph);
        copyColor(v.fill, c);
        float u0 = float(g.x), v0 = float(g.y), u1 = u0 + w, v1 = v0 + h;
        const Point corners[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
        const Point locals[4] = {};
        const Point uvs[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
        quad(v, corners, locals, uvs, 0);
    }

    // Composes a finished layer into its parent: strips between the mask's
    // stops, each with the mask's alpha at its edges, so the mask stays exact
    // for any number of stops.
    void compose(const LayerEntry& layer) {
        std::vector<ui::MaskStop> stops;
        for (const ui::MaskStop& s : layer.stops)
            if (std::isfinite(s.at) && std::isfinite(s.alpha))
                stops.push_back({s.at, std::clamp(s.alpha, 0.f, 1.f)});
        std::stable_sort(stops.begin(), stops.end(),
                         [](const auto& a, const auto& b) { return a.at < b.at; });
        auto xOf = [&](const ui::MaskStop& s) { return layer.mask.x + s.at * layer.mask.w; };
        auto alphaAt = [&](float x) {
            if (stops.empty()) return 1.f;
            if (x <= xOf(stops.front())) return stops.front().alpha;
            for (std::size_t i = 1; i < stops.size(); ++i) {
                float x0 = xOf(stops[i - 1]), x1 = xOf(stops[i]);
                if (x < x1) {
                    float t = x1 > x0 ? (x - x0) / (x1 - x0) : 1;
                    return stops[i - 1].alpha + (stops[i].alpha - stops[i - 1].alpha) * t;
                }
            }
            return stops.back().alpha;
        };
        const PixelRect& b = layer.ink;
        std::vector<float> xs{float(b.x)};
        for (const ui::MaskStop& s : stops)
            if (float x = xOf(s); x > xs.back() && x < float(b.x + b.w)) xs.push_back(x);
        xs.push_back(float(b.x + b.w));

        float y0 = float(b.y), y1 = float(b.y + b.h);
        QuadVertex v;
        v.kind = float(QuadKind::Layer);
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            float x0 = xs[i], x1 = xs[i + 1];
            float a0 = alphaAt(x0) * layer.opacity, a1 = alphaAt(x1) * layer.opacity;
            QuadBatch& batch = batchFor(0, BatchStep::Compose, Pipeline::Layer,
                                        covering(x0, y0, x1 - x0, y1 - y0));
            auto corner = [&](float x, float y, float alpha) {
                v.edges[3] = alpha;
                push(v, {x, y}, {}, {});
            };
            std::uint32_t base = std::uint32_t(out_.vertices.size());
            corner(x0, y0, a0);
            corner(x1, y0, a1);
            corner(x0, y1, a0);
            corner(x1, y1, a1);
            quadIndexes(base);
            batch.count += 6;
        }
        noteInk(b);
    }

    bool visible(PixelRect r) const {
        PixelRect hit = intersect(clips_.back().scissor, r);
        return hidden_ == 0 && hit.w > 0 && hit.h > 0;
    }

    void noteInk(PixelRect r) {
        if (composed_.empty()) return;
        PixelRect& ink = layers_[composed_.back()].ink;
        ink = unite(ink, intersect(clips_.back().scissor, r));
    }

    void push(QuadVertex v, Point pos, Point local, Point uv) {
        v.x = pos.x;
        v.y = pos.y;
        v.localX = local.x;
        v.localY = local.y;
        v.u = uv.x;
        v.v = uv.y;
        out_.vertices.push_back(v);
    }

    // Corners top left, top right, bottom left, bottom right (of the quad's
    // own frame).
    void quad(const QuadVertex& v, const Point (&corners)[4], const Point (&locals)[4],
              const Point (&uvs)[4], std::uint64_t image) {
        PixelRect bounds = covering(corners);
        if (!visible(bounds)) return;
        PixelRect seen = intersect(clips_.back().scissor, bounds);
        Pipeline pipeline = pipelineOf(v, corners, locals);
        QuadBatch& batch = batchFor(image, BatchStep::Draw, pipeline, bounds,
                                    std::size_t(seen.w) * std::size_t(seen.h),
                                    pipeline == Pipeline::Flat && v.fill[3] == 255);
        std::uint32_t base = std::uint32_t(out_.vertices.size());
        for (int i = 0; i < 4; ++i)
            push(v, corners[i], locals[i], uvs[i]);
        quadIndexes(base);
        batch.count += 6;
        noteInk(bounds);
    }

    static Pipeline pipelineOf(const QuadVertex& v, const Point (&corners)[4],
                               const Point (&locals)[4]) {
        auto zero = [](float f) { return f == 0; };
        switch (QuadKind(static_cast<int>(v.kind))) {
            case QuadKind::Glyph:
                return Pipeline::Glyph;
            case QuadKind::ColorGlyph:
                return Pipeline::ColorGlyph;
            case QuadKind::Shape: {
                if (!std::all_of(std::begin(v.widths), std::end(v.widths), zero))
                    return Pipeline::General;
                // Square corners, whole pixels and no room for antialiasing
                // around: every pixel of the quad is fully covered.
                auto onPixels = [](Point p) { return whole(p.x) && whole(p.y); };
                bool flat = std::all_of(std::begin(v.radii), std::end(v.radii), zero) &&
                            onPixels(corners[0]) && onPixels(corners[3]) &&
                            locals[0].x == -v.halfW && locals[0].y == -v.halfH;
                return flat ? Pipeline::Flat : Pipeline::Fill;
            }
            default:
                return Pipeline::General;
        }
    }

    // Two triangles over corners top left, top right, bottom left, bottom right.
    void quadIndexes(std::uint32_t base) {
        for (std::uint32_t i : {0u, 1u, 2u, 1u, 3u, 2u})
            out_.indexes.push_back(base + i);
    }

    // The rounded clips of the current layer, innermost last; the layer's own
    // composition is cut by the ones outside it.
    void updateRoundedClips() {
        active_.clear();
        for (const ClipEntry& c : clips_)
            if (c.rounded && c.depth == depth()) active_.push_back(c.shape);
        if (active_.size() > kMaxRoundedClips)
            active_.erase(active_.begin(), active_.end() - std::ptrdiff_t(kMaxRoundedClips));
    }

    bool sameClips(const QuadBatch& b) const {
        return b.clipCount == active_.size() &&
               std::equal(active_.begin(), active_.end(), out_.clips.begin() + b.clipStart);
    }

    // The cheapest pipeline that draws quads of both: fills draw flat boxes
    // exactly, the general one draws everything.
    static Pipeline common(Pipeline a, Pipeline b) {
        auto fill = [](Pipeline p) { return p == Pipeline::Fill || p == Pipeline::Flat; };
        if (a == b) return a;
        if (fill(a) && fill(b)) return Pipeline::Fill;
        return Pipeline::General;
    }

    // The pipeline that draws the last batch and a quad of `pipeline` covering
    // `area` pixels together, if drawing them in one call is cheaper than two:
    // at most so many pixels may be drawn by a costlier shader than their own.
    static std::optional<Pipeline> joined(const QuadBatch& last, Pipeline pipeline,
                                          std::size_t area) {
        if (last.pipeline == pipeline) return pipeline;
        Pipeline both = common(last.pipeline, pipeline);
        std::size_t overpaid = pipeline == both ? 0 : area;
        for (std::size_t p = 0; p < kPipelineCount; ++p)
            if (Pipeline(p) != both) overpaid += last.areas[p];
        if (overpaid <= kJoinedArea) return both;
        return std::nullopt;
    }

    // Whether a rounded clip of the batch cuts into the pixels of `b`: past
    // its straight edges or in the squares of its rounded corners. Elsewhere
    // its coverage is whole and its shader can be left out.
    bool cutByRoundedClips(PixelRect b) const {
        float x0 = float(b.x), y0 = float(b.y), x1 = float(b.x + b.w), y1 = float(b.y + b.h);
        auto meets = [&](float l, float t, float r, float btm) {
            return x0 < r && l < x1 && y0 < btm && t < y1;
        };
        for (const RoundedClip& c : active_) {
            float r = c.x + c.w, btm = c.y + c.h;
            if (x0 < c.x || y0 < c.y || x1 > r || y1 > btm) return true;
            if (meets(c.x, c.y, c.x + c.radii[0], c.y + c.radii[0]) ||
                meets(r - c.radii[1], c.y, r, c.y + c.radii[1]) ||
                meets(r - c.radii[2], btm - c.radii[2], r, btm) ||
                meets(c.x, btm - c.radii[3], c.x + c.radii[3], btm))
                return true;
        }
        return false;
    }

    // The batch a piece covering `bounds` joins; `opaqueFill` when it covers
    // them fully in an opaque colour.
    QuadBatch& batchFor(std::uint64_t image, BatchStep step, Pipeline pipeline, PixelRect bounds,
                        std::size_t area = 0, bool opaqueFill = false) {
        bool cut = cutByRoundedClips(bounds);
        return batchAt(image, step, pipeline, area, opaqueFill && !cut, cut);
    }

    // Pixels the clip shader would shade for nothing if a piece (`cut` or
    // not) joined the last batch: a few pieces in a clip's corners do not take
    // a long run of others with them.
    static std::size_t clipOverpaid(const QuadBatch& last, std::size_t area, bool cut) {
        if (!last.clipped && !cut) return 0;
        return last.uncutArea + (cut ? 0 : area);
    }

    QuadBatch& batchAt(std::uint64_t image, BatchStep step, Pipeline pipeline, std::size_t area,
                       bool opaque, bool cut) {
        PixelRect scissor = clips_.back().scissor;
        if (!out_.batches.empty()) {
            QuadBatch& last = out_.batches.back();
            bool imageFits = image == 0 || last.image == 0 || last.image == image;
            if (last.step == step && step != BatchStep::BeginLayer && last.target == depth() &&
                last.scissor == scissor && imageFits && sameClips(last) &&
                clipOverpaid(last, area, cut) <= kJoinedArea) {
                if (auto both = joined(last, pipeline, area)) {
                    if (image != 0) last.image = image;
                    last.pipeline = *both;
                    last.areas[std::size_t(pipeline)] += area;
                    last.opaque = last.opaque && opaque && *both == Pipeline::Flat;
                    last.clipped = last.clipped || cut;
                    if (!cut) last.uncutArea += area;
                    return last;
                }
            }
        }
        QuadBatch b;
        b.first = out_.indexes.size();
        b.image = image;
        b.scissor = scissor;
        b.step = step;
        b.pipeline = pipeline;
        b.areas[std::size_t(pipeline)] = area;
        b.opaque = opaque && pipeline == Pipeline::Flat;
        b.clipped = cut;
        b.uncutArea = cut ? 0 : area;
        b.target = depth();
        b.clipStart = std::uint32_t(out_.clips.size());
        b.clipCount = std::uint32_t(active_.size());
        out_.clips.insert(out_.clips.end(), active_.begin(), active_.end());
        out_.batches.push_back(b);
        return out_.batches.back();
    }

    const ui::DisplayList& list_;
    PixelRect viewport_;
    text::GlyphAtlas& atlas_;
    QuadFrame& out_;
    std::span<const PixelRect> limits_;
    std::vector<ClipEntry> clips_;
    std::vector<RoundedClip> active_;
    std::vector<LayerEntry> layers_;
    std::vector<std::size_t> composed_;  // indexes of composed layers in layers_
    int hidden_ = 0;                     // open layers drawn at opacity 0
};

}  // namespace

void buildQuads(const ui::DisplayList& list, int width, int height, text::GlyphAtlas& atlas,
                QuadFrame& out, std::span<const PixelRect> limits) {
    // A full atlas starts again empty, voiding the places already taken this
    // frame: build once more, then every glyph is placed in the new epoch.
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.vertices.clear();
        out.indexes.clear();
        out.batches.clear();
        out.clips.clear();
        out.layerDepth = 0;
        std::uint64_t epoch = atlas.epoch();
        Builder builder(list, width, height, atlas, out, limits);
        for (const ui::DrawOp& op : list.ops())
            builder.add(op);
        builder.finish();
        if (atlas.epoch() == epoch) return;
    }
}

}  // namespace tolva::platform::gfx
