/*
 * Records drawing as a flat list of operations and translates layout coordinates into device
 * pixels on the way in. Data of varying length goes into pools shared by the whole list, and an
 * operation keeps only offsets and counts, so it can be read only together with the list that
 * holds its data. The painter scales its arguments, drops many calls that could show nothing, and
 * tracks open clips and layers so that pushes and pops in the list stay matched.
 */
#include "platform/ui/display_list.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tolva::platform::ui {

// The pools must go together with the operations, whose offsets point into them. The scale is
// kept.
void DisplayList::clear() {
    ops_.clear();
    chars_.clear();
    points_.clear();
    stops_.clear();
    gradientStops_.clear();
    runs_.clear();
}

// Text and family share one character pool, back to back: "ab" with family "Sans" in an empty list
// gives text 0, length 2 and family 2, length 4. The returned reference points into ops_ and holds
// only until the next operation is added.
DrawText& DisplayList::addText(std::string_view text, std::string_view family,
                               std::span<const ColorRun> runs) {
    DrawText t;
    t.textStart = std::uint32_t(chars_.size());
    t.textLength = std::uint32_t(text.size());
    chars_.append(text);
    t.familyStart = std::uint32_t(chars_.size());
    t.familyLength = std::uint32_t(family.size());
    chars_.append(family);
    t.runStart = std::uint32_t(runs_.size());
    // The size test accepts this text's first run without comparing it with the last run of an
    // earlier text. After that only a later start gets in: starts 0, 4, 4, 2, 6 are kept as 0, 4,
    // 6.
    for (const ColorRun& r : runs)
        if (runs_.size() == t.runStart || r.start > runs_.back().start) runs_.push_back(r);
    t.runCount = std::uint32_t(runs_.size() - t.runStart);
    ops_.push_back(t);
    return std::get<DrawText>(ops_.back());
}

// The points must not be a span of this list's own pool, as pointsOf returns, because the
// insertion may move that storage.
DrawPath& DisplayList::addPath(std::span<const Point> points) {
    DrawPath p;
    p.pointStart = std::uint32_t(points_.size());
    p.pointCount = std::uint32_t(points.size());
    points_.insert(points_.end(), points.begin(), points.end());
    ops_.push_back(p);
    return std::get<DrawPath>(ops_.back());
}

PushLayer& DisplayList::addLayer(float opacity, Rect maskRect, std::span<const MaskStop> stops) {
    PushLayer l;
    l.opacity = opacity;
    l.maskRect = maskRect;
    l.stopStart = std::uint32_t(stops_.size());
    l.stopCount = std::uint32_t(stops.size());
    stops_.insert(stops_.end(), stops.begin(), stops.end());
    ops_.push_back(l);
    return std::get<PushLayer>(ops_.back());
}

// The three corners are stored in the operation itself, since their number is fixed; only the
// stops need a pool.
DrawTriangle& DisplayList::addTriangle(const Point (&points)[3], float angle,
                                       std::span<const GradientStop> stops) {
    DrawTriangle t;
    std::copy(std::begin(points), std::end(points), t.points);
    t.angle = angle;
    t.stopStart = std::uint32_t(gradientStops_.size());
    t.stopCount = std::uint32_t(stops.size());
    gradientStops_.insert(gradientStops_.end(), stops.begin(), stops.end());
    ops_.push_back(t);
    return std::get<DrawTriangle>(ops_.back());
}

namespace {

// The part of a pool an operation names, cut to the pool: an operation copied
// from another list names nothing beyond this one's end.
template <class T>
std::span<const T> slice(const std::vector<T>& pool, std::uint32_t start, std::uint32_t count) {
    // With a pool of 5, start 3 and count 4 give the last 2 entries, and start 9 gives an empty
    // span. Without the clamp, subspan would be undefined for such offsets.
    std::size_t from = std::min<std::size_t>(start, pool.size());
    return std::span<const T>(pool).subspan(from, std::min<std::size_t>(count, pool.size() - from));
}

}  // namespace

std::string_view DisplayList::textOf(const DrawText& t) const {
    // substr throws when its position is past the end but shortens an excessive length by itself,
    // so only the start is clamped.
    std::size_t from = std::min<std::size_t>(t.textStart, chars_.size());
    return std::string_view(chars_).substr(from, t.textLength);
}

