/*
 * Carries out a window's operations by passing them to free functions, with the window, one of its
 * documents or this set itself as the argument. `installOps` ties a set to its window, and the
 * calls that need the window lock that link and do nothing once it has gone. The git commands go
 * through `self`, which also requires this set to be the one installed.
 */
#include "app/services/commands/window_ops.h"

#include "app/model/workspace/group.h"
#include "app/model/workspace/notices.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/commands/json_commands.h"
#include "app/services/commands/text_commands.h"
#include "app/services/git/branch_commands.h"
#include "app/services/git/remote.h"

namespace tolva::app {

void installOps(App& a, std::shared_ptr<WindowOps> ops) {
    // Weak because the window owns the set through `a.ops`; a strong pointer back would keep both
    // alive for good. The window must already be held by a `shared_ptr`, or the link is empty.
    if (ops) ops->window = a.weak_from_this();
    a.ops = std::move(ops);
}

void WindowOps::notifyError(std::string_view text) {
    if (auto a = window.lock()) window::notifyError(*a, text);
}

void WindowOps::notify(std::string_view text) {
    if (auto a = window.lock()) window::notify(*a, text);
}

void WindowOps::revert(Doc& d) {
    if (auto a = window.lock()) app::revert(*a, d.shared_from_this());
}

void WindowOps::closeOtherTabs(int group, int tab) {
    auto a = window.lock();
    // The indices are checked before use, so a group or tab that does not exist closes nothing.
    if (!a || group < 0 || group >= static_cast<int>(a->groups.size())) return;
    const auto& docs = a->groups[size_t(group)]->docs;
    if (tab < 0 || tab >= static_cast<int>(docs.size())) return;
    app::closeOtherTabs(*a, group, docs[size_t(tab)]);
}

void WindowOps::revealInSideBar(std::string_view path) {
    if (auto a = window.lock()) app::revealInSideBar(*a, path);
}

void WindowOps::setFontSize(float size) {
    app::setFontSize(*this, size);
}

void WindowOps::setTerminalFontSize(float size) {
    app::setTerminalFontSize(*this, size);
}

void WindowOps::caseSpans(Doc& d, editor::Command c, bool trim) {
    app::caseSpans(d.state, trim, [&] { d.state.Run(c); });
}

void WindowOps::swapCase(Doc& d) {
    app::caseSpans(d.state, false, [&] { app::swapCase(d.state); });
}

void WindowOps::deleteBlankLines(Doc& d, bool surplusOnly) {
    app::deleteBlankLines(d.state, surplusOnly);
}

void WindowOps::formatJSON(Doc& d, bool minify) {
    // Errors go through this set's `notifyError`, and so are dropped when the window has gone.
    app::formatJSON(d.state, minify, [this](std::string_view text) { notifyError(text); });
}

// Gives the git commands shared ownership of this set instead of a bare `this`. The result is
// empty when the window has gone or now holds another set, and the callers then do nothing.
std::shared_ptr<git::BranchHost> WindowOps::self() const {
    auto a = window.lock();
    if (!a || a->ops.get() != this) return {};
    return a->ops;
}

void WindowOps::promptCreateBranch() {
    if (auto host = self()) git::promptCreateBranch(host);
}

void WindowOps::showDeleteBranch() {
    if (auto host = self()) git::showDeleteBranch(host);
}

void WindowOps::promptRenameBranch() {
    if (auto host = self()) git::promptRenameBranch(host);
}

void WindowOps::push() {
    if (auto host = self()) git::push(host);
}

void WindowOps::pull() {
    if (auto host = self()) git::pull(host);
}

void WindowOps::fetch() {
    if (auto host = self()) git::fetch(host);
}

}  // namespace tolva::app
