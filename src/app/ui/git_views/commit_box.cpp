/*
 * Turns the tab's state into git runs for commit, amend and uncommit, and draws the box that
 * starts them. `commitNow` copies what it needs into a `CommitRun` and sets `committing`; the end
 * of the run clears the flag and, on success, `finishCommit` resets the box. Slow git reads go to
 * the background on captured copies, and their continuations lock weak pointers and compare the
 * root, and for amends `amendGen`, before they touch the tab. `amendGen` rises with each Amend
 * toggle, so an answer to an earlier toggle is recognized and dropped.
 */
#include "app/ui/git_views/commit_box.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/messages.h"
#include "app/services/git/git.h"
#include "app/services/git/git_run.h"
#include "editor/document/buffer.h"
#include "platform/shell/background.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/checkbox.h"

namespace tolva::app::git {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// The number of white-space separated words of `s`.
size_t wordCount(std::string_view s) {
    size_t n = 0;
    // For "ab cd" `at` is 0, then 3. After the last word `find_first_of` gives npos, from which
    // `find_first_not_of` also gives npos, so the loop ends with 2.
    for (size_t at = s.find_first_not_of(kWhiteSpace); at != std::string_view::npos;
         at = s.find_first_not_of(kWhiteSpace, s.find_first_of(kWhiteSpace, at)))
        n++;
    return n;
}

// Whether HEAD is already on its upstream; false without one.
bool headPushed(const std::string& root) {
    // Git's exit status is the answer: zero when HEAD is an ancestor of the upstream, non-zero
    // when it is not or when there is no upstream. The upstream is the local tracking ref as last
    // fetched or pushed; nothing is fetched here.
    return runGit(root, {"merge-base", "--is-ancestor", "HEAD", "@{upstream}"}).has_value();
}

// One commit under way: what it captured when it started.
struct CommitRun : std::enable_shared_from_this<CommitRun> {
    std::weak_ptr<GitHost> host;
    std::weak_ptr<Changes> changes;
    std::string message, draft, root;
    uint64_t amendGen = 0;
    bool amend = false;
    std::vector<std::string> args;

