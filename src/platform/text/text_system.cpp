/*
 * Turns a text into a laid-out result, with or without the shared cache. Shaping walks the text
 * once, gathering characters of one weight, slant and direction into a segment, which is handed to
 * the virtual shapeSegment when something changes. Tabs, controls and inline objects become blank
 * glyphs between segments. A single pen position runs through all of it, so glyphs must be added
 * in text order. The long line is then cut or wrapped, and only after that put into visual order.
 */
#include "platform/text/text_system.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "platform/text/bidi.h"
#include "platform/text/chars.h"
#include "platform/text/fit.h"
#include "platform/text/shape_cache.h"

namespace tolva::platform::text {
namespace {

constexpr int kDefaultTabSize = 8;
// Longer texts are shaped up to this many bytes: byte offsets stay far inside 32 bits
// and one call cannot ask for unbounded memory.
constexpr size_t kMaxShapedBytes = size_t{1} << 20;

// Steps back to the start of a character so that none is split. If a three-byte character begins
// on the last allowed byte, the cut lands just before it.
std::string_view shapedPart(std::string_view text) {
    if (text.size() <= kMaxShapedBytes) return text;
    size_t cut = kMaxShapedBytes;
    while (cut > 0 && !utf8::isRuneStart(static_cast<unsigned char>(text[cut])))
        --cut;
    return text.substr(0, cut);
}
constexpr std::string_view kEllipsis = "\u2026";

struct SpanStyle {
    int weight;
    bool italic;
    const Span* span;  // null past the last span
};

// An index past the last span gives the base style and a null span. A span can add italics but
// cannot remove those of the base style.
SpanStyle styleOf(const TextStyle& base, const std::vector<Span>& spans, size_t index) {
    if (index >= spans.size()) return {effectiveWeight(base), base.italic, nullptr};
    const Span& s = spans[index];
    return {s.weight > 0 ? std::clamp(s.weight, 1, 1000) : effectiveWeight(base),
            base.italic || s.italic, &s};
}

// Adds letter spacing after each cluster and places the glyphs from the pen position.
void place(std::vector<Glyph>& glyphs, size_t from, float& pen, float spacing) {
    if (spacing == 0) {
        for (size_t i = from; i < glyphs.size(); ++i) {
            glyphs[i].x = pen;
            pen += glyphs[i].advance;
        }
        return;
    }
    for (size_t i = from; i < glyphs.size(); ++i) {
        // Glyphs of one cluster stay together, and the spacing goes on the last of them. With
        // spacing 2, advances 5 and 0 in one cluster put the glyphs at 0 and 5 and leave the pen
        // at 7.
        bool clusterEnds = i + 1 == glyphs.size() || glyphs[i + 1].cluster != glyphs[i].cluster;
        if (clusterEnds) glyphs[i].advance += spacing;
        glyphs[i].x = pen;
        pen += glyphs[i].advance;
    }
}

}  // namespace

TextSystem::TextSystem() : cache_(std::make_unique<detail::ShapeCache>()) {}

// Defined here because destroying the cache needs its complete type, which the header only
// declares.
TextSystem::~TextSystem() = default;

size_t TextSystem::cachedLayouts() const {
    return cache_->size();
}

LayoutRef TextSystem::shape(std::string_view text, const TextStyle& style, std::string_view spans,
                            const Fit& fit) {
    // Cut before the key is made, so that the key and the shaped text agree; texts that differ
    // only past the limit share an entry.
    text = shapedPart(text);
    detail::ShapeKey key{text, &style, spans, fit};
    // Read once, before shaping. If fonts change meanwhile, the layout is filed under the older
    // generation and not passed off as a result of the new one.
    uint64_t generation = fontGeneration();
    if (LayoutRef hit = cache_->find(key, generation)) return hit;
    LayoutRef layout = shapeWithoutCache(text, style, spans, fit);
    cache_->insert(key, generation, layout);
    return layout;
}

LayoutRef TextSystem::shapeUncached(std::string_view text, const TextStyle& style,
                                    std::string_view spans, const Fit& fit) {
    return shapeWithoutCache(shapedPart(text), style, spans, fit);
}

LayoutRef TextSystem::shapeWithoutCache(std::string_view text, const TextStyle& style,
                                        std::string_view encodedSpans, const Fit& fit) {
    std::vector<Span> spans = decodeSpans(encodedSpans);
    Metrics m = metrics(style);
    detail::LineShape line;
    line.glyphs.reserve(text.size());
    line.ascent = m.ascent;
    line.descent = m.descent;
    float pen = 0;
    // Negative means not measured yet. The first tab measures a space in its own weight and slant,
    // and later tabs reuse that width.
    float spaceAdvance = -1;
    std::vector<int32_t> charStarts;
    bool ascii = utf8::isAscii(text);
    // Levels per character; empty for text that runs left to right throughout.
    std::vector<uint8_t> levels;
    if (!ascii) levels = detail::bidiLevels(text);

    size_t spanIndex = 0;
    int32_t charIndex = 0;
    int size = static_cast<int>(text.size());
    int segStart = -1;
    SpanStyle segStyle{};
    uint8_t segLevel = 0;

    // Closes the open segment at `end` and does nothing when none is open. It has to run before a
    // blank is added, since both append glyphs and move the pen.
    auto flush = [&](int end) {
        if (segStart < 0) return;
        size_t first = line.glyphs.size();
        shapeSegment(text, segStart, end, style, segStyle.weight, segStyle.italic,
                     segLevel % 2 != 0, line.glyphs);
        for (size_t i = first; i < line.glyphs.size(); ++i) {
            Glyph& g = line.glyphs[i];
            // Keeps each cluster inside its segment, so that looking up its character later cannot
            // land in a neighbouring one.
            g.cluster = std::clamp(g.cluster, segStart, end - 1);
            if (ascii) g.charIndex = g.cluster;
        }
        place(line.glyphs, first, pen, style.letterSpacing);
        segStart = -1;
    };
    // Passes a spacing of 0, so a blank is exactly as wide as asked, without letter spacing.
    auto addBlank = [&](int at, float advance) {
        Glyph g;
        g.cluster = at;
        g.charIndex = charIndex;
        g.advance = advance;
        line.glyphs.push_back(g);
        place(line.glyphs, line.glyphs.size() - 1, pen, 0);
    };

    SpanStyle current = styleOf(style, spans, 0);
    bool plainAscii = ascii && spans.empty();
    for (int p = 0; p < size;) {
        // Taken only once a segment is open, so the first character still goes through the general
        // path below, which opens it. In ASCII the byte offset is also the character index.
        if (plainAscii && segStart >= 0) {
            // Printable ASCII in one style continues the segment: go to the next control.
            while (p < size &&
                   !detail::isControl(static_cast<unsigned char>(text[static_cast<size_t>(p)])))
                ++p;
            charIndex = p;
            if (p == size) break;
        }
        if (spanIndex < spans.size() && charIndex >= spans[spanIndex].end) {
            // Loops because several spans may end at or before this character, as empty ones do.
            while (spanIndex < spans.size() && charIndex >= spans[spanIndex].end)
                ++spanIndex;
            current = styleOf(style, spans, spanIndex);
        }
        auto d = ascii ? utf8::Decoded{static_cast<char32_t>(text[static_cast<size_t>(p)]), 1}
                       : utf8::decode(text.substr(static_cast<size_t>(p)));
        if (!ascii) charStarts.push_back(p);
        bool object = current.span && current.span->objectWidth > 0;
        // Objects are tested first: a tab or control inside an object span takes the object's
        // width.
        if (object || d.rune == '\t' || detail::isControl(d.rune)) {
            flush(p);
            if (object) {
                addBlank(p, current.span->objectWidth);
                line.ascent = std::max(line.ascent, current.span->objectAscent);
                line.descent = std::max(line.descent, current.span->objectDescent);
            } else if (d.rune == '\t') {
                if (spaceAdvance < 0) {
                    std::vector<Glyph> space;
                    shapeSegment(" ", 0, 1, style, current.weight, current.italic, false, space);
                    spaceAdvance = space.empty() ? 0 : space[0].advance + style.letterSpacing;
                }
                int tabSize = style.tabSize > 0 ? style.tabSize : kDefaultTabSize;
                float stop = style.tabStop > 0 ? style.tabStop : spaceAdvance * tabSize;
                // Goes to the next stop strictly after the pen: with stops every 40, a pen at 53
                // moves to 80. The small addition absorbs rounding, so a pen at 39.999 counts as
                // standing on 40 and also moves to 80.
                float next = stop > 0 ? (std::floor(pen / stop + 1e-4f) + 1) * stop : pen;
                addBlank(p, next - pen);
            } else {
                // Other controls, "\n" included, keep a glyph of no width, so the character still
                // has its cluster and index in the line.
                addBlank(p, 0);
            }
        } else {
            auto at = static_cast<size_t>(charIndex);
            uint8_t level = at < levels.size() ? levels[at] : 0;
            // Compares the resolved weight and slant, not the span, so a span boundary that
            // changes neither does not split the segment.
            if (segStart < 0 || current.weight != segStyle.weight ||
                current.italic != segStyle.italic || level != segLevel) {
                flush(p);
                segStart = p;
                segStyle = current;
                segLevel = level;
            }
        }
        p += d.size;
        ++charIndex;
    }
    flush(size);
    line.width = pen;
    line.height = m.lineHeight + std::max(0.f, line.ascent - m.ascent) +
                  std::max(0.f, line.descent - m.descent);
    if (!ascii) {
        for (Glyph& g : line.glyphs) {
            // Finds the last character starting at or before the cluster. For "aéb" the starts are
            // 0, 1 and 3, so cluster 3 has three starts up to it and gets index 2.
            g.charIndex = static_cast<int32_t>(
                              std::upper_bound(charStarts.begin(), charStarts.end(), g.cluster) -
                              charStarts.begin()) -
                          1;
        }
    }

    std::vector<Glyph> ellipsis;
    if (fit.width > 0) {
        SpanStyle base = styleOf(style, {}, 0);
        shapeSegment(kEllipsis, 0, static_cast<int>(kEllipsis.size()), style, base.weight,
                     base.italic, false, ellipsis);
        // The ellipsis is placed from a pen of its own, starting at 0, so the width of the line is
        // not affected.
        float unused = 0;
        place(ellipsis, 0, unused, style.letterSpacing);
    }
    std::vector<Line> lines = detail::fitLines(text, std::move(line), ellipsis, fit);
    // Reordering waits until the lines are final, because cutting and wrapping work on glyphs in
    // reading order.
    if (!levels.empty()) {
        for (Line& l : lines)
            detail::orderVisually(l, levels);
    }
    return std::make_shared<const Layout>(std::string(text), std::move(lines));
}

}  // namespace tolva::platform::text
