/*
 * Checks the view's text measuring end to end: applying a font, caching shaped lines, looking up
 * character advances, editing face runs, and turning runs into spans and widths. Most tests build
 * a view over a fake text system whose advances are simple fractions of the font size, so expected
 * widths are exact; a few use real fonts to tell monospaced from proportional faces. Each view
 * gets its layout first, then its text system, then a style, because measuring works only on a
 * styled view. Caching is observed from outside, by the text system's shape count and by how often
 * the layout was told to forget. The last test compares range widths with a plain
 * character-by-character sum over random runs.
 */
#include "editor/view/measure/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "base/utf8.h"
#include "editor/editor.h"
#include "platform/text/fake_text_system.h"
#include "platform/text/harfbuzz_text_system.h"

namespace tolva::editor {
namespace {

namespace text = platform::text;

// Every comparison with NaN is false, so a setting given as NaN must fall into the "not above 0"
// case and take its default, which a test written as "at or below 0" would miss.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The fake text system at 13 px: ASCII 6.5 px, wide characters 13 px.
constexpr float kCell = 6.5F;

// The fixed layout, counting how often the view drops its layouts.
class CountingLayout final : public ViewServices {
public:
    Heights& lineHeights() override { return inner_.lineHeights(); }
    const Heights& lineHeights() const override { return inner_.lineHeights(); }
    int64_t offsetAt(const rope::Text& t, float x, double y) const override {
        return inner_.offsetAt(t, x, y);
    }
    CaretBox caretRect(const rope::Text& t, int64_t offset) const override {
        return inner_.caretRect(t, offset);
    }
    VerticalTarget verticalMove(const rope::Text& t, int64_t offset, int64_t rows,
                                float goal) const override {
        return inner_.verticalMove(t, offset, rows, goal);
    }
    // Counts the call and passes nothing on to the inner layout. The method is const, hence the
    // mutable counter.
    void forget(int64_t, int64_t) const override { ++forgets; }

    mutable int forgets = 0;

private:
    FixedLayout inner_;
};

// A view that measures with the fake text system.
struct FakeView {
    // The counting layout is installed before the text system is set, and the tests rely on it
    // staying there: they read the drop count and the row height from it afterwards.
    FakeView() {
        v.layout = layout;
        setTextSystem(v, &sys);
    }

