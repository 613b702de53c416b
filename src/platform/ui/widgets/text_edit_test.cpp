/*
 * Drives TextEdit directly, without a window, and checks text, caret and selection after each
 * short run of calls. Offsets are bytes of UTF-8, so the samples mix characters of one to four
 * bytes to tell bytes from characters. Within a test the calls build on one another: the caret
 * left by one call is where the next one starts. The last test replaces the fixed scripts by
 * random ones and checks two rules that must hold whatever the order of edits.
 */
#include "platform/ui/widgets/text_edit.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"

namespace tolva::platform::ui::widgets {
namespace {

TEST(TextEdit, CharacterMotionStepsOverWholeCharacters) {
    TextEdit e;
    // The characters take 1, 2, 3, 4 and 1 bytes, so the places a caret may stand are 0, 1, 3, 6,
    // 10 and 11.
    e.setText("a\xC3\xA9\xE4\xB8\x96\xF0\x9F\x98\x80z");  // a é 世 😀 z
    e.moveHome(false);
    std::vector<std::size_t> at;
    // Six steps over five characters: the sixth finds the caret at the end and leaves it at 11.
    for (int i = 0; i < 6; ++i) {
        e.moveChar(1, false);
        at.push_back(e.caret());
    }
    EXPECT_EQ(at, (std::vector<std::size_t>{1, 3, 6, 10, 11, 11}));
    // The anchor stays at 11 while the caret goes back to 10 and then 6, so bytes 6 to 11 are
    // selected.
    e.moveChar(-1, true);
    e.moveChar(-1, true);
    EXPECT_EQ(e.selectedText(), "\xF0\x9F\x98\x80z");
    e.moveChar(-1, false);  // collapses to the selection's start
    EXPECT_EQ(e.caret(), 6u);
    // Byte 2 is the second byte of é, which starts at 1, and byte 8 is inside the emoji, which
    // starts at 6.
    e.select(2, 8);  // inside characters: snapped back to their starts
    EXPECT_EQ(e.anchor(), 1u);
    EXPECT_EQ(e.caret(), 6u);
}

TEST(TextEdit, WordMotionAndDeletion) {
    struct Case {
        const char* text;
        std::size_t from;
        int dir;
        std::size_t to;
    };
    // Going forward stops at a word's end and going back stops at its start, skipping blanks on
    // the way: from 11 in "hello world" back to 6, not 5. A dot is a stop of its own, while an
    // underscore belongs to the word.
    const Case cases[] = {
        {"hello world", 0, 1, 5},   {"hello world", 5, 1, 11},
        {"hello world", 11, -1, 6}, {"hello world", 6, -1, 0},
        {"a.b  c", 1, 1, 2},        {"foo_bar baz", 0, 1, 7},
        {"x  ", 3, -1, 0},          {"", 0, 1, 0},
    };
    for (const Case& c : cases) {
        TextEdit e;
        e.setText(c.text);
        e.select(c.from, c.from);
        e.moveWord(c.dir, false);
        EXPECT_EQ(e.caret(), c.to) << c.text << " from " << c.from;
    }
    TextEdit e;
    e.setText("one two three");
    // setText leaves the caret at the end, so this removes "three" and keeps the blank before it.
    EXPECT_TRUE(e.deleteBackward(true));
    EXPECT_EQ(e.text(), "one two ");
    e.moveHome(false);
    EXPECT_TRUE(e.deleteForward(true));
    EXPECT_EQ(e.text(), " two ");
    // Byte 2 is the "w" of " two ", as the blank left in front holds byte 0.
    e.selectWordAt(2);
    EXPECT_EQ(e.selectedText(), "two");
}

TEST(TextEdit, InsertReplacesSelectionAndFlattensLineBreaks) {
    TextEdit e;
    e.setText("abc");
    e.select(1, 2);
    // "\r\n" becomes one blank, not two. The five bytes "x y z" replace "b" at 1, which puts the
    // caret at 6.
    EXPECT_TRUE(e.insert("x\r\ny\nz"));
    EXPECT_EQ(e.text(), "ax y zc");
    EXPECT_EQ(e.caret(), 6u);
    // Nothing is selected here, so inserting nothing changes nothing and reports false.
    EXPECT_FALSE(e.insert(""));
    // Positions outside the text are clamped, here to 0 and 7.
    e.selectChars(-5, 100);
    EXPECT_EQ(e.selectedText(), "ax y zc");
}

TEST(TextEdit, UndoMergesTypingAndRedoReturns) {
    TextEdit e;
    // Single letters typed in a row merge into one undo step, but the blank and the "d" after it
    // each start a new one, which makes three steps in all.
    for (const char* ch : {"a", "b", "c"})
        e.insert(ch);
    e.insert(" ");
    e.insert("d");
    EXPECT_EQ(e.text(), "abc d");
    EXPECT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "abc ");
    EXPECT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "abc");
    EXPECT_TRUE(e.undo());
    EXPECT_EQ(e.text(), "");
    EXPECT_FALSE(e.undo());
    // Redo brings back the merged step as a whole, with the caret behind it.
    EXPECT_TRUE(e.redo());
    EXPECT_EQ(e.text(), "abc");
    EXPECT_EQ(e.caret(), 3u);
    e.insert("!");  // a new edit drops what could be redone
    EXPECT_FALSE(e.redo());
    // A text set from outside is not undone into.
    e.setText("other");
    // setText drops the history, so the "abc!" edits can't be undone into the new text.
    EXPECT_FALSE(e.undo());
    EXPECT_EQ(e.caret(), 5u);
}

