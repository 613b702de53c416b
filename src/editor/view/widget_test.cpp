/*
 * Checks the editor element from outside: keys, pointer moves and time go in through the harness,
 * and the text, element rectangles, accessibility node and drawn colours are read back. A change
 * made directly to the State reaches the elements in a build, so such tests call rebuild() and
 * then frame() before they look. Most of the setup is an EditorWindow; tests that need two
 * editors, an enclosing scroll view or a bare record make a Harness of their own.
 */
#include "editor/view/widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/syntax/languages.h"
#include "editor/view/accessibility.h"
#include "editor/view/widget_testing.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
using std::chrono::milliseconds;
using testing::EditorWindow;

// "line 0" to "line n-1", without a final break.
std::string numberedLines(int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += "line " + std::to_string(i) + (i + 1 < n ? "\n" : "");
    return s;
}

// With an empty text EditorWindow leaves Document null, so the build itself has to supply the
// buffer. The pointer is compared across a second build because a buffer made anew each frame
// would lose what was typed.
TEST(Widget, AMissingBufferIsCreatedOnceAndKept) {
    EditorWindow w;
    ASSERT_NE(w.s.Document, nullptr);
    const auto first = w.s.Document;
    w.h->window().rebuild();
    w.h->frame();
    EXPECT_EQ(w.s.Document, first);
    EXPECT_EQ(w.text(), "");
    w.focus();
    w.h->type("hi");
    EXPECT_EQ(w.text(), "hi");
}

// The distinct colours of the drawn text that holds `needle`.
std::set<std::uint32_t> colorsOfText(const ui::DisplayList& list, std::string_view needle) {
    // Packs the four channels into one integer, which the set can order and compare.
    auto packed = [](ui::Color c) {
        return std::uint32_t(c.r) << 24 | std::uint32_t(c.g) << 16 | std::uint32_t(c.b) << 8 | c.a;
    };
    std::set<std::uint32_t> out;
    for (const ui::DrawOp& op : list.ops()) {
        const auto* t = std::get_if<ui::DrawText>(&op);
        // The base colour and the colours of all runs of a matching text count, also of runs
        // outside the needle. Plain text therefore gives one colour and highlighted text at least
        // two.
        if (!t || list.textOf(*t).find(needle) == std::string_view::npos) continue;
        out.insert(packed(t->color));
        for (const ui::ColorRun& r : list.runsOf(*t))
            out.insert(packed(r.color));
    }
    return out;
}

// A document with a language is in colour from the first frame that shows
// it, with nothing typed or clicked: in a new editor, and in one given
// another document (a tab moved or restored).
TEST(Widget, TheFirstFrameOfADocumentIsHighlighted) {
    auto goDocument = [] {
        auto b = NewBuffer("package main\n\nfunc main() {}\n");
        b->SetLanguage(LanguageNamed("Go"));
        return b;
    };
    EditorWindow fresh("", [&](State& s) {
        // The host function runs before every build, so it sets the document only while the
        // present one has no language. Setting it each time would give the editor a new buffer in
        // every build, and no frame would be a later one.
        if (!s.Document || !s.Document->Language()) s.Document = goDocument();
    });
    // No rebuild or frame is requested before this line: the list is what the harness has drawn
    // right after construction.
    EXPECT_GE(colorsOfText(fresh.h->displayList(), "package").size(), 2u) << "a new editor";

    EditorWindow switched("package plain\n");
    switched.h->frame();
    // Fixes the starting point: the plain document shows one colour, so the count after the switch
    // has something to differ from.
    ASSERT_EQ(colorsOfText(switched.h->displayList(), "package").size(), 1u);
    switched.s.Document = goDocument();
    switched.h->window().rebuild();
    switched.h->frame();
    EXPECT_GE(colorsOfText(switched.h->displayList(), "package").size(), 2u)
        << "an editor given another document";
}

