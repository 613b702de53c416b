/*
 * Keeps the state of a terminal panel: the tabs with their sessions, the index of the active one,
 * and flags for open, zoomed, find and wanted focus. Settings, folders, errors and focus changes
 * outside the panel go through the host's callbacks, each of which may be unset. Sessions report
 * back through closures that hold the dock and the tab weakly, and titles and exits pass through
 * the host's post before they touch a tab. When the last tab closes, active becomes -1 and the
 * dock closes with it.
 */
#include "app/ui/terminal/dock.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <type_traits>

#include "app/messages.h"
#include "app/ui/terminal/links.h"
#include "platform/ui/key.h"

namespace tolva::app::terminal {

namespace {

std::string_view trimmed(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Whatever exists and is not a folder counts, and a symbolic link is judged by its target.
bool isExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Calls a host callback that may be unset: an empty one does nothing, or gives a default value of
// its return type, such as an empty path for home.
template <class F, class... A>
auto call(const F& f, A&&... a) {
    using R = decltype(f(std::forward<A>(a)...));
    if constexpr (std::is_void_v<R>) {
        if (f) f(std::forward<A>(a)...);
    } else {
        return f ? f(std::forward<A>(a)...) : R{};
    }
}

}  // namespace

bool isExistingDir(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A title of blanks counts as none. The folder "/w/src//" then gives "src", while "/" keeps its
// only slash, leaves an empty last part and ends at the default title.
std::string TermTab::name() const {
    auto t = trimmed(title);
    if (!t.empty()) return std::string(t);
    if (!initDir.empty()) {
        auto dir = std::string_view(initDir);
        while (dir.size() > 1 && dir.back() == '/')
            dir.remove_suffix(1);
        auto slash = dir.rfind('/');
        auto last = slash == std::string_view::npos ? dir : dir.substr(slash + 1);
        if (!last.empty() && last != "." && last != "/") return std::string(last);
    }
    return TerminalDefaultTitle();
}

// The dock has to be owned by a shared_ptr, because optionsFor relies on weak_from_this; without
// an owner the session callbacks would find no dock.
std::shared_ptr<TerminalDock> TerminalDock::make(DockHost host, SessionFactory native) {
    return std::shared_ptr<TerminalDock>(new TerminalDock(std::move(host), std::move(native)));
}

TermTab* TerminalDock::activeTab() const {
    if (active < 0 || active >= static_cast<int>(tabs.size())) return nullptr;
    return tabs[static_cast<std::size_t>(active)].get();
}

bool TerminalDock::viewFocused() const {
    auto* t = activeTab();
    return open && t && t->handle.focused();
}

bool TerminalDock::panelFocused() const {
    return open && panelHandle.focusWithin();
}

std::string TerminalDock::defaultTerminalDir() const {
    auto home = call(host_.home);
    return isExistingDir(home) ? home : std::string();
}

std::string TerminalDock::terminalDir() const {
    auto ref = call(host_.referencePath);
    auto folders = call(host_.projectFolders);
    if (!folders.empty() && !ref.empty()) {
        const std::string* best = nullptr;
        for (const auto& f : folders) {
            // The added slash keeps /w/ab from counting as inside /w/a. Among nested folders the
            // longest wins: for /w/a/x.cpp, /w/a is taken over /w.
            bool contains = ref == f || ref.starts_with(f + "/");
            if (contains && isExistingDir(f) && (!best || f.size() > best->size())) best = &f;
        }
        if (best) return *best;
    }
    // With no project folder around the reference path, the first one that exists is used, then
    // the reference file's own folder, then home.
    for (const auto& f : folders)
        if (isExistingDir(f)) return f;
    if (isExistingFile(ref)) {
        auto parent = std::filesystem::path(ref).parent_path().string();
        if (isExistingDir(parent)) return parent;
    }
    return defaultTerminalDir();
}

void TerminalDock::newTerminal() {
    openTerminalInDir(terminalDir());
}

TermSessionOpts TerminalDock::optionsFor(const TabRef& tab, const std::string& dir) {
    std::weak_ptr<TerminalDock> weakDock = weak_from_this();
    std::weak_ptr<TermTab> weakTab = tab;
    TermSessionOpts o;
    o.dir = dir;
    o.scheme = call(host_.scheme);
    o.set = call(host_.settings);
    o.invalidator = call(host_.invalidator);
    auto post = host_.post;
    o.onTitle = [post, weakTab](const std::string& title) {
        if (!post) return;
        post([weakTab, title] {
            auto t = weakTab.lock();
            // A posted title can arrive after the tab was closed while something still holds it.
            if (t && !t->closed) t->title = title;
        });
    };
    o.onExit = [post, weakDock, weakTab](int) {
        if (!post) return;
        post([weakDock, weakTab] {
            auto d = weakDock.lock();
            auto t = weakTab.lock();
            if (d && t) d->closeTerminalTab(t);
        });
    };
    o.onSearch = [weakDock, weakTab](const TermSearchStatus& s) {
        auto d = weakDock.lock();
        auto t = weakTab.lock();
        // The find status is shared by all tabs, so results from a tab in the background are
        // ignored.
        if (d && t && d->activeTab() == t.get()) d->findStatus = s;
    };
    o.onZoom = [weakDock](int steps, bool reset) {
        auto d = weakDock.lock();
        return d && d->zoomTerminal(steps, reset);
    };
    o.openLink = [weakDock, weakTab](const std::string& text) {
        auto d = weakDock.lock();
        auto t = weakTab.lock();
        return d && t && d->openTerminalLink(*t, text);
    };
    return o;
}

TabRef TerminalDock::openTerminalInDir(std::string dir) {
    if (dir.empty()) dir = defaultTerminalDir();
    auto tab = std::make_shared<TermTab>();
    tab->keyAny = platform::ui::nextKeyNumber();
    tab->initDir = dir;
    // A factory set in newSession takes precedence over the one given at construction.
    const auto& factory = newSession ? newSession : native_;
    if (!factory) {
        call(host_.notifyError, TerminalStartFailed("no terminal available"));
        return nullptr;
    }
    auto sess = factory(optionsFor(tab, dir));
    if (!sess) {
        call(host_.notifyError, TerminalStartFailed(sess.error().message));
        return nullptr;
    }
    // The tab joins the list only after its session has started, so a failed start leaves the
    // tabs, the active index and the open flag as they were.
    tab->sess = std::move(*sess);
    tabs.push_back(tab);
    active = static_cast<int>(tabs.size()) - 1;
    open = true;
    endTerminalFind(false);
    focusTerminal();
    return tab;
}

void TerminalDock::focusTerminal() {
    if (!open || tabs.empty()) return;
    call(host_.clearFocusedPlace);
    wantFocus = true;
}

void TerminalDock::showTerminal() {
    if (tabs.empty()) {
        openTerminalInDir(terminalDir());
        return;
    }
    // This has to come before focusTerminal, which does nothing while the dock is closed.
    open = true;
    focusTerminal();
}

void TerminalDock::hideTerminal() {
    endTerminalFind(false);
    open = false;
    wantFocus = false;
    call(host_.focusGroup);
}

// Has three outcomes: a closed dock is shown, an open one with the focus is hidden, and an open
// one without it gets the focus.
void TerminalDock::toggleTerminal(bool panelFocusedNow) {
    if (!open) {
        showTerminal();
    } else if (panelFocusedNow) {
        hideTerminal();
    } else if (!tabs.empty()) {
        focusTerminal();
    }
}

void TerminalDock::toggleBottomDock() {
    if (open)
        hideTerminal();
    else
        showTerminal();
}

void TerminalDock::selectTerminal(int index) {
    if (tabs.empty()) return;
    int n = static_cast<int>(tabs.size());
    // The remainder keeps the sign of the index, hence the second step: with 3 tabs, -1 becomes 2
    // and 3 becomes 0.
    int wrapped = ((index % n) + n) % n;
    if (wrapped != active) {
        // The search is ended before active changes, because endTerminalFind acts on the active
        // tab's session.
        endTerminalFind(false);
        active = wrapped;
    }
    focusTerminal();
}

void TerminalDock::stepTerminal(int n) {
    if (tabs.size() > 1) selectTerminal(active + n);
}

void TerminalDock::closeTerminal() {
    if (activeTab()) closeTerminalTab(tabs[static_cast<std::size_t>(active)]);
}

void TerminalDock::closeTerminalTab(const TabRef& tab) {
    auto it = std::find(tabs.begin(), tabs.end(), tab);
    // A tab that is already out of the list is ignored, so an exit posted after the user closed
    // the tab does nothing.
    if (!tab || it == tabs.end()) return;
    int index = static_cast<int>(it - tabs.begin());
    if (index == active) endTerminalFind(false);
    tab->closed = true;
    if (tab->sess) (void)tab->sess->close();
    // closeTerminal passes a reference to the list's own element, so tab must not be read after
    // this line.
    tabs.erase(it);
    if (!tabs.empty()) {
        // With active 2 of three tabs, closing tab 0 moves it to 1, still the same terminal, and
        // closing tab 2 moves it to 1, the new last one. Closing the active tab 1 leaves the
        // index, which now means the next terminal.
        if (index < active || active >= static_cast<int>(tabs.size()))
            active = std::max(0, active - 1);
        focusTerminal();
        return;
    }
    active = -1;
    open = false;
    zoomed = false;
    wantFocus = false;
    call(host_.focusGroup);
}

void TerminalDock::clearTerminal() {
    if (auto* t = activeTab(); t && t->sess) t->sess->clearScreen();
}

void TerminalDock::toggleTerminalZoom() {
    if (!open && tabs.empty()) return;
    if (!open) showTerminal();
    zoomed = !zoomed;
    focusTerminal();
}

void TerminalDock::closeAllTerminals() {
    // Tabs are closed here directly, since closeTerminalTab would erase from the list during the
    // loop and hand the focus back to the host.
    for (auto& t : tabs) {
        t->closed = true;
        if (t->sess) (void)t->sess->close();
    }
    tabs.clear();
    active = -1;
    open = false;
    zoomed = false;
    findOpen = false;
    wantFocus = false;
}

void TerminalDock::showTerminalFind() {
    auto* t = activeTab();
    if (!open || !t) return;
    findOpen = true;
    findFocus = true;
    call(host_.clearFocusedPlace);
    // The query outlives the find bar, so opening it again searches at once for the last text.
    if (!findQuery.empty() && t->sess) t->sess->search(findQuery);
}

void TerminalDock::endTerminalFind(bool refocus) {
    // Callers need not check whether find is open; when it is not, neither the session nor the
    // focus is touched.
    if (!findOpen) return;
    findOpen = false;
    findFocus = false;
    findStatus = {};
    if (auto* t = activeTab(); t && t->sess) t->sess->endSearch();
    if (refocus) focusTerminal();
}

void TerminalDock::terminalFindNext() {
    if (auto* t = activeTab(); t && t->sess && !findQuery.empty()) t->sess->searchNext();
}

void TerminalDock::terminalFindPrev() {
    if (auto* t = activeTab(); t && t->sess && !findQuery.empty()) t->sess->searchPrev();
}

bool TerminalDock::zoomTerminal(int steps, bool reset) {
    // A reset wins over any steps given with it; zero steps without a reset report the zoom as not
    // handled.
    if (reset) {
        call(host_.setTerminalFontSize, kDefaultTerminalFontSize);
        return true;
    }
    if (steps == 0) return false;
    float current = effectiveTerminalFontSize(call(host_.terminalFontSize));
    call(host_.setTerminalFontSize, current + static_cast<float>(steps));
    return true;
}

bool TerminalDock::openTerminalLink(const TermTab& tab, const std::string& text) {
    if (text.empty()) return false;
    std::string lower = text.substr(0, 8);
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.starts_with("http://") || lower.starts_with("https://") ||
        lower.starts_with("mailto:"))
        return false;
    // Relative paths start from the session's folder, then from the one the tab was opened in,
    // then from the first project folder.
    std::string base = tab.sess ? tab.sess->dir() : std::string();
    if (base.empty()) base = tab.initDir;
    if (base.empty()) {
        auto folders = call(host_.projectFolders);
        if (!folders.empty()) base = folders.front();
    }
    auto target = resolveTerminalLink(text, base, call(host_.home));
    if (!target) return false;
    call(host_.openFile, target->path, target->line, target->col);
    return true;
}

}  // namespace tolva::app::terminal
