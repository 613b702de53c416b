/*
 * Turns Markdown into a tree of UI elements. The entry that takes text keeps the parsed document
 * in the context's state and parses again when the text differs; the other walks the top-level
 * blocks, offers each to the caller's hook and builds the rest itself. Containers recurse through
 * the block builders, while inline runs are gathered into rich text with the theme's fonts and
 * colours. One environment goes along the whole walk, with the link targets and the counter that
 * numbers keys, so the order of building decides which key a paragraph gets.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/markdown/view.h"
#include "platform/ui/rich_text.h"

namespace tolva::platform::markdown {
namespace {

using ui::El;

// What link clicks reach; lives in the frame's arena, so a click handled
// against the tree it was built in finds it.
struct LinkTargets {
    std::function<void(std::string_view)> follow;
    // Indexed like `Tree::links`; a span carries the index plus one.
    std::vector<std::string> targets;
};

// Refers to locals of render(), so it is good for one walk; a callback that runs later must not
// capture it.
struct Env {
    ui::Context& c;
    const Document& doc;
    const Options& o;
    const Theme& th;
    LinkTargets* links;
    ui::Key root;
    int* paragraphs;  // numbers the paragraphs' keys
};

// Numbers go by call order: an element that takes a key earlier in the document shifts the keys of
// those after it.
ui::Key nextKey(const Env& e) {
    return e.root / (*e.paragraphs)++;
}

float em(const Env& e, float n) {
    return n * e.th.fontSize;
}

// A size of 0 stands for the theme's text size.
ui::Font bodyFont(const Theme& th, float size = 0, int weight = 0) {
    return ui::Font{th.fontFamily, size > 0 ? size : th.fontSize, weight, false};
}

// Without a code size of its own, code is set at nine tenths of the text: 14.4 for a text size of
// 16.
ui::Font codeFont(const Theme& th) {
    return ui::Font{th.codeFamily, th.codeSize > 0 ? th.codeSize : th.fontSize * 0.9f, 0, false};
}

// Later cases overwrite the colour of earlier ones, so code inside a link has the link's colour on
// the code background.
ui::SpanLook lookOf(const Inline& in, const Env& e) {
    ui::SpanLook l;
    l.bold = in.bold;
    l.italic = in.italic;
    l.strike = in.strike;
    l.code = in.code;
    if (in.code) {
        l.background = e.th.codeBackground;
        l.color = e.th.codeText;
    }
    if (in.mark == Mark::mention || in.mark == Mark::issue) {
        l.bold = true;
        l.color = e.th.mention;
    }
    if (in.link >= 0) {
        // Shifted by one to keep 0 free for "no link"; the click handler in rich() ignores 0 and
        // takes the one off again.
        l.link = std::uint32_t(in.link) + 1;
        l.color = e.th.link;
    }
    return l;
}

void addImage(ui::RichText& rt, const Inline& in, const Env& e) {
    Image im;
    // Stays failed when the options have no image callback, which leads to the alt text below.
    im.state = Image::State::failed;
    if (e.o.image) im = e.o.image(in.src);
    // An image not ready yet, or one without an id or a positive size, is shown by its alt text as
    // well.
    if (im.state == Image::State::ready && im.id != 0 && im.size.w > 0 && im.size.h > 0) {
        ui::Size s = im.size;
        // Scales the height along: 1600 by 900 under a limit of 800 becomes 800 by 450. Smaller
        // images are not enlarged.
        if (s.w > e.th.imageMaxWidth) s = {e.th.imageMaxWidth, s.h * e.th.imageMaxWidth / s.w};
        rt.addBox(ui::image(im.id, s), s);
        return;
    }
    ui::SpanLook alt = lookOf(in, e);
    alt.italic = true;
    // An image inside a link has the link's colour by now and keeps it.
    if (!alt.color.set()) alt.color = e.th.muted;
    // An empty alt text would leave no trace of the image, so a small square stands in.
    rt.add(in.text.empty() ? std::string_view("\u25A1") : std::string_view(in.text), alt);
}

void addInlines(ui::RichText& rt, const std::vector<Inline>& ins, const Env& e) {
    for (const Inline& in : ins) {
        switch (in.kind) {
            case InlineKind::text:
                rt.add(in.text, lookOf(in, e));
                break;
            case InlineKind::softBreak:
                // A line end in the source that is no hard break joins the two lines with a space.
                rt.add(" ");
                break;
            case InlineKind::lineBreak:
                rt.add("\n");
                break;
            case InlineKind::image:
                addImage(rt, in, e);
                break;
            case InlineKind::footnoteRef: {
                ui::SpanLook l;
                // Link colour alone: no link id is set here, so the label has no target to follow.
                l.color = e.th.link;
                rt.add("[" + in.text + "]", l);
                break;
            }
        }
    }
}

El rich(const ui::RichText& rt, const Env& e, const ui::Font& font, ui::Color color,
        ui::TextAlign align = ui::TextAlign::Start) {
    // An empty paragraph takes no key, so the counter does not move for it.
    if (rt.empty()) return ui::box();
    LinkTargets* links = e.links;
    // Captures the arena pointer by value, not `e`, which is gone by the time of a click.
    return rt.build(e.c, nextKey(e), font, codeFont(e.th), color, align, [links](std::uint32_t id) {
        if (id > 0 && id <= links->targets.size() && links->follow)
            links->follow(links->targets[id - 1]);
    });
}

El rich(const std::vector<Inline>& ins, const Env& e, const ui::Font& font, ui::Color color) {
    ui::RichText rt;
    addInlines(rt, ins, e);
    return rich(rt, e, font, color);
}

// A code block's text in the code font, coloured by the highlighter.
El code(std::string_view text, std::string_view language, const Env& e) {
    // Done before highlighting, so that the highlighter's offsets count in the same trimmed text
    // that is cut below.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    ui::RichText rt;
    std::vector<CodeColor> colors;
    if (e.th.highlight && !language.empty()) colors = e.th.highlight(language, text);
    std::uint32_t at = 0;
    // Each entry colours from the end of the one before up to its own end. Ends of 3, 3 and 10
    // over 8 bytes give 0 to 3, nothing, then 3 to 8.
    for (const CodeColor& cc : colors) {
        std::uint32_t end = std::min<std::uint32_t>(cc.end, std::uint32_t(text.size()));
        if (end <= at) continue;
        ui::SpanLook l;
        l.color = cc.color;
        rt.add(text.substr(at, end - at), l);
        at = end;
    }
    // What the highlighter did not reach, or the whole text without one, takes the base code
    // colour.
    rt.add(text.substr(at));
    // An empty block keeps the height of one em instead of collapsing to its padding.
    El body = rt.empty() ? ui::box().height(em(e, 1))
                         : rt.build(e.c, nextKey(e), codeFont(e.th), codeFont(e.th), e.th.codeText);
    return ui::box()
        .background(e.th.codeBackground)
        .radius(6)
        .padding(em(e, 0.85f), em(e, 1))
        .clipHorizontal()
        .child(body);
}

// Declared ahead because lists, single blocks and block sequences call one another.
El blocks(const std::vector<Block>& bs, const Env& e, ui::Color color, int depth);
El blockOf(const Block& b, const Env& e, ui::Color color, int depth);

El listOf(const Block& list, const Env& e, ui::Color color, int depth) {
    static constexpr std::string_view bullets[] = {"\u2022", "\u25E6", "\u25AA"};
    El col = ui::column().gap(list.tight ? em(e, 0.25f) : em(e, e.th.blockSpacing * 0.5f));
    // Task items advance the number too, though they show a box in its place.
    int n = list.start;
    for (const Block& item : list.children) {
        El marker;
        if (item.task >= 0) {
            // A read-only box: the document is shown, not edited.
            float s = em(e, 0.9f);
            El mark =
                ui::box().size(s, s).radius(3).border(1, e.th.muted).alignSelf(ui::Align::Center);
            if (item.task == 1)
                mark.background(e.th.link).child(ui::text("\u2713")
                                                     .fontSize(s * 0.8f)
                                                     .color(ui::Color::rgb(0xFFFFFF))
                                                     .alignSelf(ui::Align::Center));
            // The fixed height centres the box within 1.5 em at the item's top, not within the
            // whole item.
            marker = ui::row().height(em(e, 1.5f)).child(mark);
        } else {
            // The three bullets repeat with depth. Quotes and alerts deepen it as well, so a list
            // directly inside a top-level quote starts with the second bullet.
            std::string label =
                list.ordered ? std::to_string(n) + "." : std::string(bullets[depth % 3]);
            marker = ui::text(label).font(bodyFont(e.th)).color(color);
        }
        ++n;
        // A child that is not an item is drawn as the block it is, still with a marker beside it.
        El body = item.kind == BlockKind::item ? blocks(item.children, e, color, depth + 1)
                                               : blockOf(item, e, color, depth + 1);
        // Markers end at the right of a column of fixed width, so the items' texts start at one
        // edge; the body takes the remaining width.
        col.child(ui::row()
                      .gap(em(e, 0.4f))
                      .align(ui::Align::Start)
                      .child(ui::row().width(em(e, 1.6f)).justify(ui::Justify::End).child(marker))
                      .child(body.grow().shrink(1).basis(0)));
    }
    return col;
}

ui::TextAlign alignOf(char a) {
    // Both 'l' and 0, a column without a stated alignment, give the start.
    return a == 'c' ? ui::TextAlign::Center : a == 'r' ? ui::TextAlign::End : ui::TextAlign::Start;
}

// The columns' widths in `room`: their goals when those fit, their least
// when not even those do, else each its least and the same share of what
// lies between its least and its goal. Without a room (before the first
// layout), their goals.
std::vector<float> columnWidths(const std::vector<float>& least, const std::vector<float>& goal,
                                float room) {
    float leastSum = 0, goalSum = 0;
    for (std::size_t i = 0; i < least.size(); ++i) {
        leastSum += least[i];
        goalSum += goal[i];
    }
    float share = 1;
    // With least widths 50 and 50, goals 100 and 200 and a room of 200, the share is (200 - 100) /
    // (300 - 100) = 0.5 and the columns get 75 and 125. Equal sums would divide by zero, hence the
    // 0.
    if (room > 0 && room < goalSum)
        share = goalSum > leastSum ? std::max(0.f, room - leastSum) / (goalSum - leastSum) : 0;
    std::vector<float> w(least.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = least[i] + (goal[i] - least[i]) * share;
    return w;
}

// Each column takes widths from its cells: at least its widest word, at
// most its widest cell unwrapped, within the width the table is given
// (`columnWidths`). Where even the words do not fit, the table is cut at the
// edge. Cells clip what they hold, so no text is drawn outside its cell.
El table(const Block& t, const Env& e, ui::Color color) {
    // At least one column, even when the table states no alignments.
    std::size_t cols = std::max<std::size_t>(t.align.size(), 1);
    std::vector<float> least(cols, 0), goal(cols, 0);
    const float padX = em(e, 0.8f);
    // The width the table is given, from the last layout: the room is built
    // again when it changes.
    const ui::Key roomKey = nextKey(e);
    const float room = e.c.boundsOf(roomKey).w;
    El g = ui::grid({}).border(1, e.th.border).radius(4).clip().alignSelf(ui::Align::Start);
    int r = 0;
    for (const Block& row : t.children) {
        std::size_t col = 0;
        for (const Block& cell : row.children) {
            // Cells beyond the stated columns are dropped; they would index past `least` and
            // `goal`.
            if (col >= cols) break;
            const ui::Font f = bodyFont(e.th, 0, row.header ? 600 : 0);
            ui::RichText rt;
            addInlines(rt, cell.inlines, e);
            const text::ContentWidths w = rt.widths(e.c, f, codeFont(e.th));
            // The padding, the border between cells and a pixel more: a
            // paragraph given exactly its width may wrap by a rounding.
            const float frame = 2 * padX + (col > 0 ? 1 : 0) + 1;
            // At a text size of 16 the padding is 12.8 a side, so a first column whose widest word
            // measures 40.2 needs 41 + 26.6 = 67.6.
            least[col] = std::max(least[col], std::ceil(w.least) + frame);
            goal[col] = std::max(goal[col], std::ceil(w.natural) + frame);
            El content = rich(rt, e, f, color, alignOf(col < t.align.size() ? t.align[col] : 0));
            El box = ui::column().padding(em(e, 0.4f), padX).clip().child(content);
            if (row.header) box.background(e.th.codeBackground);
            // The first row has no line above it, since the grid's own border is there.
            if (r > 0 || row.header) box.borderTop(r > 0 ? 1 : 0, e.th.border);
            if (col > 0) box.borderLeft(1, e.th.border);
            g.child(box.cell(r, int(col)));
            ++col;
        }
        ++r;
    }
    std::vector<ui::Track> tracks;
    // Before the first layout a room of 0 turns into -2 here, which columnWidths also takes as no
    // room.
    for (const float w : columnWidths(least, goal, room - 2))  // inside the grid's border
        tracks.push_back(ui::Track::px(w));
    g.columns(tracks);
    // This outer box carries the key whose bounds are read above. It fills the width offered, so
    // what is measured is the space given to the table, not the sum of its columns.
    return ui::box().key(roomKey).fillWidth().rebuildOnResize().clipHorizontal().child(g);
}

// `color` is the text colour handed down: a quote replaces it with the muted one for everything
// inside, while an alert passes it on unchanged.
El blockOf(const Block& b, const Env& e, ui::Color color, int depth) {
    switch (b.kind) {
        case BlockKind::paragraph:
        case BlockKind::cell:
            return rich(b.inlines, e, bodyFont(e.th), color);
        case BlockKind::heading: {
            // Keeps the index into the six heading sizes in range, whatever level the block
            // carries.
            int level = std::clamp(b.level, 1, 6);
            El h =
                rich(b.inlines, e, bodyFont(e.th, em(e, e.th.headingScale[level - 1]), 600), color);
            // Levels 1 and 2 go on to get a line beneath them.
            if (level > 2) return h;
            return ui::column().padding(0, 0, em(e, 0.3f), 0).borderBottom(1, e.th.border).child(h);
        }
        case BlockKind::quote:
            return ui::column()
                .borderLeft(em(e, 0.25f), e.th.border)
                .padding(0, 0, 0, em(e, 1))
                .child(blocks(b.children, e, e.th.muted, depth + 1));
        case BlockKind::alert: {
            ui::Color tint = e.th.alerts[std::size_t(b.alert)];
            return ui::column()
                .borderLeft(em(e, 0.25f), tint)
                .padding(em(e, 0.5f), 0, em(e, 0.5f), em(e, 1))
                .gap(em(e, 0.5f))
                .child(ui::text(e.th.alertTitles[std::size_t(b.alert)])
                           .font(bodyFont(e.th, 0, 600))
                           .color(tint))
                .child(blocks(b.children, e, color, depth + 1));
        }
        case BlockKind::list:
            return listOf(b, e, color, depth);
        case BlockKind::item:
        case BlockKind::row:
        case BlockKind::footnote:
            break;
        case BlockKind::code:
            return code(b.literal, b.info, e);
        case BlockKind::math:
            // A formula is shown as its source; the empty language keeps the highlighter out.
            return code(b.literal, {}, e);
        case BlockKind::html: {
            std::string_view s = b.literal;
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.remove_suffix(1);
            // HTML is printed as muted text, tags included, not interpreted.
            return ui::text(s).font(codeFont(e.th)).color(e.th.muted).maxLines(0);
        }
        case BlockKind::rule:
            return ui::box().height(std::max(2.f, em(e, 0.25f))).background(e.th.border);
        case BlockKind::table:
            return table(b, e, color);
    }
    if (b.kind == BlockKind::footnote) {
        return ui::row()
            .gap(em(e, 0.4f))
            .align(ui::Align::Start)
            .child(ui::text(b.info + ".").font(bodyFont(e.th)).color(e.th.muted))
            .child(blocks(b.children, e, color, depth + 1).grow().shrink(1).basis(0));
    }
    // Reached by items and rows met outside their list or table: their children are laid out as a
    // plain column.
    return blocks(b.children, e, color, depth + 1);
}

// Nested blocks; the tree's nesting cap bounds the depth of this walk.
El blocks(const std::vector<Block>& bs, const Env& e, ui::Color color, int depth) {
    // Nested blocks sit at half the top-level spacing, and headings among them get no extra room
    // above.
    El col = ui::column().gap(em(e, e.th.blockSpacing * 0.5f));
    for (const Block& b : bs)
        col.child(blockOf(b, e, color, depth));
    return col;
}

struct Cached {
    std::string text;
    Document doc;
    // Tells a first call with empty text from an unchanged one: both strings are empty then, and
    // comparing them alone would skip setText.
    bool made = false;
};

}  // namespace

Theme defaultTheme(const ui::Theme& t) {
    Theme th;
    th.fontFamily = t.fontFamily;
    th.fontSize = t.fontSize;
    th.text = t.text;
    th.muted = t.mutedText;
    th.link = t.accent;
    th.mention = t.text;
    th.border = t.border;
    // A tint of the text over whatever the background is, seen in dark and light.
    th.codeBackground = ui::withAlpha(t.text, 0.07f);
    th.codeText = t.text;
    // Indexed by the value of `Alert`, so the order must stay note, tip, important, warning,
    // caution.
    th.alerts = {t.accent, t.success, ui::Color::rgb(t.dark ? 0xAB7DF8 : 0x8250DF), t.warning,
                 t.danger};
    return th;
}

El render(ui::Context& c, ui::Key key, const Document& doc, const Options& o) {
    // Declared at function level because `th` may refer to it until the walk is done.
    Theme fallback;
    if (!o.theme) fallback = defaultTheme(c.theme());
    const Theme& th = o.theme ? *o.theme : fallback;
    auto* links = c.arena().create<LinkTargets>();
    // Copies both the callback and the targets, so a click does not depend on `o` or on a document
    // that has since been given new text.
    links->follow = o.link;
    links->targets = doc.tree().links;
    int paragraphs = 0;
    Env e{c, doc, o, th, links, key, &paragraphs};

    El col = ui::column().fillWidth().minWidth(0);
    auto spans = doc.blocks();
    const auto& tree = doc.tree().blocks;
    std::vector<El> before;
    bool first = true;
    // Entry i of the spans goes with tree[i - 1], and entry 0 is passed over. Both sizes are
    // checked, so the walk ends with the shorter one.
    for (std::size_t i = 1; i < spans.size() && i - 1 < tree.size(); i = spans[i].next) {
        const Block& b = tree[i - 1];
        before.clear();
        // The hook may put elements into `before` and still return false; they then stand ahead of
        // the block built here.
        bool built = o.block && o.block(c, doc, i, before);
        for (El x : before)
            col.child(x);
        // `first` is left alone, so after blocks drawn by the hook the first one built here still
        // has no margin above.
        if (built) continue;
        El el = blockOf(b, e, th.text, 0);
        if (!first) {
            float gap = em(e, th.blockSpacing);
            // A heading takes the larger of the two distances, not their sum.
            if (b.kind == BlockKind::heading)
                gap =
                    std::max(gap, em(e, th.headingTop[std::size_t(std::clamp(b.level, 1, 6) - 1)]));
            el.marginTop(gap);
        }
        first = false;
        col.child(el);
    }
    return col;
}

El view(ui::Context& c, ui::Key key, std::string_view markdown, const Options& o) {
    auto& cached = c.state<Cached>(key);
    // Compares the whole text on each build, but parses only when it differs.
    if (!cached.made || cached.text != markdown) {
        cached.text.assign(markdown);
        cached.doc.setText(markdown);
        cached.made = true;
    }
    // The same key serves the cached state, the root of the paragraph keys and the returned
    // element.
    return render(c, key, cached.doc, o).key(key);
}

}  // namespace tolva::platform::markdown