// A label that is given wins, on a comparison side too. An empty one falls back to a name that
// depends on whether there is a decor and, if so, on its old flag.
TEST(Widget, LabelsNameTheEditorOrTheComparisonSide) {
    struct LabelCase {
        const char* label;
        int side;  // 0 none, 1 new, 2 old
        const char* read;
    };
    const LabelCase cases[] = {
        {"", 0, "Code editor"},    {"", 1, "New text"},       {"", 2, "Old text"},
        {"main.go", 2, "main.go"}, {"main.go", 0, "main.go"},
    };
    for (const LabelCase& c : cases) {
        Editor e;
        auto buffer = NewBuffer("x");
        ui::Harness h([&](ui::Context& ctx) {
            Options o;
            o.label = c.label;
            // Without a decor the editor is no comparison side, so case 0 leaves the pointer null.
            if (c.side != 0) {
                o.decor = std::make_shared<SideDecor>();
                o.decor->old = c.side == 2;
            }
            return ui::column().child(build(e, ctx, buffer, o).grow());
        });
        auto docs = h.accessibility().findByRole(ui::Role::Document);
        ASSERT_EQ(docs.size(), 1u) << c.read;
        EXPECT_EQ(docs[0]->label, c.read);
    }
}

TEST(Widget, ReadOnlyAndInputMethodOptions) {
    struct InputCase {
        const char* name;
        bool readOnly, noInputMethod;
        bool wantsText, inputMethod;
        ui::AccessStates states;
    };
    const InputCase cases[] = {
        {"editable", false, false, true, true, ui::states::MultiLine},
        {"no input method", false, true, true, false, ui::states::MultiLine},
        {"read-only", true, false, false, false, ui::states::MultiLine | ui::states::ReadOnly},
    };
    for (const InputCase& c : cases) {
        EditorWindow w("abc", [&](State& s) {
            s.ReadOnly = c.readOnly;
            s.NoInputMethod = c.noInputMethod;
        });
        w.focus();
        EXPECT_TRUE(w.s.Focused()) << c.name;
        EXPECT_EQ(w.h->window().wantsTextInput(), c.wantsText) << c.name;
        EXPECT_EQ(w.h->window().inputMethodEnabled(), c.inputMethod) << c.name;
        ASSERT_NE(w.node(), nullptr);
        // The test itself gave the editor the focus, so that flag is masked out and the remaining
        // states must match exactly.
        EXPECT_EQ(w.node()->states & ~ui::states::Focused, c.states) << c.name;
        w.h->type("x");
        // focus() clicks at offset 0, so an accepted "x" lands in front of "abc". Turning the
        // input method off does not stop plain typing; only read-only does.
        EXPECT_EQ(w.text(), c.readOnly ? "abc" : "xabc") << c.name;
    }
}

TEST(Widget, TurningTheInputMethodOffDropsTheComposition) {
    bool off = false;
    // The flag is captured by reference and copied into the state before each build, so flipping
    // it below takes effect with the next rebuild.
    EditorWindow w("ab", [&](State& s) { s.NoInputMethod = off; });
    w.focus();
    w.h->compose("ni", 2, 2);
    EXPECT_TRUE(w.e().markedActive);
    // Composed text stands in the buffer while it is still marked, here in front of "ab".
    EXPECT_EQ(w.text(), "niab");
    off = true;
    w.h->window().rebuild();
    w.h->frame();
    // Dropping the composition removes the mark and keeps the text: "ni" stays, with the caret
    // behind it, which is why the "x" typed next gives "nixab".
    EXPECT_FALSE(w.e().markedActive);
    EXPECT_TRUE(w.e().marked.empty());
    EXPECT_FALSE(w.h->window().inputMethodEnabled());
    // The undo group ended: typing after it is a step of its own.
    w.h->type("x");
    EXPECT_EQ(w.text(), "nixab");
    w.h->key(ui::keys::Z, ui::mods::Ctrl);
    EXPECT_EQ(w.text(), "niab");
}

// During a composition a key counts as handled but changes neither text nor caret: "niab" stays
// and the caret remains at 2, behind "ni". The commit then replaces the marked "ni", so the result
// is "你ab" whichever key came before.
TEST(Widget, KeysDuringACompositionReachNoBinding) {
    for (ui::KeyCode k : {ui::keys::Backspace, ui::keys::Enter, ui::keys::Left, ui::keys::Delete}) {
        EditorWindow w("ab");
        w.focus();
        w.h->compose("ni", 2, 2);
        EXPECT_TRUE(w.h->key(k)) << k;
        EXPECT_EQ(w.text(), "niab") << k;
        EXPECT_EQ(w.s.Cursor(), 2) << k;
        // The commit decides.
        w.h->type("你");
        EXPECT_EQ(w.text(), "你ab") << k;
    }
}

