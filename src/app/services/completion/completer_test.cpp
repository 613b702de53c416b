/*
 * Drives a completer over fake windows and checks what it answers. A recorder stands in for the
 * document's own menu, so each answer lands in `answers`, where the tests read start and labels.
 * Texts mark their carets with "|", and the request is computed from the document at its primary
 * caret. The last two tests run the word scan on a thread and drain its continuations by hand, so
 * they can look at the state between the start and the end of a scan.
 */
#include "app/services/completion/completer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/commands/window_ops.h"
#include "app/services/commands/window_ops_testing.h"
#include "editor/edit/words.h"

namespace tolva::app::completion {
namespace {

using Labels = std::vector<std::string>;

// One call of the recorder. A start of -1 with no labels is the order to close the menu; a start
// of 0 or more with no labels is an answer that found no words.
struct Answer {
    const Doc* d = nullptr;
    int64_t start = 0;
    Labels labels;
};

struct WordCompletion : ::testing::Test {
    fake::Workspace ws;
    App& a = *ws.w;
    std::vector<Answer> answers;
    // Comes after `ws` and `answers`: members are initialized in declaration order, and this one
    // reads `ws.w` and hands over a callback that writes to `answers`.
    std::shared_ptr<Completer> c = std::make_shared<Completer>(ws.w, recorder());

    Completer::Show recorder() {
        return [this](Doc& d, int64_t start, std::vector<editor::Completion> items) {
            Labels labels;
            for (const editor::Completion& i : items)
                labels.push_back(i.Label);
            answers.push_back({&d, start, labels});
        };
    }

    // A tab of `text` with a caret at each "|".
    std::shared_ptr<Doc> open(const std::string& path, std::string text) {
        std::vector<editor::Selection> carets;
        // Each mark is erased before the next is sought, so the offsets hold in the final text:
        // "ab| x\nac| y" gives carets at 2 and 7.
        for (std::size_t at; (at = text.find('|')) != std::string::npos;) {
            text.erase(at, 1);
            carets.push_back({int64_t(at), int64_t(at)});
        }
        auto d = ws.open(path, text);
        if (!carets.empty()) d->state.SetSelections(carets);
        return d;
    }

    // The request the editor makes at the primary caret.
    editor::CompletionRequest request(Doc& d, bool explicitly) {
        editor::Buffer& b = *d.state.Document;
        const int64_t head = d.state.Selection().Head;
        const editor::Pos p = b.Pos(head);
        const std::string line = b.Line(p.Line);
        const std::string_view extra = b.Language() ? b.Language()->WordChars : "";
        const int64_t from = editor::wordStart(line, p.Col, extra);
        // "alpha al|" has its head at 8 and its word start at column 6, so the prefix is "al".
        return {head, line.substr(std::size_t(from), std::size_t(p.Col - from)), b.Version(),
                explicitly};
    }