    // Declared before the view, so it is destroyed after it: the view keeps a plain pointer to
    // this system.
    text::FakeTextSystem sys;
    // Shared with the view, so a test can read the counter while the view uses the layout. The
    // initializer runs before the constructor's body, which hands it over.
    std::shared_ptr<CountingLayout> layout = std::make_shared<CountingLayout>();
    ViewState v;
};

// Shapes through `f` while it lives.
class ShapingWith {
public:
    // The old shaper is already saved here, because the member's initializer runs before the body
    // overwrites the global.
    explicit ShapingWith(ShapeFunc f) { shapeFunc = f; }
    ~ShapingWith() { shapeFunc = saved_; }
    // A copy would put the saved shaper back a second time, at the end of its own life.
    ShapingWith(const ShapingWith&) = delete;
    ShapingWith& operator=(const ShapingWith&) = delete;

private:
    ShapeFunc saved_ = shapeFunc;
};

// A shaper that breaks every text of two or more characters into two lines.
text::LayoutRef shapeInTwoLines(text::TextSystem& sys, std::string_view s,
                                const text::TextStyle& style, std::string_view spans) {
    // Shapes through the given system, so its shape count still rises by one for each call.
    text::LayoutRef whole = sys.shapeUncached(s, style, spans);
    // Single characters come back whole, which lets a table still measure them one at a time.
    // Other than ASCII is left alone too, because below one index serves as both glyph and byte
    // position.
    if (s.size() < 2 || !utf8::isAscii(s)) return whole;
    text::Line first = whole->lines()[0];
    text::Line second = first;
    // With 5 glyphs the first line takes 2 and the second 3. The second line was copied before the
    // first is cut, so it keeps the original end and needs only a new start.
    const size_t half = first.glyphs.size() / 2;
    first.glyphs.resize(half);
    first.end = static_cast<int32_t>(half);
    second.glyphs.erase(second.glyphs.begin(), second.glyphs.begin() + static_cast<long>(half));
    second.start = static_cast<int32_t>(half);
    return std::make_shared<const text::Layout>(std::string(s),
                                                std::vector<text::Line>{first, second});
}

TEST(SetStyle, TakesDefaultsForWhatTheHostLeftOutOrGotWrong) {
    struct Row {
        const char* family;
        float size, factor, scale;
        int tab;
        const char* wantFamily;
        float wantSize, wantLine;
        int wantTab;
    };
    // Line heights are rounded in device pixels and then divided by the scale. At size 13 and
    // factor 1.5, scale 1.25 gives 24.375, rounded to 24, so 19.2; scale 2 gives 39, so 19.5. Huge
    // factor and scale are cut to 10 and 16: 2080 device pixels, so 130. Size 0.01 would round to
    // a row of 0, and the row expects one pixel instead.
    for (const Row r : {
             Row{"", 13, 1.5, 1, 4, "monospace", 13, 20, 4},
             Row{"Fake Mono", 0, 0, 1, 4, "Fake Mono", 13, 20, 4},
             Row{"", 13, 1.5, 1.25, 4, "monospace", 13, 19.2F, 4},
             Row{"", 13, 1.5, 2, 4, "monospace", 13, 19.5F, 4},
             Row{"", 14, 1.2F, 1, 0, "monospace", 14, 17, 1},
             Row{"", 13, 1.5, 1, 40, "monospace", 13, 20, 16},
             Row{"", 13, 1.5, 1, -3, "monospace", 13, 20, 1},
             Row{"", kNaN, kNaN, kNaN, 4, "monospace", 13, 20, 4},
             Row{"", -20, -1, -2, 4, "monospace", 13, 20, 4},
             Row{"", 1e30F, 1, 1, 4, "monospace", 1000, 1000, 4},
             Row{"", 13, 1e30F, 1e30F, 4, "monospace", 13, 130, 4},
             Row{"", 0.01F, 1, 1, 4, "monospace", 0.01F, 1, 4},
         }) {
        SCOPED_TRACE(::testing::Message() << r.family << " " << r.size << " " << r.factor << " "
                                          << r.scale << " " << r.tab);
        // A new view for each row, so no row can return early because an earlier one left the same
        // settings.
        FakeView f;
        text::TextStyle font;
        font.family = r.family;
        font.size = r.size;
        font.weight = 600;
        font.italic = true;
        font.features = "liga=0";
        font.language = "de";
        font.letterSpacing = 2;
        setStyle(f.v, font, r.tab, r.factor, r.scale);
        // The view holds two styles: `font`, which keeps the host's other fields with the default
        // family filled in, and `style`, the reduced one used for measuring.
        EXPECT_EQ(f.v.font.family, r.wantFamily);
        EXPECT_EQ(f.v.font.language, "de");
        EXPECT_EQ(f.v.style.family, r.wantFamily);
        EXPECT_FLOAT_EQ(f.v.style.size, r.wantSize);
        EXPECT_EQ(f.v.style.weight, 600);
        EXPECT_TRUE(f.v.style.italic);
        EXPECT_EQ(f.v.style.features, "liga=0");
        // The language and the other fields stay the text system's defaults.
        EXPECT_EQ(f.v.style.language, "");
        EXPECT_EQ(f.v.style.letterSpacing, 0);
        EXPECT_FLOAT_EQ(f.v.lineHeight, r.wantLine);
        // The layout's row heights must follow the view's, otherwise positions and drawn rows
        // would drift apart.
        EXPECT_FLOAT_EQ(f.layout->lineHeights().lh, r.wantLine);
        EXPECT_EQ(f.v.tabSize, r.wantTab);
        // The rows carry no expected scale, so only its range is checked, also for NaN, negative
        // and huge input.
        EXPECT_GT(f.v.scale, 0);
        EXPECT_LE(f.v.scale, 16);
    }
}

TEST(SetStyle, MeasuresTheBaseFace) {
    FakeView f;
    setStyle(f.v, {}, 4, 0, 1);
    EXPECT_FLOAT_EQ(f.v.ascent, 0.8F * 13);
    EXPECT_FLOAT_EQ(f.v.descent, 0.2F * 13);
    EXPECT_FLOAT_EQ(f.v.charWidth, kCell);
    EXPECT_FLOAT_EQ(f.v.widths.mono(), kCell);
    EXPECT_EQ(f.v.widths.style(), f.v.style);
    // The font generation is recorded with the measures; a later style call compares it to notice
    // newly registered fonts.
    EXPECT_EQ(f.v.textGen, f.sys.fontGeneration());
    EXPECT_TRUE(f.v.stylesDirty);
}

TEST(SetStyle, ARepeatedCallShapesNothingAndKeepsTheCaches) {
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    // Puts one entry in each cache, so that a needless clearing would show in the sizes below.
    f.v.shaped.getSpans("kept", {}, f.v.style);
    f.v.widths.of(U'中');
    const int shapes = f.sys.shapeCount();
    const int forgets = f.layout->forgets;
    setStyle(f.v, {}, 4, 1.5, 1);
    EXPECT_EQ(f.sys.shapeCount(), shapes);
    EXPECT_EQ(f.layout->forgets, forgets);
    EXPECT_EQ(f.v.shaped.currentSize(), 1U);
    EXPECT_EQ(f.v.widths.otherCount(), 1U);

    // Each other setting measures again and drops the layouts, but the tables
    // of an unchanged style stay.
    struct Step {
        const char* what;
        float size;
        int tab;
        float scale;
    };
    int drops = forgets;
    // Each step differs from the settings before it in one value: scale 1 to 2, tab 4 to 8, then
    // size 13 to 14. Exactly one drop is therefore due per step.
    for (const Step s : {Step{"scale", 13, 4, 2}, Step{"tab", 13, 8, 2}, Step{"size", 14, 8, 2}}) {
        SCOPED_TRACE(s.what);
        text::TextStyle font;
        font.size = s.size;
        setStyle(f.v, font, s.tab, 1.5, s.scale);
        EXPECT_EQ(f.layout->forgets, ++drops);
    }
    // The entry survives even the size step, since a style change empties this cache only at the
    // next `getSpans` with the new style.
    EXPECT_EQ(f.v.shaped.currentSize(), 1U);
}

TEST(SetStyle, FontsRegisteredLaterDropEveryTable) {
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    f.v.shaped.getSpans("row", {}, f.v.style);
    f.v.widths.of(U'中');
    // Fills a second face's table, to show that the drop is not limited to the base face.
    widthsOf(f.v, Face::bold).of(U'中');
    const std::vector<uint8_t> data{1, 2, 3};
    ASSERT_TRUE(f.sys.registerFont("Extra", data).has_value());
    const int forgets = f.layout->forgets;
    // The settings are the same as before; only the moved font generation keeps this call from
    // returning at once.
    setStyle(f.v, {}, 4, 1.5, 1);
    EXPECT_EQ(f.v.textGen, f.sys.fontGeneration());
    EXPECT_EQ(f.v.shaped.currentSize() + f.v.shaped.previousSize(), 0U);
    EXPECT_EQ(f.v.widths.otherCount(), 0U);
    // The base table is measured again straight away, while the bold one stays unfilled until
    // `widthsOf` asks for it.
    EXPECT_TRUE(f.v.widths.filled());
    EXPECT_FALSE(f.v.faceWidths[1].filled());
    EXPECT_EQ(f.layout->forgets, forgets + 1);
}

TEST(SetStyle, AnotherTextSystemMeasuresAgain) {
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    text::FakeTextSystem::Options wide;
    // The advance is a fraction of the font size: 1 × 13 gives 13, where the default system gives
    // 6.5.
    wide.advance = 1;
    text::FakeTextSystem other(wide);
    setTextSystem(f.v, &other);
    // Already measured anew by `setTextSystem`, without a style call in between.
    EXPECT_FLOAT_EQ(f.v.charWidth, 13);
    EXPECT_EQ(f.v.widths.sys(), &other);
    EXPECT_EQ(f.v.shaped.sys, &other);
    // A later style call with the same settings finds nothing to do.
    const int shapes = other.shapeCount();
    setStyle(f.v, {}, 4, 1.5, 1);
    EXPECT_EQ(other.shapeCount(), shapes);
}

TEST(ShapeCache, KeepsWhatTheLastTwoFramesAskedFor) {
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    ShapeCache& c = f.v.shaped;
    const text::TextStyle& style = f.v.style;
    // Comparing addresses tells a hit from a new shape of the same text. The pointer stays valid
    // because the cache owns the layout for as long as the entry is kept.
    const text::Layout* first = c.getSpans("one", {}, style).get();
    c.getSpans("two", {}, style);
    EXPECT_EQ(c.getSpans("one", {}, style).get(), first);
    c.endFrame();
    int shapes = f.sys.shapeCount();
    // Asked for again in the next frame: moved up, not shaped.
    EXPECT_EQ(c.getSpans("one", {}, style).get(), first);
    EXPECT_EQ(f.sys.shapeCount(), shapes);
    EXPECT_EQ(c.currentSize(), 1U);
    // What is left in the last frame is "two"; "one" was moved out of it, not copied.
    EXPECT_EQ(c.previousSize(), 1U);
    c.endFrame();
    // "two" was not asked for during a whole frame.
    EXPECT_EQ(c.previousSize(), 1U);
    // Dropped by the second `endFrame`, so it costs one new shape, while "one" is moved up once
    // more.
    c.getSpans("two", {}, style);
    EXPECT_EQ(f.sys.shapeCount(), shapes + 1);
    EXPECT_EQ(c.getSpans("one", {}, style).get(), first);
    // The same text with spans is another entry.
    const std::string bold = text::encodeSpans({text::Span{2, 700}});
    EXPECT_NE(c.getSpans("one", bold, style).get(), first);
    EXPECT_EQ(c.getSpans("one", bold, style)->text(), "one");
}

TEST(ShapeCache, AnotherStyleShapesAgain) {
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    ShapeCache& c = f.v.shaped;
    // A copy, so that the size can change for the cache alone and the view's own style stays as it
    // is.
    text::TextStyle style = f.v.style;
    c.getSpans("text", {}, style);
    // Leaves "text" in the last frame and "other" in this one, so the style change has entries to
    // drop in both maps.
    c.endFrame();
    c.getSpans("other", {}, style);
    const int shapes = f.sys.shapeCount();
    style.size = 20;
    // Four characters at half of size 20. A stale hit would give 4 × 6.5.
    EXPECT_FLOAT_EQ(c.getSpans("text", {}, style)->width(), 4 * 10.0F);
    EXPECT_EQ(f.sys.shapeCount(), shapes + 1);
    EXPECT_EQ(c.previousSize(), 0U);
    EXPECT_EQ(c.currentSize(), 1U);
    EXPECT_EQ(c.style(), style);
}

TEST(ShapeCache, LeavesTheTextSystemsOwnCacheAlone) {
    FakeView f;
    const size_t before = f.sys.cachedLayouts();
    setStyle(f.v, {}, 4, 1.5, 1);
    // Takes three paths to the shaper: a line of text, a single character outside ASCII, and the
    // filling of another face's table.
    for (int i = 0; i < 50; ++i) {
        f.v.shaped.getSpans("row " + std::to_string(i), {}, f.v.style);
        f.v.widths.of(static_cast<char32_t>(0x4E00 + i));
        widthsOf(f.v, Face::boldItalic).of('x');
    }
    EXPECT_EQ(f.sys.cachedLayouts(), before);
}

TEST(CharWidths, MeasuresCharactersAndTexts) {
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    CharWidths& w = f.v.widths;
    struct Row {
        const char* s;
        float want;
    };
    // An all-ASCII text is counted by bytes, so a control character adds a full cell. One wide
    // character switches to summing per character, where controls add 0: two controls and 中 give 0
    // + 0 + 13, the same 13 as the two controls alone.
    for (const Row r : {
             Row{"", 0}, Row{"abc", 3 * kCell},
             Row{"a\tb", 3 * kCell},  // all ASCII: bytes times the advance
             Row{"中", 2 * kCell}, Row{"a中b", 4 * kCell}, Row{"é", kCell},
             // ASCII controls too count bytes in a monospaced face.
             Row{"\x01\x1f", 2 * kCell}, Row{"\x01\x1f中", 2 * kCell},
             Row{"a\xff", 2 * kCell},  // an invalid byte is one character
         }) {
        SCOPED_TRACE(r.s);
        EXPECT_FLOAT_EQ(w.width(r.s), r.want);
    }
    // Asked for singly, a control is 0 wide, unlike in the byte count above.
    EXPECT_EQ(w.of('\t'), 0);
    EXPECT_EQ(w.of(0), 0);
    EXPECT_EQ(w.of('~'), kCell);
    // Controls are not stored; 中, é and U+FFFD are.
    EXPECT_EQ(w.otherCount(), 3U);
}

TEST(CharWidths, ShapesCharactersPastTheCapEveryTime) {
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    CharWidths& w = f.v.widths;
    // Fills the table to its cap exactly, with the wide characters U+4E00 to U+5DFF. The character
    // width measured by `setStyle` takes no place here, because "0" is in the ASCII table.
    for (char32_t r = 0; r < CharWidths::kMaxOther; ++r)
        w.of(0x4E00 + r);
    EXPECT_EQ(w.otherCount(), CharWidths::kMaxOther);
    const int shapes = f.sys.shapeCount();
    // Characters stored before the cap was reached are still answered without shaping.
    EXPECT_FLOAT_EQ(w.of(0x4E00), 2 * kCell);
    EXPECT_EQ(f.sys.shapeCount(), shapes);
    const char32_t past = 0x4E00 + CharWidths::kMaxOther;
    EXPECT_FLOAT_EQ(w.of(past), 2 * kCell);
    // The second call shapes again, as the first could not store its result; hence two more shapes
    // below.
    EXPECT_FLOAT_EQ(w.of(past), 2 * kCell);
    EXPECT_EQ(f.sys.shapeCount(), shapes + 2);
    EXPECT_EQ(w.otherCount(), CharWidths::kMaxOther);
}

TEST(CharWidths, ASampleShapedOnTwoLinesMeasuresEachCharacterAlone) {
    // Must come before the style is set, since that is when the ASCII sample is shaped.
    ShapingWith split(&shapeInTwoLines);
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    CharWidths& w = f.v.widths;
    EXPECT_EQ(w.mono(), 0);
    // Filled means that `reset` has done its work, not that the sample gave widths. Otherwise each
    // later `reset` would try the same sample again.
    EXPECT_TRUE(w.filled());
    const int shapes = f.sys.shapeCount();
    EXPECT_FLOAT_EQ(w.width("abca"), 4 * kCell);
    // Four characters but three shapes: the second "a" is found in the table of single characters.
    EXPECT_EQ(f.sys.shapeCount(), shapes + 3);
    EXPECT_EQ(w.otherCount(), 4U);  // "0" for the character width, and a, b, c
    EXPECT_FLOAT_EQ(f.v.charWidth, kCell);
}

TEST(CharWidths, ResetKeepsAFilledTableOfTheSameStyle) {
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    CharWidths& w = f.v.widths;
    w.of(U'中');
    const int shapes = f.sys.shapeCount();
    w.reset(f.v.style, f.sys);
    EXPECT_EQ(f.sys.shapeCount(), shapes);
    EXPECT_EQ(w.otherCount(), 1U);
    text::TextStyle bigger = f.v.style;
    bigger.size = 26;
    // Size 26 makes the table start over, and "a" becomes 0.5 × 26 = 13.
    w.reset(bigger, f.sys);
    EXPECT_EQ(w.otherCount(), 0U);
    EXPECT_FLOAT_EQ(w.of('a'), 13);
}

TEST(WidthsOf, TheFacesAreBoldAndItalicOverTheBaseStyle) {
    struct Row {
        int baseWeight;
        Face face;
        int wantWeight;
        bool wantItalic;
    };
    // Italic alone keeps the base weight. Bold gives 700 over 0 or 600, but 900 over 700 and 800,
    // so that it still differs from a base that is bold itself.
    for (const Row r : {Row{0, Face::bold, 700, false}, Row{400, Face::italic, 400, true},
                        Row{600, Face::boldItalic, 700, true}, Row{700, Face::bold, 900, false},
                        Row{800, Face::boldItalic, 900, true}}) {
        SCOPED_TRACE(::testing::Message() << r.baseWeight << " " << int(r.face));
        FakeView f;
        text::TextStyle font;
        font.weight = r.baseWeight;
        setStyle(f.v, font, 4, 1.5, 1);
        const CharWidths& w = widthsOf(f.v, r.face);
        // The face's value is the index of its table, so the enum's order and the array belong
        // together.
        EXPECT_EQ(&w, &f.v.faceWidths[static_cast<size_t>(r.face)]);
        EXPECT_EQ(w.style().weight, r.wantWeight);
        EXPECT_EQ(w.style().italic, r.wantItalic);
        EXPECT_EQ(w.style().family, f.v.style.family);
    }
    FakeView f;
    setStyle(f.v, {}, 4, 1.5, 1);
    // The base face has its table in `widths`, not in the first place of `faceWidths`.
    EXPECT_EQ(&widthsOf(f.v, Face::base), &f.v.widths);
}

// A view over the machine's DejaVu fonts.
struct RealView {
    explicit RealView(const char* family, int weight = 0) {
        v.layout = std::make_shared<FixedLayout>();
        setTextSystem(v, &sys);
        text::TextStyle font;
        font.family = family;
        font.weight = weight;
        setStyle(v, font, 4, 1.5, 1);
    }