TEST(Widget, HoverIsAskedAfterTheDelay) {
    struct DelayCase {
        milliseconds delay, fires;
    };
    // Zero and negative delays both fall back to 600 ms; a positive one is used as it is.
    for (const DelayCase c : {DelayCase{milliseconds(0), milliseconds(600)},
                              DelayCase{milliseconds(-5), milliseconds(600)},
                              DelayCase{milliseconds(200), milliseconds(200)}}) {
        std::vector<int64_t> asked;
        EditorWindow w("hello world", [&](State& s) {
            s.HoverDelay = c.delay;
            s.OnHover = [&asked](const HoverRequest& r) { asked.push_back(r.Offset); };
        });
        w.h->move(w.at(3));
        EXPECT_TRUE(w.e().hover.pending);
        // Stops one millisecond short of the delay and then steps the last one, so a request that
        // comes too early fails as well as one that comes too late.
        w.h->step(c.fires - milliseconds(1));
        EXPECT_TRUE(asked.empty()) << c.delay.count();
        w.h->step(milliseconds(1));
        ASSERT_EQ(asked.size(), 1u) << c.delay.count();
        EXPECT_EQ(asked[0], 3);
        EXPECT_TRUE(w.e().hover.byPointer);
    }
}

TEST(Widget, APointerHoverCardHidesAfterThePointerLeaves) {
    // Where the pointer goes after showing the card: away from both, or onto
    // the card, which keeps it.
    struct HideCase {
        const char* name;
        bool ontoCard, hides;
    };
    const HideCase cases[] = {
        {"pointer gone", false, true},
        {"over the card", true, false},
    };
    for (const HideCase& c : cases) {
        // Declared before the window, so it outlives the callbacks that refer to it. The host
        // function sets it before each build, and the hover callback reads it when it is called.
        State* state = nullptr;
        EditorWindow w("hello world", [&](State& s) {
            state = &s;
            s.OnHover = [&state](const HoverRequest& r) {
                state->ShowHover(r.Offset, r.Offset + 1, "doc", nullptr);
            };
        });
        w.h->move(w.at(3));
        // 600 ms is the default delay; the request then goes out, and the callback answers at once
        // with a card for the range from 3 to 4.
        w.h->step(milliseconds(600));
        ASSERT_TRUE(w.e().hover.shown) << c.name;
        // The card's key is nested in the key of its anchor, not directly in the editor's.
        const ui::Key card = ui::Key::within(w.key("code hover anchor"), ui::Key("code hover"));
        if (c.ontoCard) {
            const ui::Rect r = w.h->rect(card);
            ASSERT_GT(r.w, 0) << c.name;
            w.h->move({r.x + r.w / 2, r.y + r.h / 2});
        } else {
            w.h->leave();
        }
        // The hide time lies 300 ms after the frame that finds the pointer gone: at 299 ms the
        // card must still be shown, one millisecond later it must be closed. Over the card no hide
        // time is kept, so it stays.
        w.h->step(milliseconds(299));
        EXPECT_TRUE(w.e().hover.shown) << c.name;
        w.h->step(milliseconds(1));
        EXPECT_EQ(w.e().hover.shown, !c.hides) << c.name;
    }
}

TEST(Widget, PopupIsAnchoredClampedAndClosedByEdits) {
    struct PopupCase {
        const char* name;
        int64_t at, anchored;
    };
    // "hello" has five bytes, so 1000 is brought down to 5 and -4 up to 0.
    const PopupCase cases[] = {{"inside", 2, 2}, {"past the end", 1000, 5}, {"negative", -4, 0}};
    for (const PopupCase& c : cases) {
        EditorWindow w("hello");
        int built = 0;
        w.s.ShowPopup(c.at, [&built](ui::Context&, ui::El el) {
            built++;
            el.child(ui::text("popup"));
        });
        w.h->window().rebuild();
        w.h->frame();
        ASSERT_TRUE(w.s.PopupShown()) << c.name;
        EXPECT_GT(built, 0) << c.name;
        const ui::Rect anchor = w.h->rect(w.key("code popup anchor"));
        // Rect gives the caret relative to the editor's element, so the element's own x is added
        // before comparing with the anchor's place in the window.
        const auto [caret, ok] = w.s.Rect(c.anchored);
        ASSERT_TRUE(ok);
        EXPECT_EQ(anchor.x, w.rect().x + caret.x) << c.name;
        EXPECT_EQ(anchor.w, 1) << c.name;
        const ui::Rect popup = w.h->rect(w.key("code popup"));
        // The popup's top left corner hangs on the anchor's bottom left one, so it starts where
        // the anchor's height ends.
        EXPECT_EQ(popup.y, anchor.y + anchor.h) << c.name;
        // Focused when it opened.
        EXPECT_TRUE(w.h->window().focusedNode() == w.h->find(w.key("code popup"))) << c.name;
    }
    // Typing closes it.
    EditorWindow w("hello");
    w.focus();
    w.s.ShowPopup(1, [](ui::Context&, ui::El) {});
    w.h->frame();
    // The popup closes in the build after the edit, where popupAnchor finds that the view's
    // version has changed.
    w.s.Insert("x");
    w.h->window().rebuild();
    w.h->frame();
    EXPECT_FALSE(w.s.PopupShown());
    EXPECT_EQ(w.h->find(w.key("code popup")), nullptr);
    // Escape closes it and gives the focus back to the editor.
    w.s.ShowPopup(1, [](ui::Context&, ui::El) {});
    w.h->window().rebuild();
    w.h->frame();
    // The next build sees the focus it took.
    w.h->window().rebuild();
    w.h->frame();
    EXPECT_TRUE(w.e().popup.focused);
    w.h->key(ui::keys::Escape);
    EXPECT_FALSE(w.s.PopupShown());
    // A frame is enough here, because the popup's close handler has already asked for the rebuild.
    w.h->frame();
    EXPECT_TRUE(w.s.Focused());
}

