/*
 * Exercises the state an editor keeps beside its buffer, mostly by setting fields directly and
 * reading them back. The Init tests call init for a first build, for the same buffer again and for
 * another buffer, and check what is set once, taken every time, cleared or kept. The others change
 * the buffer behind the editor's back, or type through it, and check that selections, marks and
 * the completion list keep up after sync or retry.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include "editor/editor.h"
#include "editor/syntax/languages.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/theme.h"

namespace tolva::editor {
namespace {

// Edits the buffer under its own lock without going through an editor, as a second view would. An
// editor on the same buffer keeps its old text until it syncs.
void editElsewhere(Buffer& b, std::vector<Edit> batch) {
    Buffer::Locked l(b);
    b.editEnds(l, batch, {}, EditKind::none, nullptr, {});
}

TEST(Init, FirstUseSetsTheTextStyleAndTheme) {
    Editor e;
    const platform::ui::Theme ui;
    Options o;
    // Beyond the accepted range: the view ends up with 16.
    o.tabSize = 40;
    e.init(NewBuffer("one\ntwo"), ui, o);
    EXPECT_EQ(e.view.text.String(), "one\ntwo");
    EXPECT_EQ(e.view.version, e.view.buf->Version());
    EXPECT_EQ(e.view.font.family, "monospace");
    EXPECT_EQ(e.view.font.size, 13);
    // No line height is given, so it is 1.5 times 13, or 19.5, rounded to whole pixels.
    EXPECT_EQ(e.view.lineHeight, 20);
    EXPECT_EQ(e.view.layout->lineHeights().lh, 20);
    EXPECT_EQ(e.view.tabSize, 16);
    EXPECT_EQ(e.barStyle.trackWidth, ui.scrollbar.trackWidth);
    EXPECT_EQ(e.barStyle.thumb, ui.scrollbar.thumb);
    EXPECT_EQ(e.theme, resolve(nullptr, ui));
    EXPECT_EQ(e.sels, (std::vector<Sel>{{0, 0, -1, 0}}));

    // Later builds keep the style; the options are taken every time.
    Options later;
    // On the editor above, size 20 and line height 2 have no effect, since its text style was
    // fixed by the first build. The fresh editor below takes them and gets 20 times 2, or 40.
    later.font.size = 20;
    later.lineHeight = 2;
    later.scrollbar = platform::ui::ScrollbarStyle{};
    later.scrollbar->trackWidth = 6;
    later.readOnly = true;
    e.init(e.view.buf, ui, later);
    EXPECT_EQ(e.view.lineHeight, 20);
    EXPECT_EQ(e.barStyle.trackWidth, 6);
    EXPECT_TRUE(e.options.readOnly);

    Editor styled;
    // A theme without a track width, to show the order of fallbacks: the host's width if it isn't
    // zero, then the theme's, then 10.
    platform::ui::Theme noTrack;
    noTrack.scrollbar.trackWidth = 0;
    styled.init(NewBuffer(""), noTrack, later);
    EXPECT_EQ(styled.view.lineHeight, 40);
    EXPECT_EQ(styled.barStyle.trackWidth, 6);
    later.scrollbar->trackWidth = 0;
    styled.init(styled.view.buf, noTrack, later);
    EXPECT_EQ(styled.barStyle.trackWidth, 10);
    styled.init(styled.view.buf, ui, later);
    EXPECT_EQ(styled.barStyle.trackWidth, ui.scrollbar.trackWidth);
}

TEST(Init, AnotherBufferStartsAfresh) {
    Editor e;
    const platform::ui::Theme ui;
    e.init(NewBuffer("hello world\nsecond\nthird\nfourth"), ui, {});
    // The ID is drawn from nextID, so the counter has moved on before the buffer is switched.
    e.setSels({{3, 8, -1, e.nextID++}}, Reveal::keep);
    e.folds = {{0, 2}};
    e.autoclosed = {{1, 4, ")"}};
    e.marked = {{1, 2}};
    e.markedActive = true;
    e.diags = {{1, 3, Severity::error, "bad", ""}};
    e.setSuggestion(3, "ghost");
    e.complete.shown = true;
    e.hover.shown = true;
    e.goTo.open = true;
    e.reveal.boxAt = 4;
    e.reveal.last = 4;
    e.scroll.y = 60;
    e.scroll.x = 7;
    e.scroll.anchorLine = 3;
    e.scroll.anchorRows = true;
    e.detectIndent();
    e.popup.shown = true;
    e.reveal.level = Reveal::centre;
    // Taken just before the switch: the new caret must get this ID, which shows that the counter
    // goes on across buffers instead of starting again at zero.
    const int64_t id = e.nextID;

    e.init(NewBuffer("other"), ui, {});
    EXPECT_EQ(e.view.text.String(), "other");
    EXPECT_EQ(e.sels, (std::vector<Sel>{{0, 0, -1, id}}));
    EXPECT_EQ(e.nextID, id + 1);
    EXPECT_TRUE(e.selUndo.empty());
    EXPECT_TRUE(e.selRedo.empty());
    EXPECT_TRUE(e.folds.empty());
    // hiddenSpans compares the folds with its snapshot, so clearing the folds is enough to empty
    // it.
    EXPECT_TRUE(e.hiddenSpans().empty());
    EXPECT_TRUE(e.autoclosed.empty());
    EXPECT_TRUE(e.marked.empty());
    EXPECT_FALSE(e.markedActive);
    EXPECT_TRUE(e.diags.empty());
    EXPECT_TRUE(e.suggestion.empty());
    EXPECT_TRUE(e.view.inlays.empty());
    EXPECT_FALSE(e.complete.shown);
    EXPECT_FALSE(e.hover.shown);
    EXPECT_FALSE(e.goTo.open);
    EXPECT_EQ(e.reveal.boxAt, -1);
    EXPECT_EQ(e.reveal.last, -1);
    EXPECT_EQ(e.scroll.y, 0);
    EXPECT_EQ(e.scroll.x, 0);
    EXPECT_EQ(e.scroll.anchorLine, 0);
    EXPECT_FALSE(e.scroll.anchorRows);
    EXPECT_FALSE(e.indentCache.known);
    // The popup and the pending reveal stay.
    EXPECT_TRUE(e.popup.shown);
    EXPECT_EQ(e.reveal.level, Reveal::centre);

    // The same buffer again changes nothing.
    e.setSels({{2, 2, -1, e.nextID++}}, Reveal::none);
    e.init(e.view.buf, ui, {});
    EXPECT_EQ(e.sels[0].head, 2);
}

// Each row sets one piece of state between two builds with different buffers, then checks it. The
// rows down to "gesture" expect it to be cleared or marked for recomputing; from "find query" on
// they expect it to survive.
TEST(Init, ResetForBufferClearsWhatBelongsToTheBufferAndKeepsTheRest) {
    struct Row {
        const char* what;
        std::function<void(Editor&)> set;
        // Whether the record shows what a reset leaves.
        std::function<bool(const Editor&)> after;
    };
    // The first row's lambda captures this by reference, so it has to outlive the table.
    Replacement repl;
    repl.Start = 1;
    repl.End = 3;
    // Not everything goes back to its initial value. The replacement version moves on from 7 to 8,
    // so a result kept for version 7 can't pass for current, and line styles and blocks are
    // emptied and also flagged as out of date.
    const std::vector<Row> rows = {
        {"replacements", [&](Editor& e) { e.view.repls = {repl}; },
         [](const Editor& e) { return e.view.repls.empty(); }},
        {"crossing flags", [](Editor& e) { e.view.replCross = {true}; },
         [](const Editor& e) { return e.view.replCross.empty(); }},
        {"widget count", [](Editor& e) { e.view.contents = 2; },
         [](const Editor& e) { return e.view.contents == 0; }},
        {"replacement version", [](Editor& e) { e.view.replVersion = 7; },
         [](const Editor& e) { return e.view.replVersion == 8; }},
        {"replaced lines", [](Editor& e) { e.view.replHiddenOK = true; },
         [](const Editor& e) { return !e.view.replHiddenOK; }},
        {"line styles", [](Editor& e) { e.view.lineStyles = {AppLineStyle{}}; },
         [](const Editor& e) { return e.view.lineStyles.empty() && e.view.stylesDirty; }},
        {"blocks", [](Editor& e) { e.view.blocks.list.push_back({}); },
         [](const Editor& e) { return e.view.blocks.list.empty() && e.view.blocks.stale; }},
        {"find scope",
         [](Editor& e) {
             e.find.scope = std::vector<Sel>{{1, 2, -1, 5}};
         },
         [](const Editor& e) { return !e.find.scope.has_value(); }},
        {"find results", [](Editor& e) { e.find.stale = false; },
         [](const Editor& e) { return e.find.stale; }},
        {"lowered text", [](Editor& e) { e.find.lower = "hello"; },
         [](const Editor& e) { return e.find.lower.empty() && e.find.lowerVer == 0; }},
        {"gesture", [](Editor& e) { e.gesture.active = true; },
         [](const Editor& e) { return !e.gesture.active; }},
        {"find query", [](Editor& e) { e.find.query = "needle"; },
         [](const Editor& e) { return e.find.query == "needle"; }},
        {"find bar", [](Editor& e) { e.find.open = true; },
         [](const Editor& e) { return e.find.open; }},
        {"popup", [](Editor& e) { e.popup.shown = true; },
         [](const Editor& e) { return e.popup.shown; }},
        {"reveal", [](Editor& e) { e.reveal.level = Reveal::centre; },
         [](const Editor& e) { return e.reveal.level == Reveal::centre; }},
    };
    const platform::ui::Theme ui;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh editor for each row keeps one row's state from hiding or causing another's
        // result. The state is set after the first build, so that only the change of buffer can
        // clear it.
        Editor e;
        e.init(NewBuffer("one\ntwo"), ui, {});
        r.set(e);
        e.init(NewBuffer("other"), ui, {});
        EXPECT_TRUE(r.after(e));
    }
}

TEST(Init, TakesTheThemesFacesAndTheReadOnlyFlag) {
    Editor e;
    e.view.layout = std::make_shared<FixedLayout>();
    const platform::ui::Theme ui;
    auto theme = std::make_shared<Theme>();
    // Keyword, comment and heading cover bold, italic and both together, which must map to three
    // different faces; the other kinds stay at the default face.
    theme->Tokens[size_t(TokenKind::Keyword)].Bold = true;
    theme->Tokens[size_t(TokenKind::Comment)].Italic = true;
    theme->Tokens[size_t(TokenKind::Heading)].Bold = true;
    theme->Tokens[size_t(TokenKind::Heading)].Italic = true;
    Options o;
    o.theme = theme;
    o.readOnly = true;
    e.frameNow = std::chrono::seconds(5);
    e.init(NewBuffer("x"), ui, o);
    std::array<Face, kTokenKindCount> want{};
    want[size_t(TokenKind::Keyword)] = Face::bold;
    want[size_t(TokenKind::Comment)] = Face::italic;
    want[size_t(TokenKind::Heading)] = Face::boldItalic;
    EXPECT_EQ(e.view.faces, want);
    EXPECT_TRUE(e.view.styled);
    EXPECT_TRUE(e.view.readOnly);
    EXPECT_EQ(e.view.theme, e.theme);
    EXPECT_EQ(e.view.theme, resolve(theme.get(), ui));
    // The blink starts with the first build only.
    EXPECT_EQ(e.blink.start, std::chrono::seconds(5));
    // Same buffer, later frame time: the blink must still count from 5 seconds. The theme and the
    // read-only flag, unlike the text style, are taken again, so the plain theme wipes the faces
    // and the flag drops.
    e.frameNow = std::chrono::seconds(9);
    Options plain;
    plain.theme = std::make_shared<Theme>();
    e.init(e.view.buf, ui, plain);
    EXPECT_EQ(e.blink.start, std::chrono::seconds(5));
    EXPECT_EQ(e.view.faces, (std::array<Face, kTokenKindCount>{}));
    EXPECT_FALSE(e.view.styled);
    EXPECT_FALSE(e.view.readOnly);
}

TEST(Init, HiddenScrollBarsCancelADrag) {
    Editor e;
    const platform::ui::Theme ui;
    e.init(NewBuffer("x"), ui, {});
    // Stands for a drag in progress. A build with default options must leave it alone, so that the
    // second build shows hiding the bars to be the cause.
    e.scrollbar = {true, true, 4};
    e.init(e.view.buf, ui, {});
    EXPECT_TRUE(e.scrollbar.active);
    Options hidden;
    hidden.hideScrollbars = true;
    e.init(e.view.buf, ui, hidden);
    EXPECT_FALSE(e.scrollbar.active);
}

TEST(Init, MeasuresTheFirstStyleWithTheViewsTextSystem) {
    // Declared before the editor, so it is destroyed after it: the view keeps a pointer to it.
    platform::text::FakeTextSystem sys;
    Editor e;
    // Has to come before init, because the first build measures the font.
    setTextSystem(e.view, &sys);
    Options o;
    o.font.size = 20;
    e.init(NewBuffer("x"), {}, o);
    // All of it follows from size 20: the line height is 1.5 times that, and the fake system gives
    // half of it as the character width and four fifths as the ascent.
    EXPECT_EQ(e.view.lineHeight, 30);
    EXPECT_EQ(e.view.scale, 1);
    EXPECT_FLOAT_EQ(e.view.charWidth, 10);
    EXPECT_FLOAT_EQ(e.view.ascent, 16);
    EXPECT_EQ(e.view.widths.sys(), &sys);
}

TEST(Retry, RunsAgainstTheCaughtUpText) {
    Editor e;
    e.view.buf = NewBuffer("abc");
    e.sync();
    e.sels = {{3, 3, -1, 1}};
    int attempts = 0;
    // The first attempt finds the buffer at ">>abc" while the view still holds "abc", so it can't
    // apply. Retry catches up, which carries the caret from 3 to 5, and the second attempt types
    // "!" there and leaves it at 6.
    const bool done = e.retry([&] {
        // Another view types between the catch-up and the first attempt.
        if (++attempts == 1) editElsewhere(*e.view.buf, {{0, 0, ">>"}});
        return e.replaceEach(EditKind::typing, false, [](size_t) { return std::string("!"); });
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(e.stale);
    EXPECT_EQ(e.view.text.String(), ">>abc!");
    EXPECT_EQ(e.sels[0].head, 6);
}

TEST(Retry, ReturnsTheFirstCurrentResult) {
    Editor e;
    e.view.buf = NewBuffer("x");
    // A flag left over from before the call must be cleared by it. Here the callable returns an
    // int, so retry passes on the callable's own result type.
    e.stale = true;
    EXPECT_EQ(e.retry([] { return 7; }), 7);
    EXPECT_FALSE(e.stale);
}

// Follows a selection on "world" between two versions of a buffer, first through the logged edits,
// then by comparing the two texts.
TEST(FollowSels, CarriesThroughLaterEntriesOrADiff) {
    auto buf = NewBuffer("hello world");
    const auto [text0, v0] = buf->textAndVersion();
    editElsewhere(*buf, {{0, 0, "1 "}});
    editElsewhere(*buf, {{4, 4, "2 "}});
    const auto [text2, v2] = buf->textAndVersion();
    editElsewhere(*buf, {{0, 0, "later "}});

    std::vector<Sel> list = {{6, 11, -1, 1}};
    // From a version to itself nothing moves, even though the buffer has later edits.
    followSels(*buf, list, v0, text0, v0, text0);
    EXPECT_EQ(list, (std::vector<Sel>{{6, 11, -1, 1}}));
    // Stops at the target version: the third edit is not applied.
    followSels(*buf, list, v0, text0, v2, text2);
    EXPECT_EQ(list, (std::vector<Sel>{{10, 15, -1, 1}}));

    // With the log trimmed, the texts' difference carries them.
    auto trimmed = NewBuffer("a\nb\nc");
    const auto [start, sv] = trimmed->textAndVersion();
    // Enough edits to push the starting version out of the log. Each puts two bytes in front, so
    // "c" goes from 4 to 604 and is still the last byte of the text.
    for (int i = 0; i < 300; i++)
        editElsewhere(*trimmed, {{0, 0, "x\n"}});
    const auto [now, nv] = trimmed->textAndVersion();
    std::vector<Sel> onC = {{4, 4, -1, 2}};
    followSels(*trimmed, onC, sv, start, nv, now);
    EXPECT_EQ(onC[0].head, now.Len() - 1);
}

TEST(AfterTyping, AsksOrCloses) {
    Editor e;
    e.view.buf = NewBuffer("");
    e.sync();
    std::vector<CompletionRequest> asked;
    e.afterTyping("a");  // no host: nothing
    // From here on, each insert reaches afterTyping by itself, and the requests collect in order.
    e.options.onCompletion = [&](const CompletionRequest& r) { asked.push_back(r); };
    e.insert("a");
    // The count is asserted, not just expected, since the next lines index into the list.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Prefix, "a");
    EXPECT_FALSE(asked[0].Explicit);
    EXPECT_EQ(asked[0].Offset, 1);
    // A dot asks again with an empty prefix: the word before it is not carried over.
    e.insert(".");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Prefix, "");
    // An open list is faked so that the space has something to close; it must also drop the items
    // and send no request.
    e.complete.shown = true;
    e.complete.items.resize(1);
    e.insert(" ");
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(e.complete.shown);
    EXPECT_TRUE(e.complete.items.empty());
}

TEST(Undo, ClosesTheCompletionList) {
    Editor e;
    e.view.buf = NewBuffer("");
    e.sync();
    e.insert("ab");
    // Set by hand, as no host is there to open the list.
    e.complete.shown = true;
    EXPECT_TRUE(e.undo(false));
    EXPECT_FALSE(e.complete.shown);
    EXPECT_EQ(e.view.text.String(), "");
}

TEST(SyncMarks, MovesDiagnosticsInlaysAndCompletionAnchorsAndClosesTheHover) {
    Editor e;
    e.view.buf = NewBuffer("0123456789");
    e.sync();
    // The first diagnostic is empty and lies before both edits, so it must stay where it is. The
    // second spans the insertion point at 4 and ends inside the range removed later.
    e.diags = {{2, 2, Severity::error, "a", ""}, {4, 6, Severity::warning, "b", ""}};
    e.view.inlays = {{4, "hint", InlayKind::host, ""}};
    e.complete.at = 4;
    e.complete.caret = 4;
    e.hover.shown = true;
    e.hover.text = "card";
    // Both edits use offsets of the text before the batch: "xy" goes in at 4, and 5 to 7 removes
    // the old "56", not what stands there after the insertion.
    editElsewhere(*e.view.buf, {{4, 4, "xy"}, {5, 7, ""}});
    e.sync();
    EXPECT_EQ(e.view.text.String(), "0123xy4789");
    EXPECT_EQ(e.diags[0].Start, 2);
    EXPECT_EQ(e.diags[0].End, 2);
    // The start goes after the insertion, the end before text removed under it.
    EXPECT_EQ(e.diags[1].Start, 6);
    EXPECT_EQ(e.diags[1].End, 7);
    EXPECT_EQ(e.view.inlays[0].at, 6);
    // The two completion offsets start equal but part here: the anchor stays before the inserted
    // "xy" while the caret goes after it, so the text between them is what was typed.
    EXPECT_EQ(e.complete.at, 4);
    EXPECT_EQ(e.complete.caret, 6);
    EXPECT_FALSE(e.hover.shown);
    EXPECT_TRUE(e.hover.text.empty());
}

}  // namespace
}  // namespace tolva::editor
