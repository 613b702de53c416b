#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/measure.h"

namespace tolva::editor {

namespace text = platform::text;

namespace {

constexpr float kMaxFontSize = 1000;
constexpr float kDefaultFactor = 1.5F;
constexpr float kMaxFactor = 10;
constexpr float kMaxScale = 16;
constexpr int kMaxTabSize = 16;

// A host's number: the default when it is not above 0 (NaN included), else at
// most `most`.
float sane(float x, float fallback, float most) {
    if (!(x > 0)) return fallback;
    return std::min(x, most);
}

// Forgets every advance and shaped text: they belong to other fonts.
void dropMeasures(ViewState& v) {
    v.widths.drop();
    for (CharWidths& t : v.faceWidths)
        t.drop();
    v.shaped.clear();
}

// Ascent, descent and the base advances of the view's style, and the layouts
// made with the old ones dropped.
void measure(ViewState& v, text::TextSystem& sys) {
    const text::Metrics m = sys.metrics(v.style);
    v.ascent = m.ascent;
    v.descent = m.descent;
    v.widths.reset(v.style, sys);
    v.charWidth = v.widths.of('0');
    dropLayouts(v);
    v.stylesDirty = true;
    if (v.wrap) resetWraps(v);
}

// From the first text system on, the view answers geometry on its laid-out
// rows instead of fixed cells; the vertical model it had so far carries over.
// A layout someone installed on purpose stays.
void useLineView(ViewState& v) {
    if (!dynamic_cast<FixedLayout*>(v.layout.get())) return;
    auto lines = std::make_shared<LineView>(v);
    lines->lineHeights() = v.layout->lineHeights();
    v.layout = std::move(lines);
    resetWraps(v);
}

}  // namespace

void setTextSystem(ViewState& v, text::TextSystem* sys) {
    useLineView(v);
    if (v.sys == sys) return;
    v.sys = sys;
    dropMeasures(v);
    text::TextSystem& now = textSystemOf(v);
    v.shaped.sys = &now;
    v.textGen = now.fontGeneration();
    if (v.lineHeight > 0) measure(v, now);
}

void setStyle(ViewState& v, const text::TextStyle& font, int tabSize, float factor, float scale) {
    text::TextStyle f = font;
    if (f.family.empty()) f.family = "monospace";
    f.size = sane(font.size, text::kDefaultSize, kMaxFontSize);
    text::TextStyle style;
    style.family = f.family;
    style.size = f.size;
    style.weight = f.weight;
    style.italic = f.italic;
    style.features = f.features;
    factor = sane(factor, kDefaultFactor, kMaxFactor);
    scale = sane(scale, 1, kMaxScale);
    // Rows on whole device pixels, at least one.
    const float lineHeight = std::max(1.0F, std::round(factor * f.size * scale)) / scale;
    tabSize = std::clamp(tabSize, 1, kMaxTabSize);

    text::TextSystem& sys = textSystemOf(v);
    v.shaped.sys = &sys;
    const uint64_t gen = sys.fontGeneration();
    const bool sameFonts = gen == v.textGen && v.widths.sys() == &sys;
    if (sameFonts && style == v.style && lineHeight == v.lineHeight && tabSize == v.tabSize &&
        scale == v.scale)
        return;
    if (!sameFonts) {
        v.textGen = gen;
        dropMeasures(v);
    }
    v.font = std::move(f);
    v.style = std::move(style);
    v.lineHeight = lineHeight;
    v.tabSize = tabSize;
    v.scale = scale;
    v.layout->lineHeights().setLineHeight(lineHeight);
    measure(v, sys);
}

void dropLayouts(ViewState& v) {
    for (StyleView& s : v.styleViews)
        dropLayouts(*s.view);
    dropLineCaches(v);
    v.measured.reset();
}

}  // namespace tolva::editor