    // Whether the box still stands where the commit started.
    bool still() const {
        const auto h = host.lock();
        const auto c = changes.lock();
        // Comparing `amend` alone would miss a toggle off and on again; that raises `amendGen` by
        // two, say from 5 to 7, and is caught.
        return h && c && c->amendGen == amendGen && c->amend == amend && h->root() == root;
    }
    void done() const {
        // Only for the same repository: a run from the earlier root must not clear the flag of a
        // commit started in the new one.
        if (const auto c = changes.lock(); c && c->root == root) c->committing = false;
    }
    void run() {
        const auto h = host.lock();
        // Checked here again because the upstream check and a question may have passed since the
        // start. Giving up still has to release `committing`.
        if (!h || !still()) {
            done();
            return;
        }
        gitRunFinish(h, root, message, args,
                     [self = shared_from_this()](const std::optional<Error>& error) {
                         // Before the error check, so the button works again after a failure too.
                         // The message is then left in the box for another try.
                         self->done();
                         if (error) return;
                         if (const auto c = self->changes.lock())
                             finishCommit(*c, self->message, self->draft, self->amendGen);
                     });
    }
};

// The message editor between frames, and what the box last gave it, so an
// edit by the user and a change of `Changes::message` by an action each
// reach the other side.
struct MessageBox {
    editor::State editor;
    std::string shown;
    uint64_t version = 0;
};

// The first frame makes the document from the tab's message. Later a changed document version
// means the user typed, and the tab takes the text; otherwise a message unlike `shown` was set by
// an action, and the editor takes it. If both changed between two frames, the typed text wins.
void syncMessage(MessageBox& box, Changes& ch) {
    if (!box.editor.Document) {
        box.editor.Document = std::make_shared<editor::Buffer>(ch.message);
    } else if (box.editor.Document->Version() != box.version) {
        ch.message = box.editor.Document->String();
    } else if (ch.message != box.shown) {
        box.editor.Document->Set(ch.message);
    }
    box.shown = ch.message;
    // Read after `Set`, so the box's own write is not taken for typing in the next frame.
    box.version = box.editor.Document->Version();
}

// Runs on each build, so a changed theme reaches the editor with the next frame.
void configureEditor(editor::State& s, const ui::Theme& t, const GitPanel& p) {
    s.Font.family = t.fontFamily;
    s.Font.size = t.fontSize;
    s.LineNumbers = editor::LineNumbers::none;
    s.SoftWrap = true;
    s.NoFolding = true;
    s.NoActiveLine = true;
    s.NoIndentGuides = true;
    s.NoScrollPastEnd = true;
    s.Placeholder = ChangesMessage();
    s.Label = s.Placeholder;
    s.OnInput = [p](const ui::Event& e) {
        const auto* k = std::get_if<ui::KeyDown>(&e);
        // The modifiers must be exactly the primary one. Any other key returns false and stays
        // with the editor.
        if (!k || k->code() != ui::keys::Enter || k->mods != ui::mods::Primary) return false;
        commitNow(p);
        return true;
    };
}

ui::El messageBox(ui::Context& c, const GitPanel& p, const theme::Chrome& chrome,
                  const MessageEditor& messageEditor) {
    MessageBox& box = c.state<MessageBox>(ui::Key("commitMessage") / "editor");
    // Comes before the line count, which needs the document that the first call creates and the
    // text as merged.
    syncMessage(box, *p.changes);
    configureEditor(box.editor, c.theme(), p);
    // Two to ten lines, growing with the text.
    const auto lines = std::clamp<int64_t>(box.editor.Document->LineCount(), 2, 10);
    // With a font size of 14 a line is 21 high, so three lines give 3 * 21 + 8 = 71; the 8 is the
    // padding above and below.
    const float lineHeight = std::ceil(c.theme().fontSize * 1.5f);
    ui::El field = ui::box()
                       .key("commitMessage")
                       .fillWidth()
                       .height(static_cast<float>(lines) * lineHeight + 8)
                       .padding(4, 6)
                       .radius(4)
                       .border(1, chrome.line)
                       .background(chrome.tab);
    // Without an editor supplied the frame is drawn empty.
    if (messageEditor) field.child(messageEditor(c, box.editor).grow().fillWidth());
    return field;
}

ui::El commitButton(ui::Context& c, const GitPanel& p) {
    const ui::Theme& t = c.theme();
    const Changes& ch = *p.changes;
    const bool possible = canCommit(ch);
    const ui::Key key("commit");
    // `commitArgs` returns a temporary, so the label is copied to the frame's arena, where the
    // elements can keep pointing at it.
    const std::string_view label = c.arena().copy(commitArgs(ch).label);
    const ui::Color bg =
        possible && c.pointer(key).hovered ? ui::mix(t.accent, t.textOnAccent, 0.1f) : t.accent;
    // The button takes what the row leaves beside Amend, however long the
    // label: a label wider than that is cut with "…" rather than pushing the
    // button past the side bar's edge (the accessible label keeps it whole).
    ui::El content = ui::box()
                         .grow()
                         .minWidth(0)
                         .height(std::max(t.fontSize + 15, 28.f))
                         .radius(6)
                         .align(ui::Align::Center)
                         .justify(ui::Justify::Center)
                         .background(bg)
                         .transition()
                         .child(ui::text(label).color(t.textOnAccent));
    if (!possible) content.opacity(0.5f);
    return widgets::bareButton(c, key, content, [p] { commitNow(p); },
                               {.label = label, .disabled = !possible})
        .grow()
        .minWidth(0);
}

}  // namespace

