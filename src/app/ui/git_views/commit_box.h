#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/ui/git_views/staging.h"
#include "editor/state.h"
#include "platform/ui/window.h"

// The commit box below the Changes list: the message, the Amend checkbox
// and the Commit button, with the commit, amend and uncommit actions. Its
// state is the tab's (`Changes::message`, `amend`, `draft`, `amendGen`,
// `amendLoaded`, `committing`). UI thread.
namespace tolva::app::git {

// How the commit would run now.
struct CommitArgs {
    std::vector<std::string> args;  // git's, the message going on standard input
    std::string label;              // the button's
    bool ready = false;
};

// Amend: `commit --amend`, ready once HEAD's message has arrived; with
// something staged a plain commit; else `commit -a`, ready when a tracked
// file changed.
CommitArgs commitArgs(const Changes& ch);

// Whether the Commit button works: ready, not committing, and a message
// that is not only white space.
bool canCommit(const Changes& ch);

// The commit action (the button, Ctrl+Enter): commits the message
// unchanged; an amend of a commit already on the upstream asks first. A
// toggle of Amend or a new repository meanwhile drops it.
void commitNow(const GitPanel& p);

// After a commit that succeeded: unless Amend was toggled since (`gen`),
// the box shows `draft` when it still holds `sent`, and Amend turns off.
void finishCommit(Changes& ch, const std::string& sent, std::string draft, uint64_t gen);

// After the checkbox changed `amend`: off brings the text from before back;
// on sets the message aside and loads HEAD's message into the box unless
// the user typed meanwhile. A HEAD that cannot be read turns Amend off with
// a notice.
void amendChanged(const GitPanel& p);

// The git_uncommit command: after asking, takes the last commit back into
// the staged changes, its message filling an empty box. A root commit and a
// merge get notices instead.
void uncommit(const GitPanel& p);

// Draws the message editor over its state: the editor element, until which
// the window supplies it.
using MessageEditor = std::function<platform::ui::El(platform::ui::Context&, editor::State&)>;

// The commit box, full width below the list.
platform::ui::El commitBox(platform::ui::Context& c, const GitPanel& p, const theme::Chrome& chrome,
                           const MessageEditor& messageEditor);

}  // namespace tolva::app::git