TEST(Widget, APopupOnAFoldedLineCloses) {
    EditorWindow w("func a() {\n\tb()\n\tc()\n}\n");
    w.s.ShowPopup(12, [](ui::Context&, ui::El) {});
    w.h->window().rebuild();
    w.h->frame();
    ASSERT_TRUE(w.s.PopupShown());
    w.s.Fold(0);
    ASSERT_FALSE(w.s.Folded().empty());
    w.h->window().rebuild();
    w.h->frame();
    EXPECT_FALSE(w.s.PopupShown());
}

// An editor sized by its content takes the full height of its lines and leaves scrolling to the
// view around it, so its own scroll position stays 0 even when the wheel turns over it.
TEST(Widget, AContentSizedEditorIsAsTallAsItsLines) {
    State s;
    // There is no final break, which would add an empty line, so the height is exactly 1000 line
    // heights.
    s.Document = NewBuffer(numberedLines(1000));
    s.FitContent = true;
    ui::Harness h([&](ui::Context& c) { return ui::scroll().grow().child(View(c, s)); });
    h.window().rebuild();
    h.frame();
    Editor& e = *s.editor;
    ui::Node* n = h.find(elementKey(e));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->height, 1000 * e.view.lineHeight);
    EXPECT_EQ(e.scroll.y, 0);
    h.wheel({100, 100}, {0, 300});
    EXPECT_EQ(e.scroll.y, 0);
}

TEST(Widget, AHugeTextExposesTheLinesFromTheTop) {
    std::string text;
    int lines = 0;
    // Adds lines until the text is longer than 5 << 20, that is 5242880 bytes.
    while (text.size() <= size_t(5) << 20)
        text += "line " + std::to_string(lines++) + " " + std::string(60, 'x') + "\n";
    EditorWindow w(text);
    w.s.ScrollTo(1000);
    w.h->window().rebuild();
    w.h->frame();
    w.h->frame();
    ASSERT_EQ(w.e().scroll.anchorLine, 1000);
    const ui::AccessNode* n = w.node();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->value.starts_with("line 1000 "));
    EXPECT_TRUE(n->value.ends_with("line 1200 " + std::string(60, 'x')));
    EXPECT_EQ(std::count(n->value.begin(), n->value.end(), '\n'), 200);
    // Nothing has put the caret among the exposed lines, so the node reports no selection.
    EXPECT_EQ(n->selectionStart, -1);
    EXPECT_FALSE(n->lineBoxes.empty());
}

TEST(Widget, TheNodeCountsTheSelectionInCharacters) {
    EditorWindow w("añ世😀z", [](State& s) { s.Placeholder = "Type here"; });
    w.s.Select(1, 10);  // ñ世😀: 2 + 3 + 4 bytes
    w.h->window().rebuild();
    w.h->frame();
    const ui::AccessNode* n = w.node();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->value, "añ世😀z");
    // Byte 1 follows one character, and byte 10 follows four of 1, 2, 3 and 4 bytes, so the
    // selection runs from 1 to 4. The emoji counts once; in UTF-16 units the end would be 5.
    EXPECT_EQ(n->selectionStart, 1);
    EXPECT_EQ(n->selectionEnd, 4);
    EXPECT_EQ(n->placeholder, "Type here");
    EXPECT_EQ(n->lineBoxes.size(), 1u);
}