// The order decides: Amend wins even with files staged, and `-a` is used only when nothing is
// staged. `-F -` makes git read the message from standard input, so it needs no quoting.
CommitArgs commitArgs(const Changes& ch) {
    // Not ready until HEAD's message has been read, so an amend cannot go out while the load is
    // still pending.
    if (ch.amend) return {{"commit", "--amend", "-F", "-"}, ChangesCommit(), ch.amendLoaded};
    if (!listOf(ch.files, Section::Staged).empty())
        return {{"commit", "-F", "-"}, ChangesCommit(), true};
    // `commit -a` leaves untracked files out, so a list of nothing but '?' entries has nothing to
    // commit.
    const bool tracked = std::ranges::any_of(listOf(ch.files, Section::Unstaged),
                                             [](const GitChange& c) { return c.status != '?'; });
    return {{"commit", "-a", "-F", "-"}, ChangesCommitTracked(), tracked};
}

bool canCommit(const Changes& ch) {
    // Trimming serves the test only; the message is sent as typed.
    return commitArgs(ch).ready && !ch.committing && !trimmed(ch.message).empty();
}

void commitNow(const GitPanel& p) {
    Changes& ch = *p.changes;
    // Ctrl+Enter gets here without passing the button, so its conditions are checked again.
    if (!canCommit(ch) || ch.root.empty()) return;
    auto run = std::make_shared<CommitRun>();
    run->host = p.host;
    run->changes = p.changes;
    run->message = ch.message;
    run->draft = ch.draft;
    run->root = ch.root;
    run->amendGen = ch.amendGen;
    run->amend = ch.amend;
    run->args = commitArgs(ch).args;
    // Set before any work starts, so a second Ctrl+Enter is refused by `canCommit` while this one
    // waits or asks.
    ch.committing = true;
    if (!run->amend) {
        run->run();
        return;
    }
    // Only an amend rewrites a commit that may be on the upstream, so only it pays for this check.
    // The job reads nothing but the run's own copy of the root.
    platform::shell::background(p.host->poster(), [run]() mutable -> platform::shell::Continuation {
        const bool pushed = headPushed(run->root);
        return [run, pushed] {
            const auto host = run->host.lock();
            if (!host || !run->still()) {
                run->done();
                return;
            }
            if (!pushed) {
                run->run();
                return;
            }
            // Cancel must call `done`, or `committing` would stay set and the button stay
            // disabled.
            confirmOr(
                host, DialogAmendPushed(), DialogPushedDetail(), ChangesCommit(),
                [run] { run->run(); }, [run] { run->done(); });
        };
    });
}

void finishCommit(Changes& ch, const std::string& sent, std::string draft, uint64_t gen) {
    // A toggle has already swapped `message` and `draft`, so neither may be touched here.
    if (gen != ch.amendGen) return;
    // Text edited while git ran is kept: with "fix" sent, a box still at "fix" gets the draft, one
    // now at "fix 2" stays.
    if (ch.message == sent) ch.message = std::move(draft);
    ch.amend = false;
    ch.amendLoaded = false;
    ch.draft.clear();
}

void amendChanged(const GitPanel& p) {
    Changes& ch = *p.changes;
    // Raised in both directions, so turning Amend off also voids a load still under way.
    const uint64_t gen = ++ch.amendGen;
    ch.amendLoaded = false;
    if (!ch.amend) {
        // Whatever was typed while amending is dropped for the text set aside.
        ch.message = std::move(ch.draft);
        ch.draft.clear();
        return;
    }
    ch.draft = ch.message;
    platform::shell::background(
        p.host->poster(),
        [host = std::weak_ptr(p.host), changes = std::weak_ptr(p.changes), root = ch.root,
         gen]() -> platform::shell::Continuation {
            // The options keep signatures and diffs out of the output whatever the user's
            // configuration says, leaving the raw message.
            auto head = runGit(root, {"show", "--no-show-signature", "--no-ext-diff",
                                      "--no-textconv", "-s", "--format=%B", "HEAD"});
            return [host, changes, root, gen, head = std::move(head)] {
                const auto h = host.lock();
                const auto c = changes.lock();
                if (!h || !c || !c->amend || c->root != root || c->amendGen != gen) return;
                if (!head) {
                    // The message needs no restoring: it has not been replaced yet, so only the
                    // copy set aside is cleared.
                    c->amend = false;
                    c->draft.clear();
                    h->notifyError(firstLine(head.error().message));
                    return;
                }
                c->amendLoaded = true;
                // Still equal to the draft means nothing was typed since the toggle. Otherwise the
                // user's text stays, but the amend is ready all the same.
                if (c->message == c->draft) c->message = trimmed(*head);
            };
        });
}