    std::optional<Answer> ask(Doc& d, bool explicitly) {
        answers.clear();
        c->complete(d, request(d, explicitly));
        if (answers.empty()) return std::nullopt;
        EXPECT_EQ(answers.size(), 1u);
        return answers.back();
    }
};

// One request per row, run against a fresh window, so neither word lists nor settings carry over.
// Several texts are asked both ways to show which rules silence typing alone.
TEST_F(WordCompletion, TheEdgeCases) {
    struct Row {
        std::string_view name;
        std::string path;
        std::string text;
        std::string other;  // a second tab; empty: none
        bool explicitly = false;
        bool autoComplete = true;
        // Expected: none answers nothing, {-1} closes the menu, else the
        // labels from the word start.
        std::optional<Labels> want;
        bool closes = false;
    };
    const Row rows[] = {
        {"explicit empty prefix: every word, then the other tabs' new ones", "a.c",
         "alpha beta alpha |", "gamma beta delta", true, true,
         Labels{"alpha", "beta", "gamma", "delta"}},
        {"a typed prefix filters by subsequence", "a.c", "apple banana apricot ap|", "", false,
         true, Labels{"apple", "apricot"}},
        {"in a comment typing is quiet", "a.c", "// al|\nalpha", "", false, true, std::nullopt},
        {"in a comment the command works", "a.c", "// al|\nalpha", "", true, true, Labels{"alpha"}},
        {"Markdown is quiet", "a.md", "al| alpha", "", false, true, std::nullopt},
        {"the command works in Markdown", "a.md", "al| alpha", "", true, true, Labels{"alpha"}},
        {"no language is quiet", "a.txt", "al| alpha", "", false, true, std::nullopt},
        {"the setting off is quiet", "a.c", "al| alpha", "", false, false, std::nullopt},
        {"the command works with the setting off", "a.c", "al| alpha", "", true, false,
         Labels{"alpha"}},
        {"a word only at the caret is not offered", "a.c", "uniq|", "", true, true, Labels{}},
        {"once it occurs twice it is", "a.c", "uniq uniq|", "", true, true, Labels{"uniq"}},
        {"typing a word known in the document closes", "a.c", "alpha alpha|", "", false, true,
         Labels{}, true},
        {"typing a word known in another tab closes", "a.c", "zeta|", "zeta", false, true, Labels{},
         true},
        {"carets whose words differ are quiet", "a.c", "ab| x\nac| y\nabc acd", "", false, true,
         std::nullopt},
        {"one character and a leading digit are never words", "a.c", "a 2nd _x x2 |", "", true,
         true, Labels{"_x", "x2"}},
        {"other tabs' words the document has come once", "a.c", "be| beta", "beta bet", false, true,
         Labels{"beta", "bet"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A window of its own per row (`a` is the fixture's first one).
        ws = fake::Workspace();
        ws.w->set->AutoComplete = r.autoComplete;
        // The completer holds its window weakly, so the one made for the previous window cannot
        // serve the new one.
        c = std::make_shared<Completer>(ws.w, recorder());
        if (!r.other.empty()) open("/w/other.c", r.other);
        const auto d = open("/w/" + r.path, r.text);
        const auto got = ask(*d, r.explicitly);
        if (!r.want) {
            EXPECT_FALSE(got) << r.name;
            continue;
        }
        ASSERT_TRUE(got);
        if (r.closes) {
            EXPECT_EQ(got->start, -1);
            EXPECT_TRUE(got->labels.empty());
            continue;
        }
        const auto req = request(*d, r.explicitly);
        // The start is where the typed prefix begins, not the caret: "apple banana apricot ap|"
        // has its caret at 23 and must answer 21.
        EXPECT_EQ(got->start, req.Offset - int64_t(req.Prefix.size()));
        EXPECT_EQ(got->labels, *r.want);
    }
}

// `typing` sees the event before the document changes, so it has to judge the word before the
// caret plus the typed text. The words of this document and of the other tab both count.
TEST_F(WordCompletion, TypingTheLastLetterOfAKnownWordCloses) {
    const auto other = open("/w/b.c", "omega");
    const auto d = open("/w/a.c", "alpha al|");
    ask(*d, true);
    answers.clear();
    c->typing(*d, platform::ui::TextInput{"p"});
    EXPECT_TRUE(answers.empty()) << "\"alp\" is no word yet";
    const auto close = [&](std::string_view typed, std::string_view at) {
        answers.clear();
        d->state.Document->Edit(
            std::vector<editor::Edit>{{0, d->state.Document->Len(), std::string(at)}});
        d->state.SetSelections({{d->state.Document->Len(), d->state.Document->Len()}});
        c->typing(*d, platform::ui::TextInput{std::string(typed)});
        return answers.size() == 1 && answers[0].start == -1;
    };
    EXPECT_TRUE(close("a", "alpha alph"));
    // "omeg" and "a" make "omega", a word of b.c alone.
    EXPECT_TRUE(close("a", "alpha omeg"));
    EXPECT_FALSE(close(" ", "alpha alpha"));
    EXPECT_FALSE(close("x", "alpha alph"));
}

TEST_F(WordCompletion, OtherTabsAreRebuiltOnlyWhenTheirListsChange) {
    const auto b = open("/w/b.c", "one two");
    const auto d = open("/w/a.c", "x");
    // The address identifies one build: the same address on the next call means the list was
    // handed out again, a different one that it was built anew.
    const TabWords* first = &c->otherWords(*d);
    EXPECT_EQ(first->words, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(&c->otherWords(*d), first);
    b->state.Document->Edit(std::vector<editor::Edit>{{0, 0, "three "}});
    const TabWords& again = c->otherWords(*d);
    EXPECT_NE(&again, first);
    EXPECT_EQ(again.words, (std::vector<std::string>{"three", "one", "two"}));
}

// Window operations whose background work runs on a thread and whose
// continuations wait until the test drains them.
struct QueuedOps : app::fake::Ops {
    // A reference to the shell's own pointer, so that the assignment below replaces the queue the
    // shell uses.
    std::shared_ptr<platform::shell::PostQueue>& queue = shell->queue;
    QueuedOps() {
        queue = std::make_shared<platform::shell::PostQueue>([] {});
        queue->windowOpened(1);
    }
};

// Drains the queue on the calling thread, pausing 2 ms between rounds, until `done` holds or 10
// seconds have passed. The condition is asked once more at the end, so one met by the last drain
// still counts.
template <typename Done>
bool drainUntil(platform::shell::PostQueue& q, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
        q.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

TEST_F(WordCompletion, ALargeDocumentAnswersFromTheOldListThenAgainWhenScanned) {
    auto ops = std::make_shared<QueuedOps>();
    ops->install(a);
    std::string text;
    // Goes on until the text is above the limit, since one of exactly 131072 bytes is still
    // scanned at once: 11916 lines of 11 bytes make 131076.
    while (text.size() <= std::size_t(kForegroundWordText))
        text += "alpha beta\n";
    const auto d = open("/w/big.c", text + "al|");
    const auto first = ask(*d, false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->labels.empty()) << "the empty list answers while the scan runs";
    EXPECT_TRUE(c->state(*d).scanning);
    answers.clear();
    // Draining runs the continuation on this thread; it stores the list and repeats the kept
    // request, and that second answer ends the wait.
    ASSERT_TRUE(drainUntil(*ops->queue, [&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0].labels, Labels{"alpha"});
    EXPECT_FALSE(c->state(*d).scanning);
    EXPECT_FALSE(c->state(*d).asked);

    // Edited and the caret moved before the scan ends: the list is stored,
    // the request not repeated.
    d->state.Document->Edit(std::vector<editor::Edit>{{0, 0, "gamma "}});
    d->state.SetSelections({{d->state.Document->Len(), d->state.Document->Len()}});
    ask(*d, false);
    // The kept request was made at the end of the text; with the caret at 0 it no longer fits, so
    // the end of the scan must not answer it.
    d->state.SetSelections({{0, 0}});
    answers.clear();
    ASSERT_TRUE(drainUntil(*ops->queue, [&] { return !c->state(*d).scanning; }));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(c->wordList(*d)->words().front(), "gamma");

    a.ops = nullptr;
}

TEST_F(WordCompletion, AScanWhoseDocumentClosedStoresNothing) {
    auto ops = std::make_shared<QueuedOps>();
    ops->install(a);
    std::weak_ptr<Doc> weak;
    {
        const auto d = open("/w/big.c", std::string(std::size_t(kForegroundWordText) + 1, 'x'));
        c->wordList(*d);
        EXPECT_TRUE(c->state(*d).scanning);
        a.take(d);
        ws.log->closedViews.clear();
        weak = d;
    }
    // With the tab taken out, the log emptied and `d` out of scope, the document must be gone:
    // neither the completer nor the scan may own it.
    EXPECT_TRUE(weak.expired());
    int ran = 0;
    ASSERT_TRUE(drainUntil(*ops->queue, [&] { return (ran += ops->queue->drain()) > 0; }));
    EXPECT_TRUE(answers.empty());
    a.ops = nullptr;
}

}  // namespace
}  // namespace tolva::app::completion
