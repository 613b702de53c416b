#include "app/program/startup/program_ops.h"

#include "app/model/settings/by_key.h"
#include "app/model/workspace/window_parts.h"
#include "app/program/startup/file_actions.h"
#include "app/program/startup/program.h"
#include "app/program/startup/program_window.h"
#include "app/services/cli/installer.h"
#include "app/services/closing/close.h"
#include "app/services/opening/open.h"
#include "app/services/project/folders.h"
#include "app/services/project/project_hooks.h"
#include "app/services/reload/reload.h"
#include "app/services/saving/save.h"
#include "app/services/search/search.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/git_views/history_install.h"
#include "app/ui/git_views/permalink_window.h"
#include "app/ui/markdown/preview_tab.h"
#include "app/ui/panel/workspaces.h"
#include "app/ui/settings_dialog/settings_dialog.h"
#include "app/ui/sidebar/side_bar.h"
#include "platform/shell/shell_services.h"

namespace tolva::app {

namespace {

// The document as the window holds it: the command's `Doc&` lives only for
// the call, while saving outlives it.
std::shared_ptr<Doc> held(Doc& d) {
    return d.shared_from_this();
}

}  // namespace

platform::shell::Poster ProgramOps::poster() const {
    auto a = window.lock();
    ProgramWindow* pw = a ? programWindow(*a) : nullptr;
    return pw ? platform::shell::Poster(*pw->native) : platform::shell::Poster();
}

void ProgramOps::askMessage(platform::ui::widgets::MessageBox box,
                            std::move_only_function<void(int)> answer) {
    auto a = window.lock();
    if (ProgramWindow* pw = a ? programWindow(*a) : nullptr)
        pw->ask(std::move(box), std::move(answer));
}

void ProgramOps::refreshFolders() {
    if (auto host = projectHost()) project::refreshFolders(host);
}

void ProgramOps::reloadChangedAll() {
    app::reloadChangedAll(program_.tolva());
}

std::shared_ptr<project::ProjectHost> ProgramOps::projectHost() const {
    auto a = window.lock();
    return a ? project::hostOf(*a) : nullptr;
}

SettingValue ProgramOps::setting(std::string_view key) const {
    auto a = window.lock();
    if (!a || !a->set) return false;
    return settingOf(*a->set, key);
}

void ProgramOps::changeSetting(std::string_view key, SettingValue value) {
    changeSettings(program_.tolva(), [&](Settings& s) { s = withSetting(s, key, value); });
}

void ProgramOps::showSettings() {
    if (WindowParts* p = parts(); p && p->prefs) app::showSettings(*p->prefs);
}

void ProgramOps::installCLI() {
    if (auto a = window.lock()) cli::installCLI(*a);
}

void ProgramOps::runFileAction(Doc& d, const FileAction& action) {
    if (auto a = window.lock()) app::runFileAction(*a, d, action);
}

void ProgramOps::promptOpen() {
    if (auto a = window.lock()) app::promptOpen(*a);
}

void ProgramOps::promptAddFolder() {
    if (auto host = projectHost()) project::promptAddFolder(host);
}

void ProgramOps::reopenClosed() {
    if (auto a = window.lock()) app::reopenClosed(*a);
}

void ProgramOps::showWorkspaces() {
    if (auto a = window.lock()) panel::showWorkspaces(*a);
}

void ProgramOps::save(Doc& d) {
    if (auto a = window.lock()) app::save(*a, held(d));
}

void ProgramOps::saveAs(Doc& d) {
    if (auto a = window.lock()) app::saveAs(*a, held(d));
}

void ProgramOps::saveAll() {
    if (auto a = window.lock()) app::saveAll(*a);
}

void ProgramOps::closeCurrent() {
    if (auto a = window.lock()) app::closeCurrent(*a);
}

void ProgramOps::revealInFolder(std::string_view path) {
    if (auto shown = platform::shell::revealInFolder(std::string(path)); !shown)
        program_.showError(std::string(path), shown.error().message);
}

void ProgramOps::copyText(std::string_view text) {
    (void)program_.shell().setClipboardText(text);
}

namespace {

search::Search* searchIn(const std::weak_ptr<App>& window) {
    auto a = window.lock();
    return a ? search::searchOf(*a) : nullptr;
}

}  // namespace

void ProgramOps::showFind(bool replace) {
    if (auto* s = searchIn(window)) s->showFind(replace);
}

void ProgramOps::showFindInFiles() {
    if (auto* s = searchIn(window)) s->showFindInFiles("");
}

void ProgramOps::stepResult(int delta) {
    if (auto* s = searchIn(window)) s->stepResult(delta);
}

void ProgramOps::findStep(editor::Command c) {
    if (auto* s = searchIn(window)) s->findStep(c);
}

void ProgramOps::setFindQuery(std::string_view query) {
    if (auto* s = searchIn(window)) s->find.query = std::string(query);
}

void ProgramOps::showPanel(SidePanel panel) {
    if (auto a = window.lock()) sidebar::showPanel(*a, panel);
}

std::vector<std::string> ProgramOps::folders() const {
    auto host = projectHost();
    return host ? host->project().folders : std::vector<std::string>{};
}

void ProgramOps::refreshProjectFolders() {
    refreshFolders();
}

bool ProgramOps::markdown(const Doc& d) const {
    return markdown::isMarkdown(d);
}

void ProgramOps::openPreview(Doc& d, bool toTheSide) {
    if (auto a = window.lock()) markdown::openPreview(*a, d, toTheSide);
}

bool ProgramOps::linkable() const {
    auto a = window.lock();
    return a && git::currentLinkable(*a);
}

void ProgramOps::permalink(Doc& d, bool open) {
    if (auto a = window.lock()) git::permalink(*a, d, open);
}

namespace {

git::GitViews* viewsIn(const std::weak_ptr<App>& window) {
    auto a = window.lock();
    return a ? git::gitViewsOf(*a) : nullptr;
}

}  // namespace

bool ProgramOps::tracked(std::string_view path) const {
    auto* v = viewsIn(window);
    return v && v->tracked(path);
}

bool ProgramOps::blameable() const {
    auto* v = viewsIn(window);
    return v && v->blameable();
}

void ProgramOps::fileHistory(std::string_view path) {
    if (auto* v = viewsIn(window)) v->fileHistory(path);
}

void ProgramOps::toggleBlame() {
    if (auto* v = viewsIn(window)) v->toggleBlame();
}

void ProgramOps::showCompare(Doc& d) {
    if (auto* v = viewsIn(window)) v->showCompare(d);
}

void ProgramOps::compareClipboard(Doc& d) {
    if (auto* v = viewsIn(window)) v->compareClipboard(d);
}

void ProgramOps::showUnsavedChanges(Doc& d) {
    if (auto* v = viewsIn(window)) v->showUnsavedChanges(d);
}

void ProgramOps::diffRun(Doc& d, editor::Command c) {
    if (auto* v = viewsIn(window)) v->diffRun(d, c);
}

}  // namespace tolva::app