    // Before the view for the same reason as in the fake one: the view points to it and must go
    // first.
    text::HarfBuzzTextSystem sys;
    ViewState v;
};

TEST(CharWidths, RealMonospacedFontsMeasureASCIIByBytes) {
    RealView f("DejaVu Sans Mono");
    CharWidths& w = f.v.widths;
    const float mono = w.mono();
    // Stops here on 0, which would make the products below meaningless.
    ASSERT_GT(mono, 0);
    EXPECT_FLOAT_EQ(f.v.charWidth, mono);
    EXPECT_FLOAT_EQ(w.width("hello, world"), 12 * mono);
    // "é" is two bytes but one character: summed, not counted by bytes.
    EXPECT_FLOAT_EQ(w.width("aé"), w.of('a') + w.of(U'é'));
    // Only near, because "é" is shaped by itself and its advance need not equal the ASCII one to
    // the last bit.
    EXPECT_NEAR(w.width("aé"), 2 * mono, 0.01);
    EXPECT_GT(f.v.ascent, 0);
    EXPECT_GT(f.v.descent, 0);
}

TEST(CharWidths, RealProportionalFontsAreNotMonospaced) {
    RealView f("DejaVu Sans");
    CharWidths& w = f.v.widths;
    EXPECT_EQ(w.mono(), 0);
    EXPECT_LT(w.width("iiii"), w.width("mmmm"));
    // Widths are sums of single advances, so neither order nor neighbours matter and kerning has
    // no part in them.
    EXPECT_FLOAT_EQ(w.width("mi"), w.of('m') + w.of('i'));
    // A base of 700 takes 900 for bold; the machine has no heavier face than
    // bold, so both measure alike, wider than the regular face.
    RealView heavy("DejaVu Sans", 700);
    CharWidths& bold = widthsOf(heavy.v, Face::bold);
    EXPECT_EQ(bold.style().weight, 900);
    EXPECT_GT(bold.width("mmmm"), w.width("mmmm"));
}

TEST(SetRun, PaintsARangeOverTheRuns) {
    using Runs = std::vector<FaceRun>;
    const Face b = Face::bold, i = Face::italic, o = Face::base;
    struct Row {
        Runs runs;
        int64_t from, to;
        Face face;
        float obj;
        Runs want;
    };
    // A run is written as its end, face and object width. Italic on [2, 3) splits bold [0, 5) into
    // three. Bold on [5, 8) joins the run it touches. Painting [6, 8) after a run that ends at 3
    // needs a base run up to 6, or bold would start at 3. A painted base run at the end stays in
    // the list, as {8, o} shows. The last two ranges are empty and reversed, and change nothing.
    for (const Row& r : std::vector<Row>{
             {{}, 2, 5, b, 0, {{2, o}, {5, b}}},
             {{}, 0, 3, b, 0, {{3, b}}},
             {{{5, b}}, 2, 3, i, 0, {{2, b}, {3, i}, {5, b}}},
             {{{5, b}}, 5, 8, b, 0, {{8, b}}},
             {{{5, b}}, 2, 8, o, 0, {{2, b}, {8, o}}},
             {{{3, b}}, 6, 8, b, 0, {{3, b}, {6, o}, {8, b}}},
             {{{3, b}, {6, i}}, 3, 6, b, 0, {{6, b}}},
             {{{3, b}, {6, i}}, 2, 4, o, 10, {{2, b}, {4, o, 10}, {6, i}}},
             {{{3, b}, {6, i}}, 0, 6, o, 0, {{6, o}}},
             {{{4, o, 10}}, 0, 2, o, 10, {{4, o, 10}}},
             {{{3, b}}, 4, 4, i, 0, {{3, b}}},
             {{{3, b}}, 5, 2, i, 0, {{3, b}}},
         }) {
        SCOPED_TRACE(::testing::Message() << r.from << ".." << r.to);
        EXPECT_EQ(setRun(r.runs, r.from, r.to, r.face, r.obj), r.want);
    }
}

TEST(SpansIn, EncodesTheFacesOfARangeInCharacters) {
    using Runs = std::vector<FaceRun>;
    using Spans = std::vector<text::Span>;
    const Face b = Face::bold, i = Face::italic, o = Face::base;
    // Bytes: a 0, b 1, 中 2..4, c 5, d 6.
    const std::string disp = "ab中cd";
    struct Row {
        Runs runs;
        int64_t from, to;
        int baseWeight;
        Spans want;
    };
    // An object's span carries its height as well as its width: the view's ascent and descent at
    // size 13.
    auto obj = [](int32_t end, float w) {
        text::Span s;
        s.end = end;
        s.objectWidth = w;
        s.objectAscent = 0.8F * 13;
        s.objectDescent = 0.2F * 13;
        return s;
    };
    // Ends count characters from the start of the range. For [1, 6) with runs ending at bytes 2
    // and 5, "b" ends the first span at 1 and 中 the second at 2; the base "c" after them needs no
    // span. Base text before a styled run does get one, {1}, since it fixes where the italic
    // starts.
    for (const Row& r : std::vector<Row>{
             {{}, 0, 7, 0, {}},
             {{{7, o}}, 0, 7, 0, {}},
             {{{2, b}}, 0, 7, 0, {{2, 700}}},
             {{{2, b}}, 0, 7, 700, {{2, 900}}},
             {{{1, o}, {5, i}}, 0, 7, 0, {{1}, {3, 0, true}}},
             {{{2, b}, {5, Face::boldItalic}}, 1, 6, 0, {{1, 700}, {2, 700, true}}},
             {{{5, o, 8}}, 0, 7, 0, {obj(3, 8)}},
             {{{2, b}}, 2, 7, 0, {}},
             {{{2, b}}, -4, 99, 0, {{2, 700}}},
         }) {
        SCOPED_TRACE(::testing::Message() << r.from << ".." << r.to << " " << r.runs.size());
        FakeView f;
        text::TextStyle font;
        font.weight = r.baseWeight;
        setStyle(f.v, font, 4, 1.5, 1);
        const std::string spans = spansIn(f.v, disp, r.runs, r.from, r.to);
        // Emptiness is checked apart from the decoded spans because the string is part of the
        // shape cache's key: plain text must have one form only.
        EXPECT_EQ(spans.empty(), r.want.empty());
        EXPECT_EQ(text::decodeSpans(spans), r.want);
    }
}

TEST(RunsWidth, MeasuresARangeOverItsRuns) {
    using Runs = std::vector<FaceRun>;
    const Face b = Face::bold, o = Face::base;
    struct Row {
        const char* disp;
        Runs runs;
        int64_t from, to;
        float want;
    };
    // The object over "ab" counts 2 × 10, and 中 adds 13, so 33. In "abcd" with an object run on
    // [1, 2) the sum is 6.5 + 4 + 13 = 23.5. Limits outside the text are clamped, and a reversed
    // range is 0 wide.
    for (const Row& r : std::vector<Row>{
             {"ab中", {}, 0, 5, 4 * kCell},
             {"ab中", {}, 1, 2, kCell},
             {"ab中", {{2, o, 10}}, 0, 5, 20 + 2 * kCell},
             // A widget run counts characters, not bytes.
             {"ab中", {{5, o, 10}}, 1, 5, 20},
             {"ab中", {{5, b}}, 0, 5, 4 * kCell},
             // A gap before a run, and text past the last run, in the base face.
             {"abcd", {{1, o}, {2, o, 4}}, 0, 4, 3 * kCell + 4},
             {"abcd", {{2, o, 4}}, -3, 40, 2 * 4 + 2 * kCell},
             {"abcd", {{2, o, 4}}, 3, 1, 0},
         }) {
        SCOPED_TRACE(::testing::Message() << r.disp << " " << r.from << ".." << r.to);
        FakeView f;
        setStyle(f.v, {}, 4, 1.5, 1);
        EXPECT_FLOAT_EQ(runsWidth(f.v, r.disp, r.runs, r.from, r.to), r.want);
    }
}

TEST(InitFaces, LayoutsAreDroppedOnlyWhenTheThemesFacesChange) {
    FakeView f;
    Editor e;
    // The editor's view borrows the counting layout and the fake system, in the same order as
    // `FakeView` does it.
    e.view.layout = f.layout;
    setTextSystem(e.view, &f.sys);
    const platform::ui::Theme ui;
    e.init(NewBuffer("x"), ui, {});
    auto theme = std::make_shared<Theme>();
    theme->Tokens[size_t(TokenKind::Keyword)].Bold = true;
    Options o;
    o.theme = theme;
    // Read after the first `init`, so that drops made during the first set-up are not counted.
    int forgets = f.layout->forgets;
    e.init(e.view.buf, ui, o);
    EXPECT_EQ(f.layout->forgets, ++forgets);
    EXPECT_TRUE(e.view.styled);
    // The same faces in another theme object keep the layouts.
    o.theme = std::make_shared<Theme>(*theme);
    e.init(e.view.buf, ui, o);
    // The faces are compared by value, so a host that builds a new theme object each time does not
    // cause a new layout of the text.
    EXPECT_EQ(f.layout->forgets, forgets);
    // A theme with neither bold nor italic tokens.
    o.theme = std::make_shared<Theme>();
    e.init(e.view.buf, ui, o);
    EXPECT_EQ(f.layout->forgets, ++forgets);
    EXPECT_FALSE(e.view.styled);
}

// The width of one character at byte `at` of `disp` over the runs.
float charWidthAt(ViewState& v, const std::vector<FaceRun>& runs, int64_t at, char32_t r) {
    int64_t start = 0;
    for (const FaceRun& run : runs) {
        // An object's width takes the place of the glyph's, whatever the face of the run.
        if (at >= start && at < run.end) return run.obj > 0 ? run.obj : widthsOf(v, run.face).of(r);
        // The next run starts at the furthest end so far, so a run that ends earlier covers
        // nothing.
        start = std::max(start, run.end);
    }
    return v.widths.of(r);
}

TEST(RunsWidth, EqualsTheSumOfItsCharactersOverRandomRuns) {
    RealView f("DejaVu Sans");
    // Mixes characters of one to three bytes with a tab, in a proportional font, so that a wrong
    // boundary or face tends to change the sum.
    const std::vector<std::string> pieces = {"a", "W", "i", " ", "é", "中", "\t", "€", "m"};
    const std::vector<Face> faces = {Face::base, Face::bold, Face::italic, Face::boldItalic};
    for (uint64_t seed : tolva::testing::seeds(1, 40)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string disp;
        std::vector<int64_t> starts;
        const int64_t n = rng.between(0, 40);
        for (int64_t k = 0; k < n; ++k) {
            starts.push_back(static_cast<int64_t>(disp.size()));
            disp += pieces[static_cast<size_t>(rng.below(static_cast<int64_t>(pieces.size())))];
        }
        // The end of the text is a boundary too. With it `starts` is never empty, and an empty
        // text still yields the valid range [0, 0).
        starts.push_back(static_cast<int64_t>(disp.size()));
        std::vector<FaceRun> runs;
        for (size_t k = 1; k < starts.size(); ++k) {
            // Runs end on character boundaries in rising order. A skipped boundary leaves no gap;
            // it only makes the next run longer.
            if (!rng.chance(0.3)) continue;
            const float obj = rng.chance(0.2) ? static_cast<float>(rng.between(1, 30)) : 0;
            runs.push_back({starts[k], faces[static_cast<size_t>(rng.below(4))], obj});
        }
        const auto a = static_cast<size_t>(rng.below(static_cast<int64_t>(starts.size())));
        const auto b = static_cast<size_t>(rng.below(static_cast<int64_t>(starts.size())));
        // Two random boundaries put in order; when they are equal the range is empty and the
        // expected width 0.
        const int64_t from = starts[std::min(a, b)];
        const int64_t to = starts[std::max(a, b)];
        float want = 0;
        for (size_t k = 0; k + 1 < starts.size(); ++k) {
            if (starts[k] < from || starts[k] >= to) continue;
            const utf8::Decoded d =
                utf8::decode(std::string_view(disp).substr(static_cast<size_t>(starts[k])));
            want += charWidthAt(f.v, runs, starts[k], d.rune);
        }
        // The tolerance grows with the width, as the two sides may add their floats in different
        // groupings: 0.001 at 0, about 0.2 at 200.
        EXPECT_NEAR(runsWidth(f.v, disp, runs, from, to), want, 1e-3F * (1 + want));
    }
}

}  // namespace
}  // namespace tolva::editor