TEST(TextEdit, CompositionShowsAtCaretAndDeletesSelection) {
    TextEdit e;
    e.setText("ab");
    e.select(1, 2);
    // The cursor counts UTF-16 units, as input methods do. The emoji takes two units but four
    // bytes, so 2 becomes byte 4 of the marked text.
    e.setComposition("\xF0\x9F\x98\x80\xE4\xB8\x96", 2);  // 😀世, cursor after the pair
    EXPECT_EQ(e.text(), "a");
    EXPECT_EQ(e.shown(), "a\xF0\x9F\x98\x80\xE4\xB8\x96");
    EXPECT_EQ(e.markedCaret(), 4u);
    e.setComposition("\xF0\x9F\x98\x80", 1);  // inside the pair: its start
    EXPECT_EQ(e.markedCaret(), 0u);
    // An empty text ends the composition. The "b" that was selected when it began stays deleted.
    e.setComposition("", 0);
    EXPECT_FALSE(e.composing());
    EXPECT_EQ(e.shown(), "a");
}

// Random edits keep the caret and anchor on character boundaries inside the
// text, and undoing every edit brings back the starting text.
TEST(TextEdit, RandomEditsKeepBoundariesAndUndoToStart) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const char* pieces[] = {"a", "\xC3\xA9", "\xE4\xB8\x96", "\xF0\x9F\x98\x80", " ", "x y"};
        for (int round = 0; round < 20; ++round) {
            TextEdit e;
            e.setText("start");
            for (int i = 0; i < 60; ++i) {
                switch (rng() % 7) {
                    case 0:
                        e.insert(pieces[rng() % 6]);
                        break;
                    case 1:
                        e.deleteBackward(rng() % 2);
                        break;
                    case 2:
                        e.deleteForward(rng() % 2);
                        break;
                    case 3:
                        e.moveChar(rng() % 2 ? 1 : -1, rng() % 2);
                        break;
                    case 4:
                        e.moveWord(rng() % 2 ? 1 : -1, rng() % 2);
                        break;
                    case 5:
                        // Offsets up to 39 often lie past the end or inside a character, so select
                        // has to clamp and snap them.
                        e.select(rng() % 40, rng() % 40);
                        break;
                    default:
                        e.selectWordAt(rng() % 40);
                        break;
                }
                const std::string& t = e.text();
                for (std::size_t at : {e.caret(), e.anchor()}) {
                    ASSERT_LE(at, t.size());
                    if (at < t.size()) {
                        // UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 is 0x80,
                        // while the lead byte 0xC3 gives 0xC0. At the end of the text there is no
                        // character to check.
                        ASSERT_NE(std::uint8_t(t[at]) & 0xC0, 0x80);
                    }
                }
            }
            // Ends when undo reports an empty history. The history must hold a whole round, at
            // most 60 edits, for the start to come back.
            while (e.undo()) {
            }
            EXPECT_EQ(e.text(), "start");
        }
    }
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
