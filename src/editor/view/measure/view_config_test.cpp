/*
 * Checks how view state, line layouts and wrap counts react to changes of text system, wrap width,
 * buffer, highlighter and text. Most tests lay out lines first, so that the cache holds something,
 * then make one change and look at what was dropped and what survived. The highlighter used here
 * answers from a struct the test can alter between layouts, which lets guessed tokens turn final
 * without an edit.
 */
#include "editor/view/measure/view_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/syntax/highlighter.h"
#include "editor/syntax/languages.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/view_testing.h"
#include "platform/text/fake_text_system.h"

namespace tolva::editor {
namespace {

constexpr float kFakeCell = 6.5F;  // the fake text system's ASCII advance at 13 px

using testing::editBuffer;

// Tokens that may be guesses: every line is one token of `kind`, final when
// `exact`; `calls` counts the questions.
struct Guesses {
    TokenKind kind = TokenKind::Comment;
    bool exact = false;
    int calls = 0;
};

// Holds a pointer to the test's Guesses rather than a copy, so a test can change the kind or
// finality after the buffer has created the highlighter.
class GuessingHighlighter final : public Highlighter {
public:
    explicit GuessingHighlighter(Guesses& g) : g_(&g) {}
    void Edit(const Snapshot&, const Snapshot&, std::span<const Change>) override {}
    bool Highlight(int64_t, Clock::Duration) override { return true; }
    bool Tokens(int64_t, std::string_view text, std::vector<Token>& buf) override {
        g_->calls++;
        // The token's end is the text length, so one token covers the whole line.
        buf.push_back({static_cast<int64_t>(text.size()), g_->kind});
        return g_->exact;
    }

private:
    Guesses* g_;
};

// An editor on the fake text system, laid out on real rows.
struct Laid {
    explicit Laid(const std::string& s) {
        // Runs before init so that the line view is already in place when the buffer arrives;
        // lines() dereferences lineViewOf and needs it.
        setTextSystem(e.view, &sys);
        e.init(NewBuffer(s), {}, {});
    }

    LineView& lines() { return *lineViewOf(e.view); }

    // Every token kind in the base face but `bold`.
    void faces(std::optional<TokenKind> bold = std::nullopt) {
        e.view.faces = {};
        if (bold) e.view.faces[static_cast<size_t>(*bold)] = Face::bold;
        e.view.styled = bold.has_value();
        // Layouts made with the former faces would keep their old widths and face runs.
        dropLayouts(e.view);
    }

    // Gives the buffer a language whose highlighter answers from `guesses`.
    void guessTokens() {
        own.Name = "Guessing";
        own.Highlighter = [this](const Snapshot&, std::function<void()>) {
            return std::make_unique<GuessingHighlighter>(guesses);
        };
        // Setting the language only changes the buffer; followHighlighter then brings its
        // highlighter into the view.
        e.view.buf->SetLanguage(&own);
        followHighlighter(e.view);
    }

