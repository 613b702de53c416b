/*
 * Drives State the way a host would: it sets public fields or calls methods, then compares text,
 * selections, folds and find results, looking into the Editor behind it where the public calls
 * don't show enough. Many tests start from withText, which gives a state with its own buffer.
 * Selections are written as anchor and head offsets, so a head below the anchor is a backwards
 * selection. Assigning Document takes effect at the next call that reaches the editor, and several
 * states may hold the same buffer, each with its own selections.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "editor/edit/clipboard.h"
#include "editor/edit/snippet.h"
#include "editor/editor.h"
#include "editor/state.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

using Sels = std::vector<Selection>;

// Inserted texts never match an earlier copy.
State withText(std::string_view text, const char* language = nullptr) {
    resetClipboard();
    State s;
    s.Document = NewBuffer(std::string(text));
    if (language) s.Document->SetLanguage(LanguageNamed(language));
    return s;
}

// The queries come before the check on Document because the field may be null in a new State;
// ensure() puts an empty buffer there.
TEST(StateHost, ZeroStateIsAWorkingEditor) {
    resetClipboard();
    State s;
    EXPECT_EQ(s.Selection(), (Selection{0, 0}));
    EXPECT_EQ(s.Cursor(), 0);
    ASSERT_NE(s.Document, nullptr);
    EXPECT_EQ(s.Document->String(), "");
    EXPECT_EQ(s.CursorPos(), (Pos{0, 0}));

    s.Insert("hello\nworld");
    EXPECT_EQ(s.Document->String(), "hello\nworld");
    // Lines and columns count from zero: the caret stands after all 11 characters, on the second
    // line at column 5.
    EXPECT_EQ(s.CursorPos(), (Pos{1, 5}));
    EXPECT_TRUE(s.Run(Command::moveLineStart));
    s.Insert("big ");
    EXPECT_EQ(s.Document->String(), "hello\nbig world");
    EXPECT_TRUE(s.Run(Command::selectAll));
    EXPECT_EQ(s.SelectedText(), "hello\nbig world");
    // Only the two inserts are undo steps. The caret move and the select-all between them are not,
    // so a third undo finds nothing and returns false.
    EXPECT_TRUE(s.Run(Command::undo));
    EXPECT_EQ(s.Document->String(), "hello\nworld");
    EXPECT_TRUE(s.Run(Command::undo));
    EXPECT_EQ(s.Document->String(), "");
    EXPECT_FALSE(s.Run(Command::undo));
    EXPECT_FALSE(s.Run(Command::none));
}

TEST(StateHost, SetSelectionsClampsAndTheLastIsPrimary) {
    struct Row {
        const char* name;
        Sels given;
        Sels all;
        Selection primary;
    };
    // With a text of length 10, an anchor of 99 stops at 10 while the head stays at 2, so the
    // direction survives clamping. The full list comes back in text order, but the primary is
    // still the entry given last, or the merged selection that took it in: {0, 4} and {3, 6}
    // become {0, 6}.
    const std::vector<Row> rows = {
        {"anchor past the end", {{99, 2}}, {{10, 2}}, {10, 2}},
        {"negative ends", {{-4, -1}}, {{0, 0}}, {0, 0}},
        {"last entry first in the text", {{6, 8}, {1, 2}}, {{1, 2}, {6, 8}}, {1, 2}},
        {"overlapping entries merge", {{0, 4}, {3, 6}}, {{0, 6}}, {0, 6}},
        {"one caret", {{5, 5}}, {{5, 5}}, {5, 5}},
        {"backwards", {{9, 3}, {1, 1}}, {{1, 1}, {9, 3}}, {1, 1}},
    };
    for (const Row& r : rows) {
        State s = withText("0123456789");
        s.SetSelections(r.given);
        EXPECT_EQ(s.Selections(), r.all) << r.name;
        EXPECT_EQ(s.Selection(), r.primary) << r.name;
        EXPECT_EQ(s.Cursor(), r.primary.Head) << r.name;
        EXPECT_EQ(s.editor->reveal.level, Reveal::keep) << r.name;
        for (const Sel& e : s.editor->sels)
            EXPECT_EQ(e.goal, -1) << r.name;
    }
}

TEST(StateHost, SetSelectionsRecordsForSelectionUndo) {
    State s = withText("one two three");
    // An empty list leaves the caret at the start and records no step for selection undo.
    s.SetSelections({});
    EXPECT_EQ(s.Selections(), (Sels{{0, 0}}));
    EXPECT_TRUE(s.editor->selUndo.empty());
    s.Select(4, 7);
    EXPECT_EQ(s.SelectedText(), "two");
    s.SetSelections({{0, 3}, {8, 13}});
    EXPECT_EQ(s.SelectedText(), "one\nthree");
    // Going back one step returns to the selection that SetSelections replaced, not to the first
    // caret.
    EXPECT_TRUE(s.Run(Command::undoSelection));
    EXPECT_EQ(s.Selections(), (Sels{{4, 7}}));
}

// The two lines of the inserted text are not dealt out one to each of the two selections. The
// first copy adds three characters, so the second selection starts at 3 + 3 = 6 and its caret ends
// at 6 + 3 = 9.
TEST(StateHost, InsertPutsTheWholeTextAtEverySelection) {
    State s = withText("ab\ncd");
    s.SetSelections({{0, 0}, {3, 5}});
    s.Insert("x\ny");
    EXPECT_EQ(s.Document->String(), "x\nyab\nx\ny");
    EXPECT_EQ(s.Selections(), (Sels{{3, 3}, {9, 9}}));
    // One undo step.
    EXPECT_TRUE(s.Run(Command::undo));
    EXPECT_EQ(s.Document->String(), "ab\ncd");

    // ensure() passes options() to the editor when it takes up another buffer, so the flag is set
    // together with a new Document.
    s.ReadOnly = true;
    s.Document = NewBuffer("fixed");
    s.Insert("no");
    EXPECT_EQ(s.Document->String(), "fixed");
    EXPECT_FALSE(s.Run(Command::deleteForward));
    EXPECT_EQ(s.Document->String(), "fixed");
}

// A column out of range stays on its own line: {1, 99} stops at 8, before the line break, and {1,
// -3} at 4. A line out of range drops the column altogether: {-1, 2} gives 0 and {99, 0} gives 12,
// the end of the text.
TEST(StateHost, GoToClampsThePosition) {
    struct Row {
        Pos pos;
        int64_t want;
    };
    // Lines start at 0, 4 and 9.
    const std::vector<Row> rows = {
        {{0, 0}, 0},   {{1, 2}, 6},  {{1, 99}, 8},  {{1, -3}, 4}, {{-1, 2}, 0},
        {{-5, -5}, 0}, {{3, 0}, 12}, {{99, 0}, 12}, {{2, 3}, 12}, {{2, 9}, 12},
    };
    for (const Row& r : rows) {
        State s = withText("one\ntwo!\nend");
        s.Select(1, 2);
        // Cleared first, so that the centre level seen below can only come from GoTo. The
        // non-empty selection above likewise shows that GoTo collapses it to a caret.
        s.editor->reveal.level = Reveal::none;
        s.GoTo(r.pos);
        EXPECT_EQ(s.Selections(), (Sels{{r.want, r.want}})) << r.pos.Line << ":" << r.pos.Col;
        EXPECT_EQ(s.editor->reveal.level, Reveal::centre);
        EXPECT_EQ(s.editor->reveal.boxAt, r.want);
        EXPECT_EQ(s.editor->reveal.last, r.want);
        EXPECT_EQ(s.editor->primary().goal, -1);
    }
}

TEST(StateHost, AnotherBufferStartsAfresh) {
    State s = withText("first text");
    s.Select(2, 5);
    // Keeps the first buffer alive, so its address cannot be reused and the pointer comparison
    // below means something.
    const std::shared_ptr<Buffer> first = s.Document;
    s.Document = NewBuffer("other");
    EXPECT_EQ(s.Selections(), (Sels{{0, 0}}));
    EXPECT_EQ(s.editor->view.text.String(), "other");
    // A null Document gets a new empty buffer; the state does not fall back to the one it held
    // before.
    s.Document = nullptr;
    EXPECT_EQ(s.Cursor(), 0);
    ASSERT_NE(s.Document, nullptr);
    EXPECT_NE(s.Document, first);
    EXPECT_EQ(s.Document->String(), "");
}

TEST(StateHost, StatesShareOneBuffer) {
    State a = withText("shared\n");
    State b;
    b.Document = a.Document;
    b.GoTo({1, 0});
    a.Insert(">> ");
    // b catches up with a's edit: its caret stays at the end.
    EXPECT_EQ(b.Cursor(), 10);
    b.Insert("tail");
    EXPECT_EQ(a.Document->String(), ">> shared\ntail");
    EXPECT_EQ(a.Cursor(), 3);
    EXPECT_EQ(a.SelectedText(), "");
    a.Select(0, 2);
    b.Select(3, 9);
    EXPECT_EQ(a.SelectedText(), ">>");
    EXPECT_EQ(b.SelectedText(), "shared");
    // A deletion in one state moves the other's selection.
    EXPECT_TRUE(a.Run(Command::backspace));
    EXPECT_EQ(b.SelectedText(), "shared");
    EXPECT_EQ(b.Selection(), (Selection{1, 7}));
}

// Random edits through several states of one buffer: every state's text and
// selections stay valid and agree with a plain string model.
TEST(StateHost, RandomEditsAcrossSharedStates) {
    // The same seed replays the same run, since each choice of state, action, position and text is
    // drawn from this one generator.
    for (uint64_t seed : tolva::testing::seeds(19, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        resetClipboard();
        std::vector<State> states(3);
        states[0].Document = NewBuffer("start\n");
        for (State& s : states)
            s.Document = states[0].Document;
        std::string model = "start\n";
        const std::vector<std::string> pieces = {"a", "\n", "xyz", "\n\n", ""};
        for (int step = 0; step < 300; step++) {
            State& s = states[rng() % states.size()];
            const auto length = static_cast<int64_t>(model.size());
            // Ranges from -1 to the length plus 1, one step outside the text on either side, so
            // clamping is exercised as well.
            const int64_t x = static_cast<int64_t>(rng() % (model.size() + 3)) - 1;
            const int64_t y = static_cast<int64_t>(rng() % (model.size() + 3)) - 1;
            switch (rng() % 4) {
                case 0: {
                    s.Select(x, y);
                    const Selection got = s.Selection();
                    EXPECT_EQ(got, (Selection{std::clamp<int64_t>(x, 0, length),
                                              std::clamp<int64_t>(y, 0, length)}));
                    break;
                }
                case 1: {
                    // Read before the edit, because Insert moves the selection and the model needs
                    // the range that was replaced.
                    const Selection at = s.Selection();
                    const std::string& piece = pieces[rng() % pieces.size()];
                    s.Insert(piece);
                    // Inserting an empty text changes nothing, even over a non-empty selection, so
                    // the model keeps the selected text.
                    if (!piece.empty()) {
                        model.replace(static_cast<size_t>(at.Start()),
                                      static_cast<size_t>(at.End() - at.Start()), piece);
                    }
                    break;
                }
                case 2: {
                    const Selection at = s.Selection();
                    // With a caret at offset 0 backspace must return false. If it returned true
                    // there, the erase at Head - 1 would be out of range and throw.
                    if (s.Run(Command::backspace)) {
                        if (!at.Empty()) {
                            model.erase(static_cast<size_t>(at.Start()),
                                        static_cast<size_t>(at.End() - at.Start()));
                        } else {
                            // One byte is one character here, as the starting text and all pieces
                            // are ASCII.
                            model.erase(static_cast<size_t>(at.Head - 1), 1);
                        }
                    }
                    break;
                }
                default:
                    // x % 4 gives lines from -1 to 3, and y is often far beyond the line's end, so
                    // both parts of the position get clamped.
                    s.GoTo({x % 4, y});
                    break;
            }
            // Fatal rather than an expectation: once text and model differ, the later steps would
            // compare nothing useful.
            ASSERT_EQ(s.Document->String(), model) << "step " << step;
            // Covers the states that did not make the edit too; their selections must have
            // followed it and still fit the shorter or longer text.
            for (State& other : states) {
                for (const Selection& sel : other.Selections()) {
                    ASSERT_GE(sel.Start(), 0);
                    ASSERT_LE(sel.End(), static_cast<int64_t>(model.size()));
                }
            }
        }
    }
}

TEST(StateHost, InsertSnippetReplacesEverySelection) {
    State s = withText("a b");
    EXPECT_FALSE(s.InsertSnippet(nullptr));
    s.SetSelections({{0, 1}, {2, 2}});
    // "f(x)" with the stop x, then the end.
    const Result<Snippet> call = Snippet::make("f(x)", {{1, 2, 3}, {0, 4, 4}}, {1, 0});
    ASSERT_TRUE(call.has_value());
    EXPECT_TRUE(s.InsertSnippet(&*call));
    EXPECT_EQ(s.Document->String(), "f(x) f(x)b");
    // The first copy fills 0 to 4 and the second 5 to 9, so the stop at 2 to 3 within the snippet
    // is selected at {2, 3} and {7, 8}. One undo takes both copies back.
    EXPECT_EQ(s.Selections(), (Sels{{2, 3}, {7, 8}}));
    EXPECT_EQ(s.SelectedText(), "x\nx");
    EXPECT_TRUE(s.Run(Command::undo));
    EXPECT_EQ(s.Document->String(), "a b");

    s.ReadOnly = true;
    s.Document = NewBuffer("fixed");
    EXPECT_FALSE(s.InsertSnippet(&*call));
    EXPECT_EQ(s.Document->String(), "fixed");
}

TEST(StateHost, FindBeforeAndAfterOpening) {
    // The matches are at 0, 4 and 7. The pair from FindMatches holds their count and the
    // zero-based index of the current one.
    State s = withText("ab cab ab");
    EXPECT_EQ(s.FindMatches(), (std::pair<int64_t, int64_t>{0, 0}));
    s.GoTo({0, 4});
    // A match that starts right at the caret counts, so the first search selects offset 4;
    // repeating it moves on to the next match, at 7.
    s.Find("ab");
    EXPECT_TRUE(s.editor->find.open);
    EXPECT_EQ(s.Selection(), (Selection{4, 6}));
    EXPECT_EQ(s.FindMatches(), (std::pair<int64_t, int64_t>{3, 1}));
    s.Find("ab");
    EXPECT_EQ(s.Selection(), (Selection{7, 9}));
    EXPECT_EQ(s.FindMatches(), (std::pair<int64_t, int64_t>{3, 2}));
    // Edits are found again.
    s.GoTo({0, 0});
    s.Insert("ab");
    EXPECT_EQ(s.FindMatches().first, 4);
    // A search without matches leaves the caret where the insert put it.
    s.Find("none");
    EXPECT_EQ(s.FindMatches().first, 0);
    EXPECT_EQ(s.Cursor(), 2);
    s.editor->find.open = false;
    EXPECT_EQ(s.FindMatches(), (std::pair<int64_t, int64_t>{0, 0}));
}

constexpr const char* kGoSource =
    "package main\n"     // 0
    "\n"                 // 1
    "import (\n"         // 2
    "\t\"fmt\"\n"        // 3
    "\t\"os\"\n"         // 4
    ")\n"                // 5
    "\n"                 // 6
    "func main() {\n"    // 7
    "\tfmt.Println()\n"  // 8
    "\tos.Exit(0)\n"     // 9
    "}\n";               // 10

TEST(StateHost, FoldIsIdempotentAndUnfoldNeedsAFold) {
    State s = withText(kGoSource, "Go");
    s.GoTo({8, 3});
    s.Fold(7);
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{7}));
    // The caret left the hidden lines.
    EXPECT_EQ(s.CursorPos().Line, 7);
    s.Fold(7);
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{7}));
    EXPECT_EQ(s.editor->folds.size(), 1U);
    s.Unfold(2);
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{7}));
    s.Fold(2);
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{2, 7}));
    s.Unfold(7);
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{2}));
    s.Unfold(7);
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{2}));
    // Lines without a region, and lines outside the text.
    for (const int64_t line : {0, 1, 10, 11, 99, -1}) {
        s.Fold(line);
        s.Unfold(line);
    }
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{2}));
}

TEST(StateHost, FoldImportsFoldsTheFirstImportLine) {
    State s = withText(kGoSource, "Go");
    EXPECT_TRUE(s.Folded().empty());
    s.FoldImports();
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{2}));
    s.FoldImports();
    EXPECT_EQ(s.Folded(), (std::vector<int64_t>{2}));

    // Without a language the same text has no import line to recognise, so nothing is folded.
    State plain = withText(kGoSource);
    plain.FoldImports();
    EXPECT_TRUE(plain.Folded().empty());

    // Only the first import line counts, though a later one could fold.
    State lone = withText("import \"fmt\"\nfunc f() {\n}\nimport (\n\t\"os\"\n)\n", "Go");
    lone.FoldImports();
    EXPECT_TRUE(lone.Folded().empty());
}

}  // namespace
}  // namespace tolva::editor