std::string_view DisplayList::familyOf(const DrawText& t) const {
    std::size_t from = std::min<std::size_t>(t.familyStart, chars_.size());
    return std::string_view(chars_).substr(from, t.familyLength);
}

std::span<const ColorRun> DisplayList::runsOf(const DrawText& t) const {
    return slice(runs_, t.runStart, t.runCount);
}

std::span<const Point> DisplayList::pointsOf(const DrawPath& p) const {
    return slice(points_, p.pointStart, p.pointCount);
}

std::span<const MaskStop> DisplayList::stopsOf(const PushLayer& l) const {
    return slice(stops_, l.stopStart, l.stopCount);
}

std::span<const GradientStop> DisplayList::stopsOf(const DrawTriangle& t) const {
    return slice(gradientStops_, t.stopStart, t.stopCount);
}

// The views point into the character pool and hold only until the list changes.
std::vector<std::string_view> DisplayList::texts() const {
    std::vector<std::string_view> out;
    for (const auto& op : ops_)
        if (auto* t = std::get_if<DrawText>(&op)) out.push_back(textOf(*t));
    return out;
}

Painter::Painter(DisplayList& list, float scale, Time now)
    : list_(list), scale_(scale), now_(now) {}

// Only the painter's own state is reset; the list's operations and scale are left alone.
void Painter::restart(float scale, Time now, Rect window) {
    scale_ = scale;
    now_ = now;
    bounds_ = window;
    clips_.clear();
    layers_ = 0;
}