    // The buffer refers to the language and its highlighter to the guesses:
    // both outlive the editor.
    Guesses guesses;
    Language own;
    platform::text::FakeTextSystem sys;
    Editor e;
};

TEST(ViewSetup, TextSystemInstallsTheLineView) {
    Editor fixed;
    fixed.init(NewBuffer("abc"), {}, {});
    EXPECT_EQ(lineViewOf(fixed.view), nullptr);
    // Two characters at the fixed layout's default 8 px put the caret at 16.
    EXPECT_FLOAT_EQ(fixed.view.layout->caretRect(fixed.view.text, 2).x, 16);

    platform::text::FakeTextSystem sys;
    Editor e;
    const LineSpan hidden[] = {{1, 2}};
    // The spans are set on the fixed layout, so finding them after setTextSystem shows that the
    // vertical model carried over to the line view.
    e.view.layout->lineHeights().setHidden(hidden);
    setTextSystem(e.view, &sys);
    ASSERT_NE(lineViewOf(e.view), nullptr);
    EXPECT_EQ(e.view.layout->lineHeights().hidden().size(), 1U);
    e.init(NewBuffer("a\tc\nx\ny\nz"), {}, {});
    // The tab is drawn to the next stop: real rows, not fixed cells.
    const CaretBox box = e.view.layout->caretRect(e.view.text, 2);
    // Offset 2 lies just after the tab, which runs from column 1 to the stop at column 4: 4 * 6.5
    // = 26 px.
    EXPECT_FLOAT_EQ(box.x, 4 * kFakeCell);
    EXPECT_FLOAT_EQ(box.height, e.view.lineHeight);
    EXPECT_FALSE(e.view.layout->caretRect(e.view.text, 5).present);
    // A second call keeps the same line view.
    const LineView* before = lineViewOf(e.view);
    setTextSystem(e.view, &sys);
    EXPECT_EQ(lineViewOf(e.view), before);
}

// Each case applies a first wrap setting, lays out a line, applies a second setting and checks
// whether the layout survived.
TEST(ViewSetup, WrapChangesDropOnlyWhatMoved) {
    struct Case {
        bool wrap;
        float width;
        bool nextWrap;
        float nextWidth;
        bool dropped;
        float storedWidth;
    };
    // In the last case the width of -5 is stored as 0, but the mode still changes, so everything
    // is dropped.
    const Case cases[] = {
        {false, 0, false, 500, false, 0},       // wrapping off: the width does not matter
        {true, 100, true, 100.7F, false, 100},  // the same whole pixel
        {true, 100, true, 120, true, 120},     {false, 0, true, 80.5F, true, 80},
        {true, 100, false, 100, true, 100},    {false, 0, true, -5, true, 0},
    };
    for (const Case& c : cases) {
        Laid t("one two three\nfour");
        setWrap(t.e.view, c.wrap, c.width);
        t.lines().line(0);
        // A mark other than 0 shows whether the second call sent the onward measurement back to
        // the top.
        t.e.view.wrapScan.at = 1;
        setWrap(t.e.view, c.nextWrap, c.nextWidth);
        EXPECT_EQ(t.lines().cache().has(0), !c.dropped) << c.nextWidth;
        EXPECT_EQ(t.e.view.wrap, c.nextWrap);
        EXPECT_FLOAT_EQ(t.e.view.wrapWidth, c.storedWidth) << c.nextWidth;
        const WrapRows& wraps = t.e.view.layout->lineHeights().wraps;
        EXPECT_EQ(wraps.on(), c.nextWrap);
        if (c.dropped) {
            EXPECT_EQ(t.e.view.wrapScan.at, 0);
            EXPECT_EQ(wraps.known(), 0);
            EXPECT_EQ(t.e.view.measured.widest(), 0);
        }
    }
}

TEST(ViewSetup, WrappedRowsAnswerGeometry) {
    Laid t("aaa bbb ccc\nxy");
    // Four cells, 26 px, hold one word and its space.
    setWrap(t.e.view, true, 4 * kFakeCell);
    const float h = t.e.view.lineHeight;
    t.lines().line(0);
    // "aaa ", "bbb ", "ccc": the second line starts three rows down.
    EXPECT_DOUBLE_EQ(t.e.view.layout->caretRect(t.e.view.text, 13).y, 3 * h);
    EXPECT_DOUBLE_EQ(t.e.view.layout->lineHeights().top(1), 3 * h);
    // A y of 1.5 rows falls in the second row, which starts at offset 4; one cell to the right
    // gives 5.
    EXPECT_EQ(t.e.view.layout->offsetAt(t.e.view.text, kFakeCell, 1.5 * h), 5);
}

TEST(ViewSetup, SetBufferAttachesOnce) {
    Laid t("abc\ndef");
    t.lines().line(1);
    setBuffer(t.e.view, t.e.view.buf);
    EXPECT_TRUE(t.lines().cache().has(1));
    auto other = NewBuffer("x\ny\nz");
    editBuffer(*other, {{0, 0, "w"}});
    // Row counts are kept per line only while wrapping is on, so the check of wraps.lines() below
    // needs it.
    setWrap(t.e.view, true, 100);
    const int gen = t.e.view.highlighterGen;
    t.guessTokens();
    setBuffer(t.e.view, other);
    EXPECT_EQ(t.e.view.text.String(), "wx\ny\nz");
    EXPECT_EQ(t.e.view.version, other->textAndVersion().second);
    EXPECT_EQ(t.e.view.highlighter, nullptr);
    EXPECT_GT(t.e.view.highlighterGen, gen);
    EXPECT_EQ(t.lines().cache().size(), 0U);
    EXPECT_EQ(t.e.view.layout->lineHeights().n, 3);
    EXPECT_EQ(t.e.view.layout->lineHeights().wraps.lines(), 3);
}

TEST(ViewSetup, GuessedTokensAreRefreshedOnceConfirmed) {
    Laid t("some text");
    t.faces();
    t.guessTokens();
    // Cleared so that the check below proves that laying out the line set it.
    t.e.view.approx = false;
    LineLayout& first = t.lines().line(0);
    EXPECT_FALSE(first.exact);
    EXPECT_TRUE(t.e.view.approx);
    ASSERT_EQ(first.toks.size(), 1U);
    EXPECT_EQ(first.toks[0].Kind, TokenKind::Comment);

    // Turns the guess into a final answer of another kind while carrying the call count over.
    t.guesses = {TokenKind::Keyword, true, t.guesses.calls};
    const int calls = t.guesses.calls;
    LineLayout& again = t.lines().line(0);
    EXPECT_EQ(&again, &first);  // plain faces: recoloured, not laid out again
    EXPECT_TRUE(again.exact);
    EXPECT_EQ(again.toks[0].Kind, TokenKind::Keyword);
    EXPECT_EQ(t.guesses.calls, calls + 1);
    t.lines().line(0);
    EXPECT_EQ(t.guesses.calls, calls + 1);  // final tokens are not asked again
    // Bracket and fold decisions read the laid-out tokens.
    const std::span<const Token> toks = lineTokens(t.e, 0, "some text");
    // Equal data pointers show that lineTokens hands out the cached tokens themselves, without
    // asking the highlighter again.
    EXPECT_EQ(toks.data(), again.toks.data());
    EXPECT_EQ(t.guesses.calls, calls + 1);
}

// Here the final token kind is bold while the guessed one is not, so recolouring is not enough and
// the line needs new face runs.
TEST(ViewSetup, GuessedTokensThatMoveFacesRelayTheLine) {
    Laid t("some text");
    t.faces(TokenKind::Keyword);
    t.guessTokens();
    t.lines().line(0);
    EXPECT_TRUE(t.lines().line(0).faces.empty());  // a comment is in the base face
    t.guesses.kind = TokenKind::Keyword;
    t.guesses.exact = true;
    const LineLayout& l = t.lines().line(0);
    EXPECT_TRUE(l.exact);
    ASSERT_FALSE(l.faces.empty());
    EXPECT_EQ(l.faces[0].face, Face::bold);
}

TEST(ViewSetup, ANewVersionDropsTheLayoutsAndFollowsTheHighlighter) {
    Laid t("abc\ndef\nghi");
    // At 1000 px no line wraps, so the test is about which counts remain known, not about their
    // values.
    setWrap(t.e.view, true, 1000);
    for (int64_t i = 0; i < 3; i++)
        t.lines().line(i);
    t.e.view.wrapScan.at = 3;
    editBuffer(*t.e.view.buf, {{5, 5, "\n"}});
    t.e.sync();
    EXPECT_EQ(t.lines().cache().size(), 0U);
    EXPECT_EQ(t.e.view.wrapScan.at, 1);
    const WrapRows& wraps = t.e.view.layout->lineHeights().wraps;
    EXPECT_EQ(wraps.lines(), 4);
    EXPECT_TRUE(wraps.measured(0));
    EXPECT_FALSE(wraps.measured(1));
    EXPECT_FALSE(wraps.measured(2));
    EXPECT_TRUE(wraps.measured(3));
    EXPECT_EQ(t.e.view.layout->lineHeights().n, 4);

    const int gen = t.e.view.highlighterGen;
    t.lines().line(0);
    t.own.Name = "Guessing";
    t.own.Highlighter = [&t](const Snapshot&, std::function<void()>) {
        return std::make_unique<GuessingHighlighter>(t.guesses);
    };
    t.e.view.buf->SetLanguage(&t.own);
    editBuffer(*t.e.view.buf, {{0, 0, "x"}});
    t.e.sync();
    EXPECT_NE(t.e.view.highlighter, nullptr);
    EXPECT_GT(t.e.view.highlighterGen, gen);
    EXPECT_EQ(t.lines().line(0).toks.size(), 1U);
}

TEST(ViewSetup, EndFramePrunesTheLineCacheAndRotatesShapes) {
    Laid t("x");
    std::string s;
    for (int i = 0; i < 600; i++)
        s += "line\n";
    editBuffer(*t.e.view.buf, {{0, 1, s}});
    t.e.sync();
    for (int64_t i = 0; i < 600; i++)
        t.lines().line(i);
    for (int frame = 0; frame < 3; frame++) {
        t.lines().line(5);
        endFrame(t.e.view);
    }
    EXPECT_EQ(t.lines().cache().size(), 1U);
    EXPECT_TRUE(t.lines().cache().has(5));
}

}  // namespace
}  // namespace tolva::editor
