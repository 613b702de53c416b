/*
 * Checks how the window's find state and the editors' finders trade queries and options. The tests
 * run `Search` on a fake workspace, open documents as tabs, call `showFind`, `findStep`,
 * `exchange` or `syncFind`, and then look at both sides. Text tabs use real editors, while a
 * comparison is played by a fake target that logs its calls, so that the order of commands can be
 * compared exactly. `exchange` and `syncFind` are handed their finder directly and do not depend
 * on the current tab.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/services/search/search.h"
#include "editor/editor.h"

namespace tolva::app::search {
namespace {

using editor::Command;

// A comparison's active side: its own find state, the commands it ran and
// the queries it was handed.
class FakeTarget : public FindTarget {
public:
    // The finder and the log are held by reference because `Search` asks for a new target on each
    // call; what must outlast a call lives in the test.
    explicit FakeTarget(editor::Finder& f, std::vector<std::string>& log, std::string selection)
        : f_(f), log_(log), selection_(std::move(selection)) {}
    editor::Finder& finder() override { return f_; }
    // Logs the command as its number, so expected entries are built with the same format. With an
    // empty `selection_` the finder's query stays as it was, which is how `showFind` learns that
    // nothing was selected.
    bool run(Command c) override {
        log_.push_back(fmt::format("run {}", int(c)));
        if (c == Command::useSelectionForFind && !selection_.empty()) f_.query = selection_;
        return true;
    }
    void find(std::string_view q) override { log_.push_back(fmt::format("find {}", q)); }
    std::string selectionQuery() override { return {}; }
    // Sends `showFind` down its comparison branch, which does not ask for `selectionQuery`.
    bool comparison() const override { return true; }

private:
    editor::Finder& f_;
    std::vector<std::string>& log_;
    std::string selection_;
};

struct FindFixture : ::testing::Test {
    FindFixture() { initPackage(); }
    // `ensure` comes first because the editor is dereferenced right after it and may not have been
    // built yet.
    editor::Finder& finder(Doc& d) {
        d.state.ensure();
        return d.state.editor->find;
    }
    fake::Workspace ws;
    // Must stay below `ws`: members are built in order of declaration, and this one reads `ws.w`.
    std::shared_ptr<Search> s = std::make_shared<Search>(ws.w);
};

TEST_F(FindFixture, ShowFindTakesOnlyAOneLineSelection) {
    struct Case {
        std::string text;
        int64_t anchor, head;
        std::string windowQuery;
        std::string wantWindow;
        std::string wantEditor;
    };
    // The first case selects nothing. In the second, offsets 6 to 11 of "hello world" are "world",
    // which replaces "abc". In the third, offsets 1 to 6 cover "ne\ntw"; the line break rules it
    // out as a query, so "abc" stays and is handed to the editor.
    const std::vector<Case> cases = {
        {"hello world", 0, 0, "", "", ""},
        {"hello world", 6, 11, "abc", "world", "world"},
        {"one\ntwo", 1, 6, "abc", "abc", "abc"},
    };
    for (const Case& c : cases) {
        auto d = ws.open("", c.text);
        d->state.ensure();
        d->state.Select(c.anchor, c.head);
        s->find.query = c.windowQuery;
        s->showFind(false);
        EXPECT_EQ(s->find.query, c.wantWindow) << c.text;
        EXPECT_EQ(finder(*d).query, c.wantEditor) << c.text;
        EXPECT_TRUE(finder(*d).open) << c.text;
        // `exchange`, which clears the mark, has not run here.
        EXPECT_TRUE(s->find.pending);
    }
}

// Ctrl+H after stepping to a match of a regular expression keeps the
// expression; a selection made otherwise becomes the query.
TEST_F(FindFixture, ShowFindKeepsTheExpressionThatSelectedTheMatch) {
    struct Case {
        const char* label;
        bool stepped;  // the selection came from stepping to the match
        int64_t anchor, head;
        std::string want;
    };
    // The expression matches "world" in "hello world". When stepped to, the zero offsets are
    // unused and the expression must survive; in the other case offsets 0 to 5 select "hello",
    // which must replace it.
    const Case cases[] = {
        {"stepped to the match", true, 0, 0, "w[a-z]+d"},
        {"the user's own selection", false, 0, 5, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto d = ws.open("", "hello world");
        d->state.ensure();
        s->find.query = "w[a-z]+d";
        s->find.regex = true;
        if (c.stepped) {
            s->findStep(Command::findNext);
            ASSERT_EQ(d->state.SelectedText(), "world");
        } else {
            d->state.Select(c.anchor, c.head);
        }
        s->showFind(true);
        EXPECT_EQ(s->find.query, c.want);
        EXPECT_EQ(finder(*d).query, c.want);
    }
}

TEST_F(FindFixture, TheActiveBarExchangesWithTheWindow) {
    auto a = ws.open("", "x");
    auto b = ws.open("", "y");
    editor::Finder& fa = finder(*a);
    editor::Finder& fb = finder(*b);
    s->find = {};
    s->find.replace = "r";
    s->find.regex = true;
    s->find.replacing = true;
    s->find.pending = true;
    // A pending exchange records this text in `seen` but does not copy it to the window, so the
    // window's query stays empty below.
    fa.query = "typed";
    s->exchange(fa, false, nullptr);
    EXPECT_FALSE(s->find.pending);
    EXPECT_EQ(s->find.seen, "typed");
    EXPECT_EQ(fa.replace, "r");
    EXPECT_TRUE(fa.regex);
    EXPECT_TRUE(fa.replacing);
    EXPECT_EQ(s->find.query, "") << "the pending build takes nothing from the bar";

    // With `pending` cleared the direction turns round: "new" differs from the seen "typed", so it
    // becomes the window's query.
    fa.query = "new";
    fa.caseSens = true;
    s->exchange(fa, false, nullptr);
    EXPECT_EQ(s->find.query, "new");
    EXPECT_TRUE(s->find.caseSens);

    // Switching to a bar whose query is the one taken over keeps the window's.
    fb.query = "new";
    fb.replace = "rb";
    // `seen` is "new" from the first bar and the second bar holds the same text, so "elsewhere"
    // survives. Changing that bar to "other" below makes the two differ, and the window follows.
    s->find.query = "elsewhere";
    s->exchange(fb, false, nullptr);
    EXPECT_EQ(s->find.query, "elsewhere");
    EXPECT_EQ(s->find.replace, "rb") << "replacement and options follow at once";
    // The second bar never had the option set, so its value replaces the one taken from the first
    // bar.
    EXPECT_FALSE(s->find.caseSens);
    fb.query = "other";
    s->exchange(fb, false, nullptr);
    EXPECT_EQ(s->find.query, "other");

    // A read-only bar asked for the replace row shows none.
    s->find.pending = true;
    s->find.replacing = true;
    fb.replacing = true;
    s->find.rowsAt = platform::ui::Time{};
    s->exchange(fb, true, nullptr);
    EXPECT_TRUE(fb.replacing);
}

// The replacement and the search-in-selection flag belong to the editor and must survive. Clearing
// `stale` by hand before the second call shows that an equal query and options return early.
TEST_F(FindFixture, SyncFindCopiesQueryAndOptionsOnly) {
    editor::Finder f;
    s->find.query = "q";
    s->find.replace = "window replacement";
    s->find.wholeWord = true;
    f.replace = "own";
    f.inSelection = true;
    s->syncFind(f);
    EXPECT_EQ(f.query, "q");
    EXPECT_TRUE(f.wholeWord);
    EXPECT_TRUE(f.stale);
    EXPECT_EQ(f.replace, "own");
    EXPECT_TRUE(f.inSelection);
    f.stale = false;
    s->syncFind(f);
    EXPECT_FALSE(f.stale) << "nothing changed";
}

TEST_F(FindFixture, FindStepOnEveryKindOfTab) {
    std::vector<std::string> log;
    editor::Finder side;
    s->comparisonTarget = [&](Doc&) { return std::make_unique<FakeTarget>(side, log, "sel"); };
    s->find.query = "needle";

    // An image has no find target, so both calls return before any command is run.
    auto image = ws.open("/tmp/a.png");
    image->kind = DocKind::image;
    s->findStep(Command::findNext);
    s->showFind(false);
    EXPECT_TRUE(log.empty());

    auto cmp = ws.open("", "");
    cmp->kind = DocKind::comparison;
    // `findStep` copies the window's query into the side's finder before it runs the command, so
    // "needle" arrives without a `find` entry in the log.
    s->findStep(Command::findNext);
    EXPECT_EQ(side.query, "needle");
    EXPECT_EQ(log, (std::vector<std::string>{fmt::format("run {}", int(Command::findNext))}));
    log.clear();
    // The fake puts "sel" into the finder when asked for the selection, so `showFind` adopts it
    // and returns before handing over a query of its own.
    s->showFind(true);
    EXPECT_EQ(s->find.query, "sel") << "the side's selected text";
    EXPECT_EQ(log,
              (std::vector<std::string>{fmt::format("run {}", int(Command::useSelectionForFind)),
                                        fmt::format("run {}", int(Command::find))}));

    // Without a selected text the bar still opens by the command, which gives
    // its field the focus, and takes the window's query.
    log.clear();
    side.query.clear();
    s->comparisonTarget = [&](Doc&) { return std::make_unique<FakeTarget>(side, log, ""); };
    s->showFind(false);
    EXPECT_EQ(s->find.query, "sel");
    EXPECT_EQ(log,
              (std::vector<std::string>{fmt::format("run {}", int(Command::useSelectionForFind)),
                                        fmt::format("run {}", int(Command::find)), "find sel"}));

    auto text = ws.open("", "a needle and a needle");
    ASSERT_EQ(ws.w->current(), text);
    s->find.query = "needle";
    s->findStep(Command::findNext);
    EXPECT_EQ(text->state.SelectedText(), "needle");
    // The first "needle" in the text starts after "a" and a space, hence offset 2.
    EXPECT_EQ(text->state.Selection().Start(), 2);
}

}  // namespace
}  // namespace tolva::app::search
