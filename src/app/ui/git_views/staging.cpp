/*
 * Turns a selection, or the scope of one row, into lists of paths and feeds them to git on
 * standard input. The Space key, the checkboxes and the context menu all end in stageFiles.
 * Discarding takes a longer road: ask, split the list into a plan, un-add and trash as background
 * work, then return through a continuation that reports failures and restores tracked files. The
 * window is held weakly across the question and the background work, so each later step first
 * checks that it still exists.
 */
#include "app/ui/git_views/staging.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/messages.h"
#include "app/services/git/git.h"
#include "app/services/git/git_run.h"
#include "app/services/git/repo_lock.h"
#include "platform/shell/background.h"
#include "platform/shell/trash.h"
#include "platform/sys/files.h"
#include "platform/ui/widgets/checkbox.h"

namespace tolva::app::git {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

// Git reads the paths literally from standard input, one per NUL, so no
// name can turn into a pattern, a magic pathspec or an option.
const std::vector<std::string> kPathspecInput = {"--pathspec-from-file=-", "--pathspec-file-nul"};

// --literal-pathspecs is an option of git itself and must stand before the subcommand, while the
// pathspec options belong to the subcommand and follow it: {"reset", "-q"} becomes
// --literal-pathspecs reset -q --pathspec-from-file=- --pathspec-file-nul.
std::vector<std::string> pathspecCommand(std::initializer_list<std::string_view> command) {
    std::vector<std::string> args = {"--literal-pathspecs"};
    args.insert(args.end(), command.begin(), command.end());
    args.insert(args.end(), kPathspecInput.begin(), kPathspecInput.end());
    return args;
}

// Every path gets its NUL, the last one too, so an input is empty exactly when no path was added.
// The discard code relies on that to skip a command.
void appendPathspec(std::string& input, std::string_view path) {
    input += path;
    input += '\0';
}

// The changes of `sec` at or below `scope`: all of them for a header, those
// under a folder (its path ends with "/"), or the one file.
std::vector<GitChange> scopeChanges(const Changes& ch, const StageScope& scope) {
    std::vector<GitChange> out;
    const bool folder = scope.path.ends_with('/');
    for (const GitChange& change : listOf(ch.files, scope.sec)) {
        // The slash stays in the prefix, so "d/" takes d/n1 but not d2/n1.
        const bool in = scope.path.empty() ||
                        (folder ? change.path.starts_with(scope.path) : change.path == scope.path);
        if (in) out.push_back(change);
    }
    return out;
}

// What `discardFiles` does with each change, in the selection's order.
struct DiscardPlan {
    std::string unAdd;               // intent-to-add paths to take out of the index
    std::string restore;             // tracked paths to restore from the index
    std::vector<std::string> trash;  // files for the trash
};

// An 'A' change lands in two lists, because its index entry and its file on disk go separately. A
// '?' file has no index entry and is only trashed. Paths for git stay relative to the root; paths
// for the trash are joined to it.
DiscardPlan planDiscard(const std::string& root, const std::vector<GitChange>& list) {
    DiscardPlan plan;
    for (const GitChange& change : list) {
        if (change.status == 'A') appendPathspec(plan.unAdd, change.path);
        if (change.status == 'A' || change.status == '?') {
            plan.trash.push_back(root + "/" + change.path);
        } else {
            appendPathspec(plan.restore, change.path);
        }
    }
    return plan;
}

// What the background part of a discard met.
struct DiscardOutcome {
    std::optional<Error> unAddError;
    std::string failedFile;  // the file the trash refused, with the reason
    std::string trashError;
};

DiscardOutcome unAddAndTrash(const std::string& root, const DiscardPlan& plan) {
    DiscardOutcome out;
    if (!plan.unAdd.empty()) {
        // Un-adding does not go through gitRunIn, so it takes the repository lock itself and gives
        // it up before the trash moves.
        std::lock_guard lock(repoLock(root));
        // With --cached the file stays on disk, where the trash step still needs to find it.
        if (auto r = askedGit(CancelToken::never(), root, plan.unAdd,
                              pathspecCommand({"rm", "--cached", "-q"}));
            !r)
            out.unAddError = r.error();
    }
    // A path that is still in the index must keep its file, so nothing is trashed after a failed
    // un-add.
    if (out.unAddError) return out;
    for (const std::string& file : plan.trash) {
        if (auto r = platform::shell::moveToTrash(file); !r) {
            out.failedFile = file;
            out.trashError = r.error().message;
            break;
        }
    }
    return out;
}

}  // namespace

void stageFiles(const GitPanel& p, const std::vector<GitChange>& list, bool unstage) {
    // Without a repository git would run in the process's own folder.
    const std::string root = p.host->root();
    if (list.empty() || root.empty()) return;
    std::string input;
    for (const GitChange& change : list) {
        appendPathspec(input, change.path);
        // A staged rename is an addition and a removal in the index. Resetting new.txt alone would
        // leave the removal of old.txt staged.
        if (!change.oldPath.empty()) appendPathspec(input, change.oldPath);
    }
    gitRunIn(p.host, root, std::move(input), {},
             unstage ? pathspecCommand({"reset", "-q"}) : pathspecCommand({"add"}));
}

