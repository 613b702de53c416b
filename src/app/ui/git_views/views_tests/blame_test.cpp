/*
 * Follows blame from git's text to the screen: parsing it into one record per commit, cutting the
 * label texts, mapping blamed lines onto an edited buffer, then the clickable gutter and the note
 * beside a resting caret. The fixture tests commit real files, open a text as a document with a
 * base, and call readBlame before mapLines, because lineOf answers from that mapping. After an
 * edit the mapping has to be made again, but no second read is needed. The plain tests work on
 * strings and documents alone.
 */
#include "app/services/git/blame.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/ui/git_views/blame_view.h"
#include "app/ui/git_views/blaming.h"
#include "app/ui/git_views/views_tests/history_testing.h"
#include "editor/view/widget.h"
#include "platform/ui/harness.h"

namespace tolva::app::git {
namespace {

using testing::ViewsFixture;
using namespace std::chrono_literals;

// Git object names are 40 hex digits with SHA-1 and 64 with SHA-256, and both must be taken as the
// first field of a header. The name of all zeros is what git gives to lines that are not committed
// yet.
const std::string kA(40, 'a');
const std::string kB(64, 'b');
const std::string kZero(40, '0');

TEST(ParseBlame, Table) {
    const std::string out = kA +
                            " 1 1 2\n"
                            "author Ann\n"
                            "author-mail <ann@x>\n"
                            "author-time 1700000000\n"
                            "summary First\n"
                            "filename \"sp ace\\tq.txt\"\n" +
                            kB +
                            " 3 3\n"
                            "author Bob\n"
                            "author-mail bob@y\n"
                            "author-time soon\n"
                            "summary Second\n"
                            "filename b.txt\n" +
                            kA +
                            " 5 4 1\n"
                            "filename other.txt\n"
                            "\tline text\n"
                            "nospace\n" +
                            "ABCDEF 1 9 9\n";
    const BlamedLines lines = parseBlame(out, 10);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[3]);  // one record per commit
    const Blamed& a = *lines[0];
    EXPECT_EQ(a.hash, kA);
    EXPECT_EQ(a.shortHash, "aaaaaaa");
    EXPECT_EQ(a.author, "Ann");
    EXPECT_EQ(a.email, "ann@x");
    EXPECT_EQ(a.when, 1700000000);
    EXPECT_EQ(a.subject, "First");
    EXPECT_EQ(a.path, "sp ace\tq.txt");  // unquoted; the later name ignored
    const Blamed& b = *lines[2];
    EXPECT_EQ(b.hash, kB);  // 64 hex digits, N missing: one line
    EXPECT_EQ(b.email, "bob@y");
    // "soon" is not a number, so the time falls back to 0 and the rest of the record is kept.
    EXPECT_EQ(b.when, 0);
}

TEST(ParseBlame, AHugeHeaderCannotGrowPastTheText) {
    // The counts come from the text and may be absurd, so the result is bounded by the second
    // argument: with 3 given it holds four entries, one more than asked, whatever the headers
    // claim.
    const std::string out = kA + " 1 1 9000000000000\n" + kA + " 1 4000000000000000000 5\n";
    EXPECT_EQ(parseBlame(out, 3).size(), 4u);
    EXPECT_TRUE(parseBlame(kA + " 1 0 3\n", 3).empty());
}

// cutRunes leaves a text alone up to the last argument and otherwise keeps the middle argument's
// number of runes plus an ellipsis: 60 runes stay, 61 become 59 and "…". It counts runes, not
// bytes, so the two bytes of an "ä" count once and are not split.
TEST(BlameTexts, Cuts) {
    const std::string r59(59, 'x'), r60(60, 'x');
    EXPECT_EQ(cutRunes(r60, 59, 60), r60);
    EXPECT_EQ(cutRunes(r60 + "y", 59, 60), r59 + "…");
    EXPECT_EQ(cutRunes("ääääääääääääää", 11, 12), "äääääääääää…");
    Blamed b;
    b.hash = kA;
    b.shortHash = "aaaaaaa";
    b.author = "Thirteen Char";  // 13 runes
    b.subject = r60 + "y";
    b.when = 1704164645;
    // The author column is 12 runes wide, so 13 runes become 11 and an ellipsis. The time is
    // 03:04:05 UTC on 2 January 2024; leaving the last digit of the day open lets the check hold
    // in time zones where it is still the 1st.
    EXPECT_TRUE(blameLabel(b).starts_with("aaaaaaa Thirteen Ch… 2024-01-0")) << b.label;
    Blamed five = b;
    // The copy brings along the label that blameLabel kept in `b`, so it is cleared to have the
    // label built from the new author.
    five.label.clear();
    five.author = "Fünf.";
    EXPECT_TRUE(blameLabel(five).starts_with("aaaaaaa Fünf.        2024-01-0")) << five.label;
    // Five runes get seven spaces of padding and one more before the date. The sizes are in bytes,
    // but "ü" stands on both sides, so equal sizes mean that nothing follows the date.
    EXPECT_EQ(blameLabel(five).size(), std::string("aaaaaaa Fünf.        2024-01-02").size());
    // The note has no columns: the author is written in full where the label cut it, while the
    // subject of 61 runes is still cut to 59 and an ellipsis.
    EXPECT_EQ(inlineBlame(b, b.when + 120), "      Thirteen Char, 2 minutes ago • " + r59 + "…");
    b.subject = r60;
    EXPECT_EQ(inlineBlame(b, b.when), "      Thirteen Char, Just now • " + r60);
    Blamed open;
    open.hash = kZero;
    EXPECT_TRUE(open.notCommitted());
    // For an uncommitted line the whole note is this fixed text, with no author, age or subject,
    // so the empty fields of the record never show.
    EXPECT_EQ(inlineBlame(open, 0), "      Not Committed Yet");
    EXPECT_EQ(blameLabel(open), "Not Committed Yet");
}

class Blame : public ViewsFixture {
protected:
    void SetUp() override {
        // The base makes the window and its views first. `repoRoot` refers into the fake git host,
        // so setting it below changes the root that the host reports to the views.
        ViewsFixture::SetUp();
        repo = initRepo("repo");
        ops->repoRoot = repo;
    }

