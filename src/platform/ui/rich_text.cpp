/*
 * Gathers styled text, inline code and boxes into one string with a list of items, then shapes it
 * into a paragraph element. add and addBox append; widths and build both turn the items into spans
 * through spanList, where one object character holds the place of each code box or element. build
 * keeps what the painter and the link handler need in a Shaped in the frame's arena. Items carry
 * byte offsets for marks and carets as well as character counts for spans, and the two must not be
 * mixed.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>
#include <memory>

#include "base/utf8.h"
#include "platform/text/text_system.h"
#include "platform/ui/window.h"

namespace tolva::platform::ui {
namespace {

// The object replacement character stands for a box in the text.
constexpr std::string_view kBoxChar = "\uFFFC";
// Room around inline code inside its background.
constexpr float kCodePad = 3;

struct CodeBox {
    text::LayoutRef layout;
    Rect rect;  // relative to the text's top left
    // Also measured from the text's top; neither it nor `rect` includes the alignment offset,
    // which the painter adds.
    float baseline = 0;
    Color color, background;
};

// What the paragraph's painter and input handler keep (in the frame's arena).
struct Shaped {
    text::LayoutRef layout;
    std::vector<ColorRun> runs;
    std::vector<TextMark> marks;
    std::vector<CodeBox> codes;
    Font font, code;
    float dx = 0;  // the lines' offset for the alignment
};

text::TextStyle styleOf(const Font& f, const Theme& theme) {
    text::TextStyle s;
    s.family.assign(f.family.empty() ? std::string_view(theme.fontFamily) : f.family);
    s.size = f.size > 0 ? f.size : theme.fontSize;
    s.weight = f.weight;
    s.italic = f.italic;
    return s;
}

// The family may still point at the caller's or the theme's string, which is why build copies it
// into the arena.
Font resolved(Font f, const Theme& theme) {
    if (f.family.empty()) f.family = theme.fontFamily;
    if (f.size <= 0) f.size = theme.fontSize;
    return f;
}

// Called twice per paragraph: with `under` for backgrounds beneath the glyphs, then without it for
// underlines and strikes above them. A mark with both is handled once in each pass.
void paintMarks(Painter& p, Point o, const Shaped& s, bool under) {
    const text::Layout& l = *s.layout;
    for (const TextMark& m : s.marks) {
        if (under ? !m.background.set() : !(m.underline || m.strike)) continue;
        for (const text::Rect& r :
             l.selectionRects(l.charOfByte(int(m.from)), l.charOfByte(int(m.to)))) {
            Rect box{o.x + r.x, o.y + r.y, r.width, r.height};
            if (under) {
                // One unit wider on each side and one shorter at top and bottom, so backgrounds on
                // neighbouring lines do not run together.
                p.fill({box.x - 1, box.y + 1, box.w + 2, box.h - 2}, m.background,
                       Radii{3, 3, 3, 3});
                continue;
            }
            // Looked up by the middle of the rectangle, because its edges may touch the next line.
            // A mark that wraps gets the right baseline for each of its rectangles.
            const text::Line& line = l.lines()[std::size_t(l.lineAt(r.y + r.height / 2))];
            // Grows with the font but is never thinner than 1: an ascent of 12 gives 1, an ascent
            // of 24 gives 2.
            float thick = std::max(1.f, line.ascent / 12);
            if (m.underline)
                p.fill({box.x, o.y + line.baseline() + thick * 1.5f, box.w, thick}, m.line);
            if (m.strike)
                p.fill({box.x, o.y + line.baseline() - line.ascent * 0.3f, box.w, thick}, m.line);
        }
    }
}

void paintShaped(Painter& p, const PaintArgs& a, const Shaped& s) {
    if (!s.layout || s.layout->lines().empty()) return;
    Point o{a.box.x + s.dx, a.box.y};
    paintMarks(p, o, s, true);
    for (const CodeBox& c : s.codes) {
        Rect r = c.rect.translated(o);
        if (c.background.set()) p.fill(r, c.background, Radii{3, 3, 3, 3});
        p.text({r.x + kCodePad, o.y + c.baseline}, c.layout, s.code, c.color);
    }
    // The text call takes a baseline, so the first line's is added to the top.
    p.text({o.x, o.y + s.layout->lines()[0].baseline()}, s.layout, s.font, s.runs);
    paintMarks(p, o, s, false);
}

}  // namespace

void RichText::add(std::string_view s, const SpanLook& look) {
    // Keeps empty items out of the list, so each item covers at least one byte.
    if (s.empty()) return;
    Item it;
    it.from = std::uint32_t(text_.size());
    it.look = look;
    // Code that is too long or holds a line break stays ordinary text, since a box is a single
    // object that cannot be broken across lines.
    bool box = look.code && s.size() <= kMaxCodeBox && s.find('\n') == std::string_view::npos;
    if (box) {
        // The code's own text is kept beside the object character that holds its place.
        it.kind = Item::Kind::code;
        code_.emplace_back(s);
        text_.append(kBoxChar);
        it.chars = 1;
    } else {
        text_.append(s);
        // Counted in code points, not bytes: "é" encoded as two bytes adds 1 here but 2 to the
        // byte range.
        it.chars = std::int32_t(utf8::count(s).runes);
    }
    it.to = std::uint32_t(text_.size());
    items_.push_back(std::move(it));
}

// The object character takes three bytes but counts as one character. The content is kept as a
// handle and is not placed until build knows where the character landed.
void RichText::addBox(El content, Size size) {
    Item it;
    it.kind = Item::Kind::box;
    it.from = std::uint32_t(text_.size());
    text_.append(kBoxChar);
    it.to = std::uint32_t(text_.size());
    it.chars = 1;
    it.content = content;
    it.size = size;
    items_.push_back(std::move(it));
}

std::vector<text::Span> RichText::spanList(text::TextSystem& ts, const text::TextStyle& codeStyle,
                                           std::vector<text::LayoutRef>& codes) const {
    std::vector<text::Span> spans;
    std::int32_t chars = 0;
    std::size_t nextCode = 0;
    for (const Item& it : items_) {
        // Spans end at running totals: items of 5, 1 and 3 characters end at 5, 6 and 9.
        chars += it.chars;
        text::Span span;
        span.end = chars;
        if (it.kind == Item::Kind::text) {
            span.weight = it.look.bold ? text::kBoldWeight : 0;
            span.italic = it.look.italic;
        } else if (it.kind == Item::Kind::box) {
            span.objectWidth = std::max(it.size.w, 0.01f);
            span.objectAscent = std::max(it.size.h, 0.f);
        } else {
            // `code_` holds strings for code items alone, in item order, so it has its own index.
            // `codes` is filled in the same order, and build relies on that.
            text::LayoutRef cl = ts.shape(code_[nextCode++], codeStyle);
            text::Metrics m = ts.metrics(codeStyle);
            // Code 40 wide takes 46 in the line. The padding and the extra unit above and below
            // must match the rectangle that build makes for it.
            span.objectWidth = cl->width() + 2 * kCodePad;
            span.objectAscent = m.ascent + 1;
            span.objectDescent = m.descent + 1;
            codes.push_back(cl);
        }
        spans.push_back(span);
    }
    return spans;
}

text::ContentWidths RichText::widths(Context& c, const Font& font, const Font& code) const {
    const Theme& theme = c.theme();
    text::TextSystem& ts = c.textSystem();
    std::vector<text::LayoutRef> codes;
    // spanList needs somewhere to put the code layouts, but here just the spans matter. The text
    // is then shaped without a fit, as no width has been chosen yet.
    const std::vector<text::Span> spans =
        spanList(ts, styleOf(resolved(code, theme), theme), codes);
    return text::contentWidths(
        *ts.shape(text_, styleOf(resolved(font, theme), theme), text::encodeSpans(spans)));
}

El RichText::build(Context& c, Key key, const Font& font, const Font& code, Color color,
                   TextAlign align, Fn<void(std::uint32_t)> onLink) const {
    const Theme& theme = c.theme();
    text::TextSystem& ts = c.textSystem();
    // This build has not been laid out yet, so the width is the one on record for the key. With
    // none, the fit gets 0; rebuildOnResize below asks for another build when the size changes.
    const float width = c.boundsOf(key).w;
    auto* s = c.arena().create<Shaped>();
    // The painter runs after the build: the families it names live in the arena.
    s->font = resolved(font, theme);
    s->font.family = c.arena().copy(s->font.family);
    s->code = resolved(code, theme);
    s->code.family = c.arena().copy(s->code.family);
    const text::TextStyle style = styleOf(s->font, theme);
    const text::TextStyle codeStyle = styleOf(s->code, theme);

    std::vector<text::LayoutRef> codeLayouts;
    const std::vector<text::Span> spans = spanList(ts, codeStyle, codeLayouts);
    bool links = false;
    for (const Item& it : items_) {
        const SpanLook& l = it.look;
        Color ink = l.color.set() ? l.color : color;
        // A run lasts until the next one starts, so neighbouring items of the same colour share
        // one.
        if (s->runs.empty() || s->runs.back().color != ink) s->runs.push_back({it.from, ink});
        // A background alone marks ordinary text but not code boxes, which paint their own.
        bool marked = l.underline || l.strike || l.link != 0 ||
                      (l.background.set() && it.kind == Item::Kind::text);
        if (marked)
            s->marks.push_back({it.from, it.to, l.background, ink, l.underline, l.strike, l.link});
        links = links || l.link != 0;
    }
    // With no items the loop adds nothing, and the painter still gets one run.
    if (s->runs.empty()) s->runs.push_back({0, color});
    text::Fit fit{width > 0 ? width : 0, 0};
    s->layout = ts.shape(text_, style, text::encodeSpans(spans), fit);
    const text::Layout& layout = *s->layout;
    // A width of 300 and a layout of 240 leave 60: dx is 30 when centred, 60 at the end and 0
    // otherwise. Text wider than the element gives 0, never a negative offset.
    float free = std::max(0.f, width - layout.width());
    s->dx = align == TextAlign::Center ? free / 2 : align == TextAlign::End ? free : 0;

    El e = painter([s](Painter& p, const PaintArgs& a) { paintShaped(p, a, *s); })
               .key(key)
               .fillWidth()
               .height(layout.height())
               .rebuildOnResize();
    // Selected with the pointer, inline code copies as its text and a box as
    // nothing.
    std::size_t objectCount = 0;
    // Counted beforehand because the arena array is made at its final size.
    for (const Item& it : items_)
        objectCount += it.kind != Item::Kind::text;
    ObjectText* objects = c.arena().array<ObjectText>(objectCount);
    std::size_t objectAt = 0, codeText = 0;
    for (const Item& it : items_) {
        if (it.kind == Item::Kind::text) continue;
        // Copied into the arena so that the view does not depend on this RichText staying alive.
        std::string_view stands =
            it.kind == Item::Kind::code ? c.arena().copy(code_[codeText++]) : std::string_view{};
        objects[objectAt++] = {it.from, stands};
    }
    e.paintedText({s->layout, {s->dx, 0}, {objects, objectCount}});

    std::size_t codeAt = 0;
    for (const Item& it : items_) {
        if (it.kind == Item::Kind::text || layout.lines().empty()) continue;
        // The caret before the object character gives the line it wrapped to and its x there.
        text::Caret caret = layout.caretAtByte(int(it.from));
        const text::Line& line = layout.lines()[std::size_t(caret.line)];
        if (it.kind == Item::Kind::box) {
            // The element stands on the baseline: with the baseline at 20 and a height of 16, its
            // top is 4. As a child it needs `dx` added here, unlike the code boxes.
            El content = it.content;
            e.child(content.absolute()
                        .left(s->dx + caret.x)
                        .top(line.baseline() - it.size.h)
                        .width(it.size.w)
                        .height(it.size.h));
            continue;
        }
        text::LayoutRef cl = codeLayouts[codeAt++];
        text::Metrics m = ts.metrics(codeStyle);
        CodeBox box;
        box.layout = cl;
        // With ascent 12 and descent 4 the box is 18 high and starts 13 above the baseline,
        // filling the room spanList reserved.
        box.rect = {caret.x, line.baseline() - m.ascent - 1, cl->width() + 2 * kCodePad,
                    m.ascent + m.descent + 2};
        box.baseline = line.baseline();
        box.color = it.look.color.set() ? it.look.color : color;
        box.background = it.look.background;
        s->codes.push_back(std::move(box));
    }

    if (links && onLink) {
        PointerInfo ptr = c.pointer(key);
        if (ptr.hovered && linkAt(layout, s->marks, {ptr.local.x - s->dx, ptr.local.y}))
            e.cursor(Cursor::Hand);
        // Captures the arena's Shaped by pointer, so it reads the same layout and marks as the
        // painter. A press that misses the links returns false and stays available to others.
        e.onInput([s, onLink](const Event& ev, const Rect& box) {
            const auto* down = std::get_if<PointerDown>(&ev);
            if (!down || down->button != buttons::Primary) return false;
            auto link =
                linkAt(*s->layout, s->marks, {down->pos.x - box.x - s->dx, down->pos.y - box.y});
            if (!link) return false;
            onLink(*link);
            return true;
        });
    }
    return e;
}

std::optional<std::uint32_t> linkAt(const text::Layout& l, const std::vector<TextMark>& marks,
                                    Point local) {
    // Rejects points above or below the text, as lineAt would otherwise still be asked for a line.
    // Both this range and the one for x include the start but not the end.
    if (local.y < 0 || local.y >= l.height() || l.lines().empty()) return std::nullopt;
    int line = l.lineAt(local.y);
    const text::Line& ln = l.lines()[std::size_t(line)];
    if (local.x < 0 || local.x >= ln.width) return std::nullopt;
    // The character under x: the one after the nearest boundary, or the one
    // before it when that boundary lies right of x.
    int byte = l.byteAt(local.x, line);
    // With boundaries at 10 and 20 and x at 17, the nearest is 20, so this steps back to the
    // character starting at 10. At the start of the line there is nothing to step back to.
    if (l.caretAtByte(byte).x > local.x && byte > ln.start)
        byte = l.byteOfChar(l.charOfByte(byte) - 1);
    // Mark ranges exclude their end, so the character right after a link does not count as part of
    // it.
    for (const TextMark& m : marks)
        if (m.link != 0 && std::uint32_t(byte) >= m.from && std::uint32_t(byte) < m.to)
            return m.link;
    return std::nullopt;
}

}  // namespace tolva::platform::ui
