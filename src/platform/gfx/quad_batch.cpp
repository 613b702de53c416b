#include "platform/gfx/quad_batch.h"

#include <algorithm>
#include <cmath>

namespace tolva::platform::gfx {
namespace {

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

class Builder {
public:
    Builder(int width, int height, text::GlyphAtlas& atlas, QuadFrame& out)
        : viewport_{0, 0, std::max(0, width), std::max(0, height)}, atlas_(atlas), out_(out) {
        clips_.push_back(viewport_);
    }

    void add(const ui::DisplayList& list, const ui::DrawOp& op) {
        std::visit([&](const auto& o) { draw(list, o); }, op);
    }

private:
    void draw(const ui::DisplayList&, const ui::DrawRect& r) {
        if (!r.color.set()) return;
        QuadVertex v = shape(r.rect, r.radii);
        copyColor(v.fill, r.color);
        emit(v, r.rect, 1, 0);
    }

    void draw(const ui::DisplayList&, const ui::DrawBorder& b) {
        QuadVertex v = shape(b.rect, b.radii);
        float widths[4] = {b.widths.top, b.widths.right, b.widths.bottom, b.widths.left};
        bool visible = false;
        for (int i = 0; i < 4; ++i) {
            v.widths[i] = std::max(0.f, widths[i]);
            copyColor(v.sides[i], b.colors[i]);
            visible = visible || (v.widths[i] > 0 && b.colors[i].set());
        }
        if (visible) emit(v, b.rect, 1, 0);
    }

    void draw(const ui::DisplayList&, const ui::DrawImage& im) {
        if (im.image == 0 || im.opacity <= 0) return;
        QuadVertex v = shape(im.rect, im.radii);
        v.kind = float(QuadKind::Image);
        v.fill[3] = static_cast<std::uint8_t>(std::lround(std::clamp(im.opacity, 0.f, 1.f) * 255));
        emit(v, im.rect, 1, im.image);
    }

    void draw(const ui::DisplayList& list, const ui::DrawText& t) {
        if (!t.layout || !t.color.set() || t.size <= 0) return;
        auto lines = t.layout->lines();
        if (lines.empty()) return;
        float scale = list.scale() > 0 ? list.scale() : 1;
        float firstBaseline = lines.front().baseline();
        for (const text::Line& line : lines) {
            float baseline = t.origin.y + (line.baseline() - firstBaseline) * scale;
            for (const text::Glyph& g : line.glyphs) {
                if (g.face == text::kNoFace) continue;
                auto pen = text::splitSubpixel(t.origin.x + (g.x + g.xOffset) * scale);
                auto place = atlas_.find({g.face, g.id, t.size / scale, scale, pen.step});
                if (!place || place->width <= 0 || place->height <= 0) continue;
                float x = float(pen.whole + place->left);
                float y = std::round(baseline - g.yOffset * scale) - float(place->top);
                glyph(x, y, *place, t.color);
            }
        }
    }

    void draw(const ui::DisplayList&, const ui::PushClip& c) {
        PixelRect parent = clips_.back();
        PixelRect r = covering(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        if (c.horizontalOnly) r = {r.x, parent.y, r.w, parent.h};
        clips_.push_back(intersect(parent, r));
    }

    void draw(const ui::DisplayList&, const ui::PopClip&) {
        if (clips_.size() > 1) clips_.pop_back();
    }

    void draw(const ui::DisplayList&, const ui::DrawShadow&) {}
    void draw(const ui::DisplayList&, const ui::DrawPath&) {}
    void draw(const ui::DisplayList&, const ui::PushLayer&) {}
    void draw(const ui::DisplayList&, const ui::PopLayer&) {}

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

    // A shape's quad reaches `pad` pixels past its rectangle so the edge's
    // antialiasing is not cut.
    void emit(QuadVertex v, const ui::Rect& r, float pad, std::uint64_t image) {
        if (r.empty()) return;
        float x0 = r.x - pad, y0 = r.y - pad, x1 = r.right() + pad, y1 = r.bottom() + pad;
        if (!visible(covering(x0, y0, x1 - x0, y1 - y0))) return;
        float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        float u0 = -pad / r.w, v0 = -pad / r.h, u1 = 1 + pad / r.w, v1 = 1 + pad / r.h;
        quad(v, x0, y0, x1, y1, cx, cy, u0, v0, u1, v1, image);
    }

    void glyph(float x, float y, const text::AtlasGlyph& g, ui::Color c) {
        float w = float(g.width), h = float(g.height);
        if (!visible(covering(x, y, w, h))) return;
        QuadVertex v;
        v.kind = float(QuadKind::Glyph);
        copyColor(v.fill, c);
        quad(v, x, y, x + w, y + h, 0, 0, float(g.x), float(g.y), float(g.x) + w, float(g.y) + h,
             0);
    }

    bool visible(PixelRect r) const {
        PixelRect hit = intersect(clips_.back(), r);
        return hit.w > 0 && hit.h > 0;
    }

    void quad(QuadVertex v, float x0, float y0, float x1, float y1, float cx, float cy, float u0,
              float v0, float u1, float v1, std::uint64_t image) {
        QuadBatch& batch = batchFor(image);
        auto corner = [&](float x, float y, float u, float vv) {
            v.x = x;
            v.y = y;
            v.localX = x - cx;
            v.localY = y - cy;
            v.u = u;
            v.v = vv;
            out_.vertices.push_back(v);
        };
        corner(x0, y0, u0, v0);
        corner(x1, y0, u1, v0);
        corner(x0, y1, u0, v1);
        corner(x1, y0, u1, v0);
        corner(x1, y1, u1, v1);
        corner(x0, y1, u0, v1);
        batch.count += 6;
    }

    QuadBatch& batchFor(std::uint64_t image) {
        PixelRect scissor = clips_.back();
        if (!out_.batches.empty()) {
            QuadBatch& last = out_.batches.back();
            bool imageFits = image == 0 || last.image == 0 || last.image == image;
            if (last.scissor == scissor && imageFits) {
                if (image != 0) last.image = image;
                return last;
            }
        }
        out_.batches.push_back({out_.vertices.size(), 0, image, scissor});
        return out_.batches.back();
    }

    PixelRect viewport_;
    text::GlyphAtlas& atlas_;
    QuadFrame& out_;
    std::vector<PixelRect> clips_;
};

}  // namespace

void buildQuads(const ui::DisplayList& list, int width, int height, text::GlyphAtlas& atlas,
                QuadFrame& out) {
    // A full atlas starts again empty, voiding the places already taken this
    // frame: build once more, then every glyph is placed in the new epoch.
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.vertices.clear();
        out.batches.clear();
        std::uint64_t epoch = atlas.epoch();
        Builder builder(width, height, atlas, out);
        for (const ui::DrawOp& op : list.ops())
            builder.add(list, op);
        if (atlas.epoch() == epoch) return;
    }
}

}  // namespace tolva::platform::gfx