void stageChosen(const GitPanel& p) {
    const Changes& ch = *p.changes;
    // A negative index means no current row; the upper bound catches an index past the end of the
    // rows.
    if (ch.cur < 0 || static_cast<size_t>(ch.cur) >= ch.rows.size()) return;
    switch (ch.rows[static_cast<size_t>(ch.cur)].sec) {
        case Section::Staged:
            stageFiles(p, ch.chosen(Section::Staged), true);
            return;
        case Section::Conflicts:
            // The conflicts the user is on, as their row's checkbox stages them.
            stageFiles(p, ch.covered(Section::Conflicts), false);
            return;
        case Section::Unstaged:
            stageFiles(p, ch.chosen(Section::Unstaged), false);
            return;
    }
}

ui::El stageBox(ui::Context& c, const GitPanel& p, const StageScope& scope) {
    const bool staged = scope.sec == Section::Staged;
    const bool header = scope.path.empty();
    if (header && scope.sec == Section::Conflicts) return {};
    const std::string text = staged ? (header ? ChangesUnstageAll() : ChangesUnstage())
                                    : (header ? ChangesStageAll() : ChangesStage());
    // The checkbox takes views, and text dies with this call, so the label moves to the arena.
    const std::string_view label = c.arena().copy(text);
    // The section is part of the key because one file can have a row in both the staged and the
    // unstaged section.
    const ui::Key key = ui::Key("stageBox") / ui::Key(static_cast<int>(scope.sec)) /
                        ui::Key(c.arena().copy(scope.path));
    // The handler owns its copy of the path and reads the changes only when clicked. The direction
    // is fixed here, so it agrees with the label shown.
    return widgets::checkbox(c, key, staged,
                             [p, sec = scope.sec, path = std::string(scope.path), staged] {
                                 stageFiles(p, scopeChanges(*p.changes, {sec, path}), staged);
                             },
                             {.label = label, .tooltip = label})
        .shrink(0);
}

// Both lists are copied as the menu is built, so a later change of selection does not alter what
// the entries act on.
void changeMenu(widgets::Menu& menu, const GitPanel& p) {
    std::vector<GitChange> staged = p.changes->chosen(Section::Staged);
    std::vector<GitChange> unstaged = p.changes->chosen(Section::Unstaged);
    const bool canStage = !unstaged.empty(), canUnstage = !staged.empty();
    // Copies the list, since the discard entry below moves it away.
    menu.item(ChangesStage(), [p, unstaged] { stageFiles(p, unstaged, false); }).enable(canStage);
    menu.item(ChangesUnstage(), [p, staged = std::move(staged)] { stageFiles(p, staged, true); })
        .enable(canUnstage);
    menu.separator();
    menu.item(ChangesDiscard(),
              [p, unstaged = std::move(unstaged)]() mutable {
                  confirmDiscard(p, std::move(unstaged));
              })
        .enable(canStage);
}

void confirmDiscard(const GitPanel& p, std::vector<GitChange> list) {
    // The same split as in planDiscard, so the text matches what happens: one sentence for
    // restored files, one for trashed files, both for a mix.
    const auto isNew = [](const GitChange& c) { return c.status == '?' || c.status == 'A'; };
    std::string detail;
    if (!std::ranges::all_of(list, isNew)) detail = DialogDiscardLost();
    if (std::ranges::any_of(list, isNew)) {
        if (!detail.empty()) detail += ' ';
        detail += DialogDiscardUntracked();
    }
    const auto count = static_cast<int64_t>(list.size());
    // Held weakly: an unanswered box must not keep the window alive.
    confirmOr(p.host, DialogDiscardFiles(count), std::move(detail), ButtonDiscard(),
              [host = std::weak_ptr(p.host), changes = std::weak_ptr(p.changes),
               root = p.changes->root, list = std::move(list)] {
                  // The root was copied with the question, so a yes applies to the repository the
                  // list came from.
                  const auto h = host.lock();
                  const auto c = changes.lock();
                  if (h && c) discardFiles({h, c}, root, list);
              });
}

void discardFiles(const GitPanel& p, std::string root, const std::vector<GitChange>& list) {
    if (root.empty()) return;
    // Planned before the work is handed over, so the background part keeps no reference to the
    // caller's list.
    DiscardPlan plan = planDiscard(root, list);
    platform::shell::background(
        p.host->poster(),
        [weak = std::weak_ptr(p.host), root = std::move(root),
         plan = std::move(plan)]() mutable -> platform::shell::Continuation {
            DiscardOutcome out = unAddAndTrash(root, plan);
            return [weak, root = std::move(root), restore = std::move(plan.restore),
                    out = std::move(out)]() mutable {
                const std::shared_ptr<GitHost> host = weak.lock();
                if (!host) return;
                // At most one of the two errors is set, because a failed un-add returns before the
                // first trash move.
                if (!out.failedFile.empty()) {
                    host->showFailure(
                        {.title = {},
                         .message = DialogUnableToDelete(platform::sys::baseName(out.failedFile)),
                         .detail = std::move(out.trashError)});
                } else if (out.unAddError) {
                    host->notifyError(firstLine(out.unAddError->message));
                }
                if (!restore.empty()) {
                    // Without a source, restore copies from the index, so staged changes to the
                    // same file survive. gitRunIn refreshes by itself, hence the return.
                    gitRunIn(host, std::move(root), std::move(restore), {},
                             pathspecCommand({"restore"}));
                    return;
                }
                // With only new files no git run follows, so the refresh is asked for here.
                host->refreshFolders();
                host->readGit();
            };
        });
}

}  // namespace tolva::app::git
