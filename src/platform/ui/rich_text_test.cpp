#include "platform/ui/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

// The fake text system at size 10: every character 5 wide (ideographs 10),
// lines 12 high.
struct Piece {
    std::string text;
    SpanLook look;
};

const Font kFont{{}, 10};

El paragraph(Context& c, const std::vector<Piece>& pieces, float width,
             std::vector<std::uint32_t>* clicked = nullptr) {
    RichText rt;
    for (const Piece& p : pieces)
        rt.add(p.text, p.look);
    El p = rt.build(c, "p", kFont, kFont, Color::rgb(0x000000), TextAlign::Start,
                    [clicked](std::uint32_t id) {
                        if (clicked) clicked->push_back(id);
                    });
    return column().align(Align::Start).child(box().width(width).child(p));
}

// The shaped paragraph, read back from the paint: the longest text drawn
// (inline code is drawn apart).
const DrawText* drawnText(const DisplayList& l) {
    const DrawText* best = nullptr;
    for (const DrawOp& op : l.ops())
        if (auto* d = std::get_if<DrawText>(&op);
            d && (!best || l.textOf(*d).size() > l.textOf(*best).size()))
            best = d;
    return best;
}

TEST(RichText, SpanMixesWrapAtTheirWidth) {
    SpanLook bold{.bold = true};
    SpanLook code{.code = true, .background = Color::rgb(0xEEEEEE)};
    SpanLook longCode{.code = true};
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        float width;
        std::vector<std::pair<int, int>> lines;  // byte ranges of each line
        float lineHeight = 12;
    };
    const Case cases[] = {
        {"one line", {{"ab ", {}}, {"cd", bold}}, 100, {{0, 5}}},
        {"wraps at the space between spans", {{"abcd ", {}}, {"efgh", bold}}, 30, {{0, 4}, {5, 9}}},
        // Short inline code is one box of its text's width plus 3 each side,
        // a pixel taller than the text above and below.
        {"a code box moves as a word",
         {{"xx ", {}}, {"code", code}, {" yy", {}}},
         45,
         {{0, 6}, {7, 9}},
         14},
        {"long inline code wraps",
         {{std::string(90, 'c') + " d", longCode}},
         458,
         {{0, 90}, {91, 92}}},
        {"ideographs break anywhere", {{"\u4E2D\u6587\u4E2D\u6587", {}}}, 25, {{0, 6}, {6, 12}}},
        {"a hard break", {{"ab\ncd", {}}}, 100, {{0, 2}, {3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h([&](Context& ctx) { return paragraph(ctx, c.pieces, c.width); });
        h.window().rebuild();
        h.frame();
        const DrawText* t = drawnText(h.displayList());
        ASSERT_TRUE(t && t->layout);
        auto lines = t->layout->lines();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].start, c.lines[i].first) << i;
            EXPECT_EQ(lines[i].end, c.lines[i].second) << i;
            EXPECT_FLOAT_EQ(lines[i].top, c.lineHeight * float(i));
        }
        EXPECT_FLOAT_EQ(h.rect("p").h, lines.back().top + lines.back().height);
    }
}

TEST(RichText, ColoursDecorationsAndBoldReachThePaint) {
    SpanLook red{.color = Color::rgb(0xFF0000)};
    SpanLook struck{.strike = true};
    SpanLook bg{.background = Color::rgb(0x00FF00)};
    Harness h([&](Context& c) {
        return paragraph(c, {{"ab", {}}, {"cd", red}, {"ef", struck}, {"gh", bg}}, 200);
    });
    const DisplayList& l = h.displayList();
    const DrawText* t = drawnText(l);
    std::vector<DrawRect> fills;
    for (const DrawOp& op : l.ops())
        if (auto* r = std::get_if<DrawRect>(&op)) fills.push_back(*r);
    ASSERT_NE(t, nullptr);
    auto runs = l.runsOf(*t);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1], (ColorRun{2, Color::rgb(0xFF0000)}));
    EXPECT_EQ(runs[2], (ColorRun{4, Color::rgb(0x000000)}));
    // The background under "gh" (x 30 … 40, a pixel wider each side) and the
    // strikethrough over "ef" (x 20 … 30).
    bool background = false, strike = false;
    for (const DrawRect& r : fills) {
        if (r.color == Color::rgb(0x00FF00) && r.rect.x == 29 && r.rect.w == 12) background = true;
        if (r.color == Color::rgb(0x000000) && r.rect.x == 20 && r.rect.w == 10 && r.rect.h <= 2)
            strike = true;
    }
    EXPECT_TRUE(background);
    EXPECT_TRUE(strike);
}