    // A document of the committed file with a diff base.
    std::shared_ptr<Doc> openFile(const std::string& name, const std::string& text) {
        auto d = ws.open(repo + "/" + name, text);
        // Blame needs a base that is not empty; its value does not matter to these tests.
        d->base = "blob";
        return d;
    }

    // The short hash per buffer line, "-" where none.
    std::vector<std::string> shorts(Blaming& b, Doc& d) {
        // The mapping is renewed on every call, so a test can edit the buffer and ask again
        // without reading blame a second time.
        b.mapLines(d);
        std::vector<std::string> out;
        // LineCount also counts the empty line after a final newline. Git has no such line, which
        // is why the expected lists for texts that end in a newline close with "-".
        for (int64_t i = 0; i < d.state.Document->LineCount(); ++i) {
            const Blamed* l = b.lineOf(d, i);
            out.push_back(!l ? "-" : l->notCommitted() ? "0" : l->shortHash);
        }
        return out;
    }

    // Seven digits, the length that parseBlame gives to shortHash.
    std::string shortOf(const std::string& hash) { return hash.substr(0, 7); }

    std::string repo;
};

// What is blamed is the text of the buffer, not the file on disk: "five" is in the buffer alone
// and comes back as uncommitted, "0". "TWO" and "four" belong to the second commit, the two other
// lines still to the first.
TEST_F(Blame, LinesFollowUnsavedEdits) {
    write("repo/f.txt", "one\ntwo\nthree\n");
    const std::string c1 = shortOf(commitAll(repo, "first"));
    write("repo/f.txt", "one\nTWO\nthree\nfour\n");
    const std::string c2 = shortOf(commitAll(repo, "second"));
    auto d = openFile("f.txt", "one\nTWO\nthree\nfour\nfive\n");  // "five" is not committed
    ASSERT_TRUE(blameable(*d));
    auto b = std::make_shared<Blaming>();
    readBlame(b, *d, {});
    ASSERT_TRUE(b->read);
    EXPECT_EQ(b->root, repo);
    EXPECT_EQ(shorts(*b, *d), (std::vector<std::string>{c1, c2, c1, c2, "0", "-"}));
    EXPECT_EQ(b->lineOf(*d, 1)->path, "f.txt");

    d->state.Select(0, 0);
    // The two lines typed after the read have no record at all, so they give "-" and not "0", and
    // the old results move down by two.
    d->state.Insert("new\nlines\n");
    EXPECT_EQ(shorts(*b, *d), (std::vector<std::string>{"-", "-", c1, c2, c1, c2, "0", "-"}));
}

// A newline added on the way to git would make the last line differ from the committed "two", and
// it would show as "0" in place of the commit.
TEST_F(Blame, ATextWithoutAFinalNewlineIsKept) {
    write("repo/f.txt", "one\ntwo");
    const std::string c1 = shortOf(commitAll(repo, "first"));
    auto d = openFile("f.txt", "one\ntwo");
    auto b = std::make_shared<Blaming>();
    readBlame(b, *d, {});
    EXPECT_EQ(shorts(*b, *d), (std::vector<std::string>{c1, c1}));
}

TEST_F(Blame, AnUntrackedFileGivesAnEmptyResult) {
    write("repo/f.txt", "one\n");
    commitAll(repo, "first");
    write("repo/g.txt", "new\n");
    auto d = openFile("g.txt", "new\n");
    auto b = std::make_shared<Blaming>();
    readBlame(b, *d, {});
    // `read` is set although there are no lines, so a finished read without a result can be told
    // from one that has not run.
    EXPECT_TRUE(b->read);
    EXPECT_TRUE(b->lines.empty());
}

TEST_F(Blame, TheGutterLabelsRunsAndOpensCommits) {
    write("repo/f.txt", "one\ntwo\n");
    const std::string c1 = commitAll(repo, "first");
    write("repo/f.txt", "one\ntwo\nthree\n");
    const std::string c2 = commitAll(repo, "second");
    auto d = openFile("f.txt", "one\ntwo\nthree\nfour\none more\n");
    // Toggling marks the current document's blame as shown. The read itself is left to syncBlame,
    // which therefore runs before withBlame in the frame below.
    views->toggleBlame();
    platform::ui::Harness h([&](platform::ui::Context& c) {
        views->syncBlame(c, *d);
        return platform::ui::column().grow().child(
            views->withBlame(c, *d, editor::View(c, d->state).grow().fillWidth()));
    });
    h.frame();
    h.frame();
    auto b = views->blamingOf(*d);
    ASSERT_TRUE(b && b->read);
    const auto labelled = [&](const std::string& hash) {
        for (const auto& l : b->lines)
            if (l && l->hash == hash) return h.findByText(blameLabel(*l)).size();
        return size_t(0);
    };
    EXPECT_EQ(labelled(c1), 1u);
    EXPECT_EQ(labelled(c2), 1u);
    EXPECT_EQ(h.findByText("Not Committed Yet").size(), 1u);  // two lines, one run
    const platform::ui::Rect gutter =
        h.rect(platform::ui::Key("blame gutter") / platform::ui::Key(d->path));
    ASSERT_GT(gutter.w, 0);
    // LineTop is measured from the top of the text, so the scroll offset is taken off to get a
    // place on the screen. The small additions keep the point inside the gutter and the row.
    const auto lineAt = [&](int64_t line) {
        return platform::ui::Point{
            gutter.x + 10, gutter.y + float(d->state.LineTop(line) - d->state.ScrollY()) + 2};
    };
    h.click(lineAt(2));
    h.click(lineAt(4));  // not committed: nothing opens
    h.click(lineAt(0));
    EXPECT_EQ(opened, (std::vector<testing::Opened>{{repo, c2, "f.txt"}, {repo, c1, "f.txt"}}));
}

TEST(Blameable, FiftyThousandLines) {
    // 49999 ended lines and an unended "x" make 50000, which is still accepted; "x\nx" makes 50001
    // and is refused.
    std::string text;
    for (int i = 0; i < 49999; ++i)
        text += "x\n";
    auto d = newDocWithStamp("/r/a.txt", text + "x", Stamp{});
    d->base = "blob";
    EXPECT_TRUE(blameable(*d));
    auto over = newDocWithStamp("/r/a.txt", text + "x\nx", Stamp{});
    over->base = "blob";
    EXPECT_FALSE(blameable(*over));
    auto noBase = newDocWithStamp("/r/a.txt", "x\n", Stamp{});
    EXPECT_FALSE(blameable(*noBase));
    // Git ends lines at "\n" alone, so this text is a single line to git but several to the
    // editor, and the results could not be matched up.
    auto cr = newDocWithStamp("/r/a.txt", "x\ry\r", Stamp{});
    cr->base = "blob";
    EXPECT_FALSE(blameable(*cr));
}

// Counts as git does: an unended last line counts, but nothing is added after a final newline.
// "a\n" is one line here, whereas the buffer's own LineCount gives two.
TEST(GitLineCount, CountsAnUnendedLastLine) {
    for (const auto& [text, n] : std::vector<std::pair<std::string, int64_t>>{
             {"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"\n\n", 2}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(gitLineCount(editor::NewBuffer(text)->Snapshot()), n);
    }
}

TEST_F(Blame, TheNoteShowsAfterTheCaretRests) {
    write("repo/f.txt", "one\ntwo\n");
    commitAll(repo, "first");
    auto d = openFile("f.txt", "one\ntwo\n");
    auto b = std::make_shared<Blaming>();
    readBlame(b, *d, {});
    b->mapLines(*d);
    d->state.Select(5, 5);
    std::vector<platform::ui::Time> asked;
    const auto frameAt = [&](platform::ui::Time t) { asked.push_back(t); };
    const int64_t now = 1704164645 + 3600;
    // The caret has to rest for 500 ms. The first call, at 1000 ms, notes the start and asks for a
    // frame at 1500 ms, since without input nothing else would draw the note; 1499 ms is still too
    // early.
    restBlame(*b, *d, true, 1000ms, now, frameAt);
    EXPECT_FALSE(b->inlineShown);
    ASSERT_EQ(asked, std::vector<platform::ui::Time>{1500ms});
    restBlame(*b, *d, true, 1499ms, now, frameAt);
    EXPECT_FALSE(b->inlineShown);
    restBlame(*b, *d, true, 1500ms, now, frameAt);
    ASSERT_TRUE(b->inlineShown);

    d->state.Select(1, 1);  // the caret moves: hidden, and the rest starts again
    // The move is noticed at 1600 ms, and the wait counts from there, so the note is back at 2100
    // ms.
    restBlame(*b, *d, true, 1600ms, now, frameAt);
    EXPECT_FALSE(b->inlineShown);
    restBlame(*b, *d, true, 2100ms, now, frameAt);
    EXPECT_TRUE(b->inlineShown);

    d->state.Select(0, 2);  // a selection hides it
    restBlame(*b, *d, true, 5000ms, now, frameAt);
    EXPECT_FALSE(b->inlineShown);
    EXPECT_EQ(b->at, -1);

    d->state.SetSelections({{1, 1}, {5, 5}});  // so does a second caret
    // The second call comes 600 ms after the first, longer than the wait, so it is the second
    // caret and not the time that keeps the note hidden.
    restBlame(*b, *d, true, 9000ms, now, frameAt);
    restBlame(*b, *d, true, 9600ms, now, frameAt);
    EXPECT_FALSE(b->inlineShown);

    d->state.Select(1, 1);
    // Time spent with a selection or two carets does not count: the single caret has to rest its
    // own 500 ms again.
    restBlame(*b, *d, true, 10000ms, now, frameAt);
    restBlame(*b, *d, true, 10500ms, now, frameAt);
    EXPECT_TRUE(b->inlineShown);
    restBlame(*b, *d, false, 10600ms, now, frameAt);  // inline switched off
    EXPECT_FALSE(b->inlineShown);
}

TEST_F(Blame, ToggleNeedsABlameableDocument) {
    write("repo/f.txt", "one\n");
    commitAll(repo, "first");
    auto plain = ws.open(repo + "/f.txt", "one\n");
    // Without a base the toggle creates no blame state, so blamingOf stays null. The same call
    // works once the document has a base.
    views->toggleBlame();
    EXPECT_EQ(views->blamingOf(*plain), nullptr);
    plain->base = "blob";
    EXPECT_TRUE(views->blameable());
    views->toggleBlame();
    ASSERT_NE(views->blamingOf(*plain), nullptr);
    EXPECT_TRUE(views->blamingOf(*plain)->shown);
    views->staleBlame(*plain);
    EXPECT_TRUE(views->blamingOf(*plain)->stale);
    // Hiding keeps the state and only clears `shown`, so blamingOf still returns it.
    views->toggleBlame();
    EXPECT_FALSE(views->blamingOf(*plain)->shown);
}

}  // namespace
}  // namespace tolva::app::git
