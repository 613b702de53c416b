#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text/layout.h"
#include "platform/ui/color.h"
#include "platform/ui/element.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {

// What paint produces and the GPU painter draws, in device pixels (layout
// sizes times the display scale, box edges rounded to whole pixels), in
// drawing order. Texts, font families, points and mask stops live in the
// list's pools and are reached through its accessors.

// A filled rounded rectangle.
struct DrawRect {
    Rect rect;
    Radii radii;
    Color color;
    friend bool operator==(const DrawRect&, const DrawRect&) = default;
};

// A border inside a rectangle's edges, each side with its own width and colour.
struct DrawBorder {
    Rect rect;
    Radii radii;
    Insets widths;
    Color colors[4];  // top, right, bottom, left
    friend bool operator==(const DrawBorder&, const DrawBorder&) = default;
};

// A drop shadow of a rounded rectangle (a glow when it has no offset): the
// box moved by `offset`, grown by `spread` and blurred by `blur` pixels.
struct DrawShadow {
    Rect rect;
    Radii radii;
    Point offset;
    float blur = 0;
    float spread = 0;
    Color color;
    friend bool operator==(const DrawShadow&, const DrawShadow&) = default;
};

// A colour for the glyphs of a shaped text from byte `start` on, up to the
// next run's start. A glyph takes the run of its cluster's first byte, so a
// ligature keeps one colour whatever changes inside it.
struct ColorRun {
    std::uint32_t start = 0;
    Color color;
    friend bool operator==(ColorRun, ColorRun) = default;
};

// A span of window x, for drawing only what lies in it.
struct XRange {
    float from = -std::numeric_limits<float>::infinity();
    float to = std::numeric_limits<float>::infinity();
    friend bool operator==(XRange, XRange) = default;
};

// A shaped text, its first line's baseline at `origin`. The layout is in
// layout pixels (the painter scales its glyphs by the list's scale). With
// colour runs (in the list's pool) the glyphs take their runs' colours and
// `color` is the first run's; before the first run's start the first run
// holds. Only glyphs whose ink may reach into `visible` (device pixels) are
// drawn.
struct DrawText {
    Point origin;
    text::LayoutRef layout;
    float size = 0;
    int weight = 0;
    bool italic = false;
    Color color;
    std::uint32_t textStart = 0, textLength = 0;
    std::uint32_t familyStart = 0, familyLength = 0;
    std::uint32_t runStart = 0, runCount = 0;
    XRange visible;
    friend bool operator==(const DrawText&, const DrawText&) = default;
};

struct DrawImage {
    Rect rect;
    Radii radii;
    std::uint64_t image = 0;
    float opacity = 1;
    friend bool operator==(const DrawImage&, const DrawImage&) = default;
};

// A polyline stroked with a width (round caps and joins), or a polygon
// filled (width 0).
struct DrawPath {
    std::uint32_t pointStart = 0, pointCount = 0;
    float width = 0;
    bool closed = false;
    Color color;
    friend bool operator==(const DrawPath&, const DrawPath&) = default;
};

// A colour of a gradient at `at` (0 … 1 along it).
struct GradientStop {
    float at = 0;
    Color color;
    friend bool operator==(GradientStop, GradientStop) = default;
};

// A filled triangle shaded by a linear gradient. `angle` is the gradient's
// direction in degrees (0 pointing up, 90 pointing right); it runs from the
// triangle's rearmost corner along that direction (0) to its foremost (1).
struct DrawTriangle {
    Point points[3];
    float angle = 0;
    std::uint32_t stopStart = 0, stopCount = 0;
    friend bool operator==(const DrawTriangle&, const DrawTriangle&) = default;
};

// Everything up to the matching PopClip is cut to the rounded rectangle (or,
// with `horizontalOnly`, only to its left and right edges).
struct PushClip {
    Rect rect;
    Radii radii;
    bool horizontalOnly = false;
    friend bool operator==(const PushClip&, const PushClip&) = default;
};
struct PopClip {
    friend bool operator==(PopClip, PopClip) = default;
};

// Everything up to the matching PopLayer is composed at `opacity`, faded by
// the horizontal alpha mask over `maskRect` when it has stops.
struct PushLayer {
    float opacity = 1;
    Rect maskRect;
    std::uint32_t stopStart = 0, stopCount = 0;
    friend bool operator==(const PushLayer&, const PushLayer&) = default;
};
struct PopLayer {
    friend bool operator==(PopLayer, PopLayer) = default;
};