// Both editors use the same names for their popups, anchors and blocks, so only the part of the
// key that belongs to the editor can tell them apart.
TEST(Widget, TwoEditorsKeepTheirKeysApart) {
    State a, b;
    a.Document = NewBuffer("first");
    b.Document = NewBuffer("second");
    ui::Harness h([&](ui::Context& c) {
        return ui::row().grow().child(View(c, a).grow()).child(View(c, b).grow());
    });
    for (State* st : {&a, &b}) {
        Block block;
        block.Line = 0;
        block.Content = [](ui::Context&, ui::El el, const Block&) {
            el.child(ui::box().height(10));
        };
        st->SetBlocks({block});
    }
    a.ShowPopup(1, [](ui::Context&, ui::El el) { el.child(ui::text("A")); });
    b.ShowPopup(2, [](ui::Context&, ui::El el) { el.child(ui::text("B")); });
    h.window().rebuild();
    h.frame();
    ui::Node* pa = h.find(scopedKey(*a.editor, "code popup"));
    ui::Node* pb = h.find(scopedKey(*b.editor, "code popup"));
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    EXPECT_NE(pa, pb);
    const int64_t id = a.editor->view.blocks.list.at(0).id;
    // The ids must be equal for the block comparison to mean anything: with different ids the keys
    // would differ even without a scope.
    ASSERT_EQ(id, b.editor->view.blocks.list.at(0).id);
    const std::string block = "block " + std::to_string(id);
    // The first editor is the left one in the row, so each of its elements must be found further
    // left than its namesake.
    EXPECT_LT(h.rect(scopedKey(*a.editor, block)).x, h.rect(scopedKey(*b.editor, block)).x);
    EXPECT_LT(h.rect(scopedKey(*a.editor, "code popup anchor")).x,
              h.rect(scopedKey(*b.editor, "code popup anchor")).x);
    // A popup takes the focus when it opens and reacts to a press outside it, so both are closed
    // before the clicks that test the editors' own focus.
    a.ClosePopup();
    b.ClosePopup();
    h.window().rebuild();
    h.frame();
    const ui::Rect ra = h.rect(elementKey(*a.editor)), rb = h.rect(elementKey(*b.editor));
    h.click({ra.x + ra.w / 2, ra.y + 5});
    EXPECT_TRUE(a.Focused());
    EXPECT_FALSE(b.Focused());
    h.click({rb.x + rb.w / 2, rb.y + 5});
    EXPECT_FALSE(a.Focused());
    EXPECT_TRUE(b.Focused());
    h.type("!");
    EXPECT_EQ(a.Document->Snapshot().Text().String(), "first");
    // Where the "!" lands depends on the click, so the test asks only that the second text
    // changed.
    EXPECT_NE(b.Document->Snapshot().Text().String(), "second");
}

TEST(Widget, SetSelectionsSnapsIntoCharacters) {
    // "a" 1 byte, "ñ" 2 at 1, "世" 3 at 3, "😀" 4 at 6, then a stray
    // continuation byte at 10 and "z" at 11.
    const std::string text = "a\xC3\xB1\xE4\xB8\x96\xF0\x9F\x98\x80\x80z";
    struct SnapCase {
        int64_t given, snapped;
    };
    // An offset inside a character moves back to its first byte, as 9 does to 6. The stray byte at
    // 10 stands as a character of its own, so 10 stays. Offsets outside the text are clamped to
    // its ends, 0 and 12.
    const SnapCase cases[] = {
        {2, 1}, {4, 3}, {5, 3}, {7, 6}, {8, 6}, {9, 6}, {10, 10}, {11, 11}, {99, 12}, {-3, 0},
    };
    State s;
    s.Document = NewBuffer(text);
    for (const SnapCase& c : cases) {
        s.SetSelections({{c.given, c.given}});
        EXPECT_EQ(s.Cursor(), c.snapped) << c.given;
    }
    // Each end snaps by itself: 2 goes back to 1 and takes in the whole "ñ", while 8 goes back to
    // 6 and leaves the emoji out.
    s.SetSelections({{2, 8}});
    EXPECT_EQ(s.Selection().Anchor, 1);
    EXPECT_EQ(s.Selection().Head, 6);
}

}  // namespace
}  // namespace tolva::editor