// Rounds the edges and derives the size from them, so boxes that touch in layout still touch on
// screen. At scale 1.5, boxes from 1 to 2 and from 2 to 3 become 2 to 3 and 3 to 5: widths of 1
// and 2, but no gap or overlap. A very thin box can round to no width.
Rect Painter::device(Rect r) const {
    float x0 = std::round(r.x * scale_), y0 = std::round(r.y * scale_);
    float x1 = std::round(r.right() * scale_), y1 = std::round(r.bottom() * scale_);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Unlike boxes, points keep their fractions, so paths and triangles are not snapped to whole
// pixels.
Point Painter::device(Point p) const {
    return {p.x * scale_, p.y * scale_};
}

Radii Painter::device(Radii r) const {
    return {r.topLeft * scale_, r.topRight * scale_, r.bottomRight * scale_, r.bottomLeft * scale_};
}

void Painter::fill(Rect r, Color c, Radii radii) {
    if (!c.set() || r.empty()) return;
    list_.add(DrawRect{device(r), device(radii), c});
}

void Painter::fillBorder(Rect r, float borderWidth, Radii radii, Color fillColor,
                         Color borderColor) {
    // The fill is recorded first so that the border is drawn over it.
    fill(r, fillColor, radii);
    if (borderWidth > 0 && borderColor.set()) {
        const Color colors[4] = {borderColor, borderColor, borderColor, borderColor};
        border(r, {borderWidth, borderWidth, borderWidth, borderWidth}, colors, radii);
    }
}

void Painter::border(Rect r, Insets w, const Color colors[4], Radii radii) {
    if (r.empty()) return;
    DrawBorder b;
    b.rect = device(r);
    b.radii = device(radii);
    b.widths = {w.top * scale_, w.right * scale_, w.bottom * scale_, w.left * scale_};
    for (int i = 0; i < 4; ++i)
        b.colors[i] = colors[i];
    list_.add(b);
}

void Painter::shadow(Rect r, Radii radii, const Shadow& s) {
    if (!s.color.set()) return;
    list_.add(DrawShadow{device(r), device(radii), device(s.offset), s.blur * scale_,
                         s.spread * scale_, s.color});
}

void Painter::text(Point baseline, const text::LayoutRef& layout, const Font& font, Color c,
                   XRange visible) {
    const ColorRun one[1] = {{0, c}};
    text(baseline, layout, font, one, visible);
}

void Painter::text(Point baseline, const text::LayoutRef& layout, const Font& font,
                   std::span<const ColorRun> runs, XRange visible) {
    // Written as a negated comparison so that a NaN bound is refused along with a reversed range.
    if (!layout || layout->text().empty() || runs.empty() || !(visible.from <= visible.to)) return;
    // One visible run is enough to keep the text; runs with an unset colour then stay in place,
    // because removing one would extend the colour before it over its glyphs.
    bool any =
        std::any_of(runs.begin(), runs.end(), [](const ColorRun& r) { return r.color.set(); });
    if (!any) return;
    // One colour needs no runs in the pool.
    bool single = runs.size() == 1;
    DrawText& t =
        list_.addText(layout->text(), font.family, single ? std::span<const ColorRun>() : runs);
    // Only the baseline's height is rounded to a whole pixel; the horizontal position keeps its
    // fraction.
    t.origin = {baseline.x * scale_, std::round(baseline.y * scale_)};
    t.layout = layout;
    t.size = font.size * scale_;
    t.weight = font.weight;
    t.italic = font.italic;
    t.color = runs.front().color;
    // The default infinite bounds stay infinite when scaled, so they still exclude nothing.
    t.visible = {visible.from * scale_, visible.to * scale_};
}

void Painter::image(Rect r, std::uint64_t imageId, Radii radii, float opacity) {
    if (r.empty()) return;
    list_.add(DrawImage{device(r), device(radii), imageId, opacity});
}

void Painter::stroke(std::span<const Point> points, float width, Color c, bool closed) {
    if (points.size() < 2 || !c.set()) return;
    // Points are converted in a buffer reused between calls, then copied into the list's pool.
    scratch_.clear();
    for (Point p : points)
        scratch_.push_back(device(p));
    DrawPath& p = list_.addPath(scratch_);
    p.width = width * scale_;
    p.closed = closed;
    p.color = c;
}

void Painter::fillPath(std::span<const Point> points, Color c) {
    if (points.size() < 3 || !c.set()) return;
    scratch_.clear();
    for (Point p : points)
        scratch_.push_back(device(p));
    // Width is left at its default of 0, which is what marks a path as a filled polygon rather
    // than a stroke.
    DrawPath& p = list_.addPath(scratch_);
    p.closed = true;
    p.color = c;
}

// Drawn as a square whose corner radii are half its side: centre (10, 10) with radius 3 gives a
// box at (7, 7), 6 wide and high.
void Painter::disc(Point centre, float radius, Color c) {
    if (radius <= 0) return;
    fill({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, c,
         {radius, radius, radius, radius});
}

void Painter::circle(Point centre, float radius, float width, Color c) {
    if (radius <= 0 || width <= 0 || !c.set()) return;
    const Color colors[4] = {c, c, c, c};
    border({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius},
           {width, width, width, width}, colors, {radius, radius, radius, radius});
}

void Painter::triangle(const Point (&points)[3], float angle, std::span<const GradientStop> stops) {
    // An empty list of stops counts as invisible too, so such a triangle is not recorded.
    bool visible = std::any_of(stops.begin(), stops.end(),
                               [](const GradientStop& s) { return s.color.set(); });
    if (!visible) return;
    const Point device3[3] = {device(points[0]), device(points[1]), device(points[2])};
    // The angle passes through unchanged, because scaling both axes equally keeps directions.
    list_.addTriangle(device3, angle, stops);
}

void Painter::pushClip(Rect r, Radii radii, bool horizontalOnly) {
    Rect v = visible();
    // A horizontal clip borrows its vertical extent from what is visible now, so the intersection
    // narrows only the sides. With 400 by 300 visible, a clip at x 50, y 20, 100 wide and 10 high
    // leaves x 50 to 150 at the full height. The list gets the clip as given, not the
    // intersection.
    Rect c = horizontalOnly ? Rect{r.x, v.y, r.w, v.h} : r;
    clips_.push_back(v.intersect(c));
    list_.add(PushClip{device(r), device(radii), horizontalOnly});
}

void Painter::popClip() {
    // A pop with nothing open is dropped, so the list never holds a PopClip without its PushClip
    // from this painter.
    if (clips_.empty()) return;
    clips_.pop_back();
    list_.add(PopClip{});
}

void Painter::pushLayer(float opacity, Rect maskRect, std::span<const MaskStop> stops) {
    list_.addLayer(opacity, device(maskRect), stops);
    ++layers_;
}

void Painter::popLayer() {
    if (layers_ == 0) return;
    --layers_;
    list_.add(PopLayer{});
}

// Takes depths read earlier from clipDepth and layerDepth, and closes only what was opened beyond
// them. Going through popClip and popLayer also records the closing operations in the list.
void Painter::unwind(std::size_t clips, std::size_t layers) {
    while (clips_.size() > clips)
        popClip();
    while (layers_ > layers)
        popLayer();
}

}  // namespace tolva::platform::ui