using DrawOp = std::variant<DrawRect, DrawBorder, DrawShadow, DrawText, DrawImage, DrawPath,
                            PushClip, PopClip, PushLayer, PopLayer, DrawTriangle>;

class DisplayList {
public:
    void clear();

    void add(const DrawOp& op) { ops_.push_back(op); }
    // Runs are kept in ascending order of start: one that does not start
    // after the run before it is left out.
    DrawText& addText(std::string_view text, std::string_view family,
                      std::span<const ColorRun> runs = {});
    DrawPath& addPath(std::span<const Point> points);
    PushLayer& addLayer(float opacity, Rect maskRect, std::span<const MaskStop> stops);
    DrawTriangle& addTriangle(const Point (&points)[3], float angle,
                              std::span<const GradientStop> stops);

    std::span<const DrawOp> ops() const { return ops_; }
    std::string_view textOf(const DrawText& t) const;
    std::string_view familyOf(const DrawText& t) const;
    std::span<const ColorRun> runsOf(const DrawText& t) const;
    std::span<const Point> pointsOf(const DrawPath& p) const;
    std::span<const MaskStop> stopsOf(const PushLayer& l) const;
    std::span<const GradientStop> stopsOf(const DrawTriangle& t) const;
    float scale() const { return scale_; }
    void setScale(float s) { scale_ = s; }

    // Every text drawn, in order (for tests).
    std::vector<std::string_view> texts() const;

    // Same drawing: a window whose list did not change need not be drawn again.
    friend bool operator==(const DisplayList&, const DisplayList&) = default;

private:
    std::vector<DrawOp> ops_;
    std::string chars_;
    std::vector<Point> points_;
    std::vector<MaskStop> stops_;
    std::vector<GradientStop> gradientStops_;
    std::vector<ColorRun> runs_;
    float scale_ = 1;
};

// The drawing interface custom painters get: layout coordinates in, device
// pixels out, clipped to what the element may draw on.
class Painter {
public:
    Painter(DisplayList& list, float scale, Time now);
    // Begins a new paint into the (cleared) list: no clips or layers open,
    // drawing bounded by `window`. Keeps its storage.
    void restart(float scale, Time now, Rect window);

    void fill(Rect r, Color c, Radii radii = {});
    // A fill with a border inside its edges; a transparent fill draws an outline.
    void fillBorder(Rect r, float borderWidth, Radii radii, Color fill, Color border);
    void border(Rect r, Insets widths, const Color colors[4], Radii radii = {});
    void shadow(Rect r, Radii radii, const Shadow& s);
    // A shaped text in one colour, or in colour runs (see DrawText); with
    // `visible` (layout x, window coordinates) only the glyphs that may show
    // in it are drawn, so a long line costs what is on screen.
    void text(Point baseline, const text::LayoutRef& layout, const Font& font, Color c,
              XRange visible = {});
    void text(Point baseline, const text::LayoutRef& layout, const Font& font,
              std::span<const ColorRun> runs, XRange visible = {});
    void image(Rect r, std::uint64_t imageId, Radii radii = {}, float opacity = 1);
    void stroke(std::span<const Point> points, float width, Color c, bool closed = false);
    void fillPath(std::span<const Point> points, Color c);
    // A disc, and a ring of `width` inside the circle's edge.
    void disc(Point centre, float radius, Color c);
    void circle(Point centre, float radius, float width, Color c);
    // A triangle shaded by a linear gradient (see DrawTriangle).
    void triangle(const Point (&points)[3], float angle, std::span<const GradientStop> stops);
    void pushClip(Rect r, Radii radii = {}, bool horizontalOnly = false);
    void popClip();
    void pushLayer(float opacity, Rect maskRect = {}, std::span<const MaskStop> stops = {});
    void popLayer();

    // Where the clip and layer stacks stand, to unwind what a custom painter
    // left open.
    std::size_t clipDepth() const { return clips_.size(); }
    std::size_t layerDepth() const { return layers_; }
    void unwind(std::size_t clips, std::size_t layers);

    // The part of the window still visible inside the current clips.
    Rect visible() const { return clips_.empty() ? bounds_ : clips_.back(); }
    void setBounds(Rect window) { bounds_ = window; }
    Time now() const { return now_; }
    float scale() const { return scale_; }
    DisplayList& list() { return list_; }

private:
    Rect device(Rect r) const;
    Point device(Point p) const;
    Radii device(Radii r) const;

    DisplayList& list_;
    float scale_;
    Time now_;
    Rect bounds_;
    std::vector<Rect> clips_;
    std::size_t layers_ = 0;
    std::vector<Point> scratch_;
};

}  // namespace tolva::platform::ui
