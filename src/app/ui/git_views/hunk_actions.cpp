/*
 * Builds the row of buttons over a hunk and turns a click into a `git apply` run. `hunkRow` lays
 * out the buttons. Their actions ask `HunkFile::hunkAt` for the hunk when clicked and hand it to
 * `stageHunkIn`, or to `discardHunkIn` once the user has confirmed. Both of these pick the
 * arguments, and `applyHunk` feeds the patch text to git through `gitRunIn`.
 */
#include "app/ui/git_views/hunk_actions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/messages.h"
#include "app/services/git/git_run.h"
#include "platform/sys/files.h"
#include "platform/ui/widgets/button.h"

namespace tolva::app::git {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

// `args` must end with "-", which makes `git apply` read the patch from its standard input.
void applyHunk(const std::shared_ptr<GitHost>& host, std::string root, std::string_view path,
               const diff::PatchHunk& hunk, std::vector<std::string> args) {
    gitRunIn(host, std::move(root), diff::hunkPatch(path, hunk), {}, std::move(args));
}

ui::El hunkButton(ui::Context& c, const theme::Chrome& chrome, ui::Key key,
                  std::string_view caption, float textSize, ui::ActionFn action) {
    // The caption comes as a view, so its text goes into the arena; the drawn text and the
    // accessible label share that copy.
    const std::string_view text = c.arena().copy(caption);
    ui::El content = ui::box()
                         .height(std::max(20.f, 8 + textSize))
                         .padding(0, 8)
                         .radius(4)
                         .align(ui::Align::Center)
                         .justify(ui::Justify::Center)
                         .border(1, chrome.line)
                         .transition()
                         .child(ui::text(text).fontSize(textSize).color(chrome.muted));
    if (c.pointer(key).hovered) content.background(chrome.hover);
    return widgets::bareButton(c, key, content, action, {.label = text, .keepFocus = true})
        .shrink(0);
}

}  // namespace

void stageHunkIn(const std::shared_ptr<GitHost>& host, std::string root, std::string_view path,
                 bool reverse, const diff::PatchHunk& hunk) {
    // `--cached` applies the patch to the index alone, and `--recount` has git work out the line
    // counts itself instead of trusting those in the hunk header.
    std::vector<std::string> args = {"apply", "--cached", "--recount"};
    if (reverse) args.emplace_back("--reverse");
    args.emplace_back("-");
    applyHunk(host, std::move(root), path, hunk, std::move(args));
}

void discardHunkIn(const std::shared_ptr<GitHost>& host, std::string root, std::string_view path,
                   const diff::PatchHunk& hunk) {
    // Without `--cached` git changes the worktree file and leaves the index alone, so what is
    // already staged stays staged.
    applyHunk(host, std::move(root), path, hunk, {"apply", "--recount", "--reverse", "-"});
}

ui::El hunkRow(ui::Context& c, const std::shared_ptr<GitHost>& host, const theme::Chrome& chrome,
               const HunkFile& file, size_t index) {
    const float textSize = std::max(c.theme().fontSize - 1, 8.f);
    const ui::Key key = ui::Key("hunk") / ui::Key(c.arena().copy(file.path)) / ui::Key(index);
    // With text size 13 the row is 29 high and its buttons 21; up to size 12 the minimums 28 and
    // 20 apply, so the row stays 8 taller.
    ui::El row = ui::row()
                     .key(key)
                     .fillWidth()
                     .height(std::max(28.f, 16 + textSize))
                     .padding(0, 12)
                     .gap(6)
                     .align(ui::Align::Center)
                     .background(chrome.tab)
                     .child(ui::box().grow());
    if (!file.staged) {
        row.child(hunkButton(
            c, chrome, key / "discard", ButtonDiscard(), textSize,
            ui::ActionFn::make(c.arena(), [host, file, index] {
                // Looked up on the click, not when the row is built, because the view may have
                // reloaded in between. The pointer is into the view's data, so the question below
                // captures a copy of the hunk.
                const diff::PatchHunk* now = file.hunkAt ? file.hunkAt(index) : nullptr;
                if (!now) return;
                confirmOr(
                    host, DialogDiscardHunk(platform::sys::baseName(file.path)),
                    DialogDiscardLost(), ButtonDiscard(),
                    // Weakly: an unanswered box must not keep the window.
                    [weak = std::weak_ptr(host), root = file.root, path = file.path, hunk = *now] {
                        if (const auto h = weak.lock()) discardHunkIn(h, root, path, hunk);
                    });
            })));
    }
    // The key stays "stage" in both views; only the caption and the `reverse` argument follow
    // `file.staged`.
    row.child(hunkButton(c, chrome, key / "stage", file.staged ? ChangesUnstage() : ChangesStage(),
                         textSize, ui::ActionFn::make(c.arena(), [host, file, index] {
                             const diff::PatchHunk* now =
                                 file.hunkAt ? file.hunkAt(index) : nullptr;
                             if (now) stageHunkIn(host, file.root, file.path, file.staged, *now);
                         })));
    return row;
}

}  // namespace tolva::app::git