void uncommit(const GitPanel& p) {
    // Carries the background job's findings to the continuation, which alone notifies and asks.
    struct Last {
        std::optional<Error> error;
        std::string parents, body, detail;
    };
    platform::shell::background(
        p.host->poster(),
        [host = std::weak_ptr(p.host), changes = std::weak_ptr(p.changes),
         root = p.host->root()]() -> platform::shell::Continuation {
            Last last;
            // Prints the parent hashes, a NUL and the message. A NUL occurs in neither part, so
            // the first one splits them: "p1 p2", NUL, "Merge" gives two parents.
            auto log = runGit(root, {"log", "--no-show-signature", "--no-ext-diff", "--no-textconv",
                                     "-1", "--format=%P%x00%B", "HEAD"});
            if (log) {
                // The clamps cover output without a NUL: it all counts as parents and the body is
                // empty.
                const size_t nul = std::min(log->find('\0'), log->size());
                last.parents = log->substr(0, nul);
                last.body = trimmed(std::string_view(*log).substr(std::min(nul + 1, log->size())));
            } else {
                last.error = log.error();
            }
            last.detail = DialogUncommitDetail();
            if (headPushed(root)) last.detail += " " + DialogPushedDetail();
            return [host, changes, root, last = std::move(last)]() mutable {
                const auto h = host.lock();
                if (!h) return;
                const size_t hashes = wordCount(last.parents);
                // A root commit has no parents, and a repository without commits fails the log;
                // both get the same notice.
                if (last.error || hashes == 0) {
                    h->notifyError(StatusNoParentCommit());
                    return;
                }
                if (hashes > 1) {
                    h->notifyError(StatusUncommitMerge());
                    return;
                }
                // For a one-line message `find` gives npos and the whole body is the subject.
                const std::string subject(last.body.substr(0, last.body.find('\n')));
                confirmOr(h, DialogUncommit(subject), std::move(last.detail), ButtonUncommit(),
                          [host, changes, root, body = std::move(last.body)]() mutable {
                              const auto h = host.lock();
                              if (!h) return;
                              // A soft reset moves only the branch, so the index keeps the
                              // commit's changes as staged. The tab is checked again because its
                              // repository or message may have changed during the question.
                              gitRunIn(h, root, "",
                                       [changes, root, body = std::move(body)]() mutable {
                                           const auto c = changes.lock();
                                           if (c && c->root == root && c->message.empty())
                                               c->message = std::move(body);
                                       },
                                       {"reset", "--soft", "HEAD~1"});
                          });
            };
        });
}

ui::El commitBox(ui::Context& c, const GitPanel& p, const theme::Chrome& chrome,
                 const MessageEditor& messageEditor) {
    Changes& ch = *p.changes;
    const std::string_view amendText = c.arena().copy(ChangesAmend());
    // The flag is flipped first, since `amendChanged` reads the new value to choose between
    // loading and restoring.
    ui::El amend = widgets::checkbox(c, ui::Key("amend"), ch.amend,
                                     [p] {
                                         p.changes->amend = !p.changes->amend;
                                         amendChanged(p);
                                     },
                                     {.text = amendText})
                       .shrink(0);
    // The chain evaluates `messageBox` before `commitButton`, so the button already judges the
    // text typed since the last frame.
    return ui::column()
        .fillWidth()
        .shrink(0)
        .padding(8)
        .gap(8)
        .borderTop(1, chrome.line)
        .child(messageBox(c, p, chrome, messageEditor))
        .child(ui::row()
                   .fillWidth()
                   .gap(8)
                   .align(ui::Align::Center)
                   .child(amend)
                   .child(commitButton(c, p)));
}

}  // namespace tolva::app::git