TEST(RichText, LinksAreHitByTheCharacterUnderThePointer) {
    std::vector<std::uint32_t> clicked;
    SpanLook one{.link = 1}, two{.link = 2};
    Harness h([&](Context& c) {
        return paragraph(c, {{"see ", {}}, {"this", one}, {" and ", {}}, {"\u4E2D\u6587", two}},
                         400, &clicked);
    });
    Point o = h.rect("p").origin();
    struct Case {
        float x;
        std::vector<std::uint32_t> want;
    };
    // "see " 0…20, "this" 20…40, " and " 40…65, two ideographs 65…85.
    const Case cases[] = {{2, {}}, {21, {1}}, {39, {1}}, {41, {}}, {66, {2}}, {84, {2}}, {90, {}}};
    for (const Case& c : cases) {
        clicked.clear();
        h.click(Point{o.x + c.x, o.y + 6});
        EXPECT_EQ(clicked, c.want) << c.x;
    }
    // Below the text is no link.
    clicked.clear();
    h.click(Point{o.x + 25, o.y + 30});
    EXPECT_TRUE(clicked.empty());
}

TEST(RichText, InlineBoxesStandOnTheBaselineAndWrapWithTheWords) {
    Harness h([&](Context& c) {
        RichText rt;
        rt.add("abcd ");
        rt.addBox(box().key("img"), {30, 20});
        rt.add(" ef");
        return column()
            .align(Align::Start)
            .child(box().width(50).child(rt.build(c, "p", kFont, kFont, Color::rgb(0))));
    });
    // "abcd " takes 25, the box 30: it goes to the second line, whose
    // height grows to hold it above the baseline.
    Rect p = h.rect("p");
    Rect img = h.rect("img");
    EXPECT_EQ(img.w, 30);
    EXPECT_EQ(img.h, 20);
    EXPECT_EQ(img.x, p.x);
    const DrawText* t = drawnText(h.displayList());
    ASSERT_TRUE(t);
    auto lines = t->layout->lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_FLOAT_EQ(img.y + img.h, p.y + lines[1].baseline());
}

// "ab " 0…15, two ideographs 15…35, " " 35…40, an emoji 40…50, the code
// box "f()" 50…71, " " 71…76, "e" with a combining accent 76…81, "z" 81…86;
// the link "go" 86…96.
El selectableParagraph(Context& c, std::vector<std::uint32_t>* clicked) {
    RichText rt;
    rt.add("ab ");
    rt.add("\u4E2D\u6587", SpanLook{.bold = true});
    rt.add(" \U0001F600");
    rt.add("f()", SpanLook{.code = true});
    rt.add(" e\u0301z");
    rt.add("go", SpanLook{.link = 7});
    El p = rt.build(c, "p", kFont, kFont, Color::rgb(0x000000), TextAlign::Start,
                    [clicked](std::uint32_t id) { clicked->push_back(id); });
    return column().align(Align::Start).child(box().width(400).child(p.selectable()));
}

TEST(RichText, PointerSelectionCrossesSpansByWholeCharactersAndCopiesPlainText) {
    std::vector<std::uint32_t> clicked;
    Harness h([&](Context& c) { return selectableParagraph(c, &clicked); });
    Point o = h.rect("p").origin();
    struct Case {
        float from, to;
        std::string want;
    };
    // Points inside a character select to its nearer edge: never half of a
    // character, an emoji or an accented letter.
    const Case cases[] = {
        {17, 48, "\u4E2D\u6587 \U0001F600"},
        {2, 72, "ab \u4E2D\u6587 \U0001F600f()"},
        {72, 78, " "},
        {72, 79, " e\u0301"},
        {72, 80, " e\u0301"},
        {64, 44, "\U0001F600f()"},
        {12, 22, " \u4E2D"},
        {70, 95, " e\u0301zgo"},
    };
    for (const Case& c : cases) {
        h.drag(Point{o.x + c.from, o.y + 6}, Point{o.x + c.to, o.y + 6});
        EXPECT_EQ(h.window().selectedText(), c.want) << c.from << "→" << c.to;
    }
    EXPECT_TRUE(clicked.empty()) << "a drag onto a link follows nothing";

    h.drag(Point{o.x + 17, o.y + 6}, Point{o.x + 48, o.y + 6});
    const Color sel = h.window().theme().selection;
    std::vector<Rect> fills;
    for (const DrawOp& op : h.displayList().ops())
        if (auto* r = std::get_if<DrawRect>(&op); r && r->color == sel) fills.push_back(r->rect);
    ASSERT_EQ(fills.size(), 1u);
    // The line is as tall as the inline code's box.
    EXPECT_EQ(fills[0], (Rect{o.x + 15, o.y, 35, 14}));
    EXPECT_TRUE(h.key(keys::C, mods::Primary));
    EXPECT_EQ(h.window().clipboard().text(), "\u4E2D\u6587 \U0001F600");

    h.click(Point{o.x + 7, o.y + 6}, buttons::Primary, 2);
    EXPECT_EQ(h.window().selectedText(), "ab");

    // A press on a link follows it and selects nothing.
    h.click(Point{o.x + 90, o.y + 6});
    EXPECT_EQ(clicked, std::vector<std::uint32_t>{7});
    EXPECT_EQ(h.window().selectedText(), "");
}

}  // namespace
}  // namespace tolva::platform::ui
