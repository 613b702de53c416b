/*
 * Builds the context menus as closures that work in two stages. When one runs, it locks its weak
 * handles, leaves the menu empty if they are gone, and otherwise reads the model for the labels,
 * the entries to show and their enabled states. The actions added here go through `onTab` or
 * `onWindow`, which lock the handles again at the choice, so what they carry over from building is
 * little more than a path, a flag or the clipboard pointer. The work is then done by the close
 * functions, the window's operations from `opsOf`, or slots that may be unset.
 */
#include "app/ui/menu/context_menus.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "app/messages.h"
#include "app/services/closing/close.h"
#include "app/services/commands/command.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/commands/file_ops.h"
#include "app/services/commands/preview_ops.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/git/git_view_ops.h"
#include "app/services/project/folders.h"
#include "app/services/project/project_ops.h"
#include "app/services/slots/services.h"
#include "platform/msgfmt/registry.h"
#include "platform/shell/shell_services.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;
using widgets::Menu;
using widgets::MenuBuilder;
using Docs = std::vector<std::shared_ptr<Doc>>;

// Made anew by each builder run, so the labels follow the locale current when the menu is built.
Messages messages() {
    return Messages(platform::msgfmt::currentLocale());
}

// An untitled document has an empty path and so belongs to no folder. Otherwise one holding folder
// is enough: with the folder "/p", "/p/docs/readme.md" is inside and "/elsewhere/a.txt" is not.
bool inProject(App& a, const std::string& path) {
    if (path.empty()) return false;
    for (const std::string& folder : opsOf(a).project->folders())
        if (folderHolds(folder, path)) return true;
    return false;
}

// A shell service's failure becomes the window's error notice.
void report(App& a, const Result<void>& done) {
    // Success is silent; only the error's message reaches the window.
    if (!done) opsOf(a).shell->notifyError(done.error().message);
}

// A filled slot replaces the platform's shell call entirely, which lets tests record the path or
// force a failure. Either way the result goes through `report`.
void reveal(App& a, const std::string& path) {
    const auto& slot = a.services().contextMenu.revealInFolder;
    report(a, slot ? slot(path) : platform::shell::revealInFolder(path));
}

void openFolder(App& a, const std::string& path) {
    const auto& slot = a.services().contextMenu.openPath;
    report(a, slot ? slot(path) : platform::shell::openPath(path));
}

// Calls an optional slot and does nothing when it is unset, so an entry backed by an empty slot
// can still be chosen without effect. The return value, if there is one, is dropped.
template <class Slot, class... Args>
void call(const Slot& slot, Args&&... args) {
    if (slot) slot(std::forward<Args>(args)...);
}

// The tab a menu was opened on, held weakly.
struct TabRef {
    std::weak_ptr<App> a;
    std::weak_ptr<Group> g;
    std::weak_ptr<Doc> d;
};

// An action on the tab while its window, group and document live and the
// window's group still holds the document; `f` gets the group's index and
// the tab's position, found by identity now.
template <class F>
std::move_only_function<void()> onTab(const TabRef& tab, F f) {
    // The tab reference is copied and `f` moved into the action, so the action depends on nothing
    // from the builder's stack.
    return [tab, f = std::move(f)] {
        // These owning pointers last until `f` returns, so a callback that closes the tab can go
        // on using its document and group.
        auto a = tab.a.lock();
        auto g = tab.g.lock();
        auto d = tab.d.lock();
        if (!a || !g || !d) return;
        // Being alive is not enough: the group may have left the window, or the document may have
        // moved to another group. Either case gives a negative index and ends the action.
        const int group = a->groupIndex(g.get()), at = g->indexOf(d.get());
        if (group < 0 || at < 0) return;
        f(*a, *g, d, group, at);
    };
}

// An action on the window while it lives.
template <class F>
std::move_only_function<void()> onWindow(const std::weak_ptr<App>& weak, F f) {
    // The lock is held while `f` runs, so the window can't be destroyed halfway through the
    // action.
    return [weak, f = std::move(f)] {
        if (auto a = weak.lock()) f(*a);
    };
}

// `at` and `count` only decide the enabled states; the callbacks receive a position looked up when
// they run. With one tab (at 0, count 1) closing others, left and right are all off; for the last
// of three (at 2, count 3) only right is off.
void closingEntries(Menu& m, const Messages& msg, const TabRef& tab, int at, int count) {
    m.item(msg.MenuCloseTab(), onTab(tab, [](App& a, Group&, const std::shared_ptr<Doc>& d, int,
                                             int) { closeDoc(a, d); }));
    // Unlike the range entries, this goes through `closeOtherTabs`, which may ask about modified
    // documents instead of skipping them.
    m.item(msg.MenuCloseOtherTabs(),
           onTab(tab, [](App& a, Group&, const std::shared_ptr<Doc>& d, int group,
                         int) { closeOtherTabs(a, group, d); }))
        .enable(count >= 2);
    m.item(msg.MenuCloseTabsToLeft(),
           onTab(tab,
                 [](App& a, Group& g, const std::shared_ptr<Doc>&, int, int at) {
                     // The half-open range stops before the tab itself. For tabs A B C D with `at`
                     // 1 it holds just A.
                     closeTabs(a, Docs(g.docs.begin(), g.docs.begin() + at),
                               [](Doc&) { return true; });
                 }))
        .enable(at > 0);
    m.item(msg.MenuCloseTabsToRight(),
           onTab(tab,
                 [](App& a, Group& g, const std::shared_ptr<Doc>&, int, int at) {
                     // Starts one past the tab, so for A B C D with `at` 1 it holds C and D. On
                     // the last tab the range is empty and nothing closes.
                     closeTabs(a, Docs(g.docs.begin() + at + 1, g.docs.end()),
                               [](Doc&) { return true; });
                 }))
        .enable(at < count - 1);
    m.separator();
    m.item(msg.MenuCloseUnmodifiedTabs(),
           onTab(tab, [](App& a, Group& g, const std::shared_ptr<Doc>&, int, int) {
               // The predicate accepts everything because `closeTabs` itself already skips
               // modified documents. The tab the menu was opened on is closed too if it is
               // unmodified.
               closeTabs(a, g.docs, [](Doc&) { return true; });
           }));
    m.item(msg.MenuCloseDeletedTabs(),
           onTab(tab, [](App& a, Group& g, const std::shared_ptr<Doc>&, int, int) {
               // The disk is asked when the entry is chosen, not when the menu opens, so the entry
               // stays enabled even if no file is missing.
               closeTabs(a, g.docs, [](Doc& d) { return deleted(d); });
           }));
}

// Enabled states come from `d` as it is during the build, while the actions read the path again
// from the live document and so follow a path changed in between. `clip` is not owned and must
// outlive the entries.
void pathEntries(Menu& m, const Messages& msg, const TabRef& tab, App& a, const Doc& d,
                 ui::Clipboard* clip) {
    const bool hasPath = !d.path.empty();
    m.item(msg.MenuCopyPath(), onTab(tab, [clip](App&, Group&, const std::shared_ptr<Doc>& d, int,
                                                 int) { clip->setText(d->path); }))
        .enable(hasPath);
    // Needs more than a path: the side bar shows project folders, so a file outside them leaves
    // this entry off.
    m.item(msg.MenuRevealInSideBar(), onTab(tab, [](App& a, Group&, const std::shared_ptr<Doc>& d,
                                                    int, int) { revealInSideBar(a, d->path); }))
        .enable(inProject(a, d.path));
    m.item(msg.MenuRevealInFinder(), onTab(tab, [](App& a, Group&, const std::shared_ptr<Doc>& d,
                                                   int, int) { reveal(a, d->path); }))
        .enable(hasPath);
}

}  // namespace

// The context is used only to take the clipboard's address; the returned closure keeps no
// reference to it or to the window.
MenuBuilder tabMenu(ui::Context& c, App& a, const std::shared_ptr<Group>& g,
                    const std::shared_ptr<Doc>& d) {
    TabRef tab{a.weak_from_this(), g, d};
    return [tab, clip = &c.clipboard()](Menu& m) {
        auto a = tab.a.lock();
        auto g = tab.g.lock();
        auto d = tab.d.lock();
        // -1 stands for a dead group or document as well as for one no longer in the group, so a
        // single test below covers them all.
        const int at = g && d ? g->indexOf(d.get()) : -1;
        if (!a || at < 0 || a->groupIndex(g.get()) < 0) return;
        const Messages msg = messages();
        closingEntries(m, msg, tab, at, int(g->docs.size()));
        m.separator();
        // Wraps an action so that the tab's group takes the focus first. Adding and opening act on
        // the focused group, so without this a menu opened on a tab in another pane would put the
        // file in the wrong one.
        auto inGroup = [](auto then) {
            return [then](App& a, Group&, const std::shared_ptr<Doc>&, int group, int) {
                a.focusGroup(group);
                then(a);
            };
        };
        m.item(msg.MenuNewFile(), onTab(tab, inGroup([](App& a) { a.add({}, {}); })));
        m.item(msg.MenuOpenFile(),
               onTab(tab, inGroup([](App& a) { opsOf(a).files->promptOpen(); })));
        // The separator is added inside the condition, so a document without previews doesn't
        // leave two separators in a row.
        if (opsOf(*a).previews->markdown(*d)) {
            m.separator();
            for (const bool side : {false, true}) {
                m.item(side ? msg.MenuOpenPreviewToTheSide() : msg.MenuOpenPreview(),
                       onTab(tab, [side](App& a, Group&, const std::shared_ptr<Doc>& d, int, int) {
                           opsOf(a).previews->openPreview(*d, side);
                       }));
            }
        }
        m.separator();
        pathEntries(m, msg, tab, *a, *d, clip);
        m.separator();
        m.item(msg.MenuFileHistory(),
               onTab(tab, [](App& a, Group&, const std::shared_ptr<Doc>& d, int,
                             int) { opsOf(a).gitViews->fileHistory(d->path); }))
            .enable(opsOf(*a).gitViews->tracked(d->path));
        // The slot gets the menu itself and can append its own entries after File History; when
        // unset, the menu ends there.
        call(a->services().contextMenu.permalinkMenu, m, *a, d);
    };
}

// The list is taken by value because `remove` changes the group's own list, which callers pass in
// directly; iterating over that would invalidate the loop. The modified test comes first, so
// `close` isn't asked about a document that stays anyway.
void closeTabs(App& a, std::vector<std::shared_ptr<Doc>> docs,
               const std::function<bool(Doc&)>& close) {
    for (const auto& d : docs)
        if (!d->dirty() && close(*d)) remove(a, d);
}

// An empty path is answered before `stat`, which would itself report ENOENT for it and make every
// untitled document look deleted.
bool deleted(const Doc& d) {
    if (d.path.empty()) return false;
    struct stat st;
    // `errno` is meaningful only after a failure, hence the order of the two tests.
    return ::stat(d.path.c_str(), &st) != 0 && errno == ENOENT;
}

// Works from the path alone, so the file needs no open document. Rename and delete go through
// slots, with `false` telling `trash` that the path is a file.
MenuBuilder fileMenu(ui::Context& c, App& a, std::string path) {
    return [weak = a.weak_from_this(), path = std::move(path), clip = &c.clipboard()](Menu& m) {
        auto a = weak.lock();
        if (!a) return;
        const Messages msg = messages();
        m.item(msg.MenuRename(), onWindow(weak, [path](App& a) {
                   call(a.services().contextMenu.promptRename, a, path);
               }));
        m.item(msg.MenuDeleteFile(), onWindow(weak, [path](App& a) {
                   call(a.services().contextMenu.trash, a, path, false);
               }));
        m.item(msg.MenuRevealInFinder(), onWindow(weak, [path](App& a) { reveal(a, path); }));
        m.item(msg.MenuCopyPath(), onWindow(weak, [path, clip](App&) { clip->setText(path); }));
        m.separator();
        m.item(msg.MenuFileHistory(),
               onWindow(weak, [path](App& a) { opsOf(a).gitViews->fileHistory(path); }))
            .enable(opsOf(*a).gitViews->tracked(path));
    };
}

// No entry's state depends on the window, so checking that it is still alive is enough here; each
// action takes its own lock.
MenuBuilder folderMenu(ui::Context& c, App& a, std::string path, bool topLevel) {
    return [weak = a.weak_from_this(), path = std::move(path), topLevel,
            clip = &c.clipboard()](Menu& m) {
        if (weak.expired()) return;
        const Messages msg = messages();
        // Makes both creation actions from one place; the flag tells the slot whether to start a
        // folder or a file inside `path`.
        auto create = [path](bool makeFolder) {
            return [path, makeFolder](App& a) {
                call(a.services().contextMenu.startCreate, a, path, makeFolder);
            };
        };
        m.item(msg.MenuNewFile(), onWindow(weak, create(false)));
        m.item(msg.MenuRename(), onWindow(weak, [path](App& a) {
                   call(a.services().contextMenu.promptRename, a, path);
               }));
        m.item(msg.MenuOpenFolder(), onWindow(weak, [path](App& a) { openFolder(a, path); }));
        m.item(msg.MenuOpenInTerminal(), onWindow(weak, [path](App& a) {
                   call(a.services().contextMenu.openTerminalInDir, a, path);
               }));
        m.item(msg.MenuCopyPath(), onWindow(weak, [path, clip](App&) { clip->setText(path); }));
        m.separator();
        m.item(msg.MenuNewFolder(), onWindow(weak, create(true)));
        m.item(msg.MenuDeleteFolder(), onWindow(weak, [path](App& a) {
                   call(a.services().contextMenu.trash, a, path, true);
               }));
        m.separator();
        m.item(msg.MenuFindInFolder(), onWindow(weak, [path](App& a) {
                   call(a.services().contextMenu.showFindInFiles, a, path);
               }));
        // Ends a nested folder's menu before the last separator, so that none is left dangling.
        if (!topLevel) return;
        m.separator();
        m.item(msg.MenuRemoveFolder(), onWindow(weak, [path](App& a) { removeFolder(a, path); }));
    };
}

MenuBuilder projectMenu(App& a) {
    return [weak = a.weak_from_this()](Menu& m) {
        auto a = weak.lock();
        if (!a) return;
        const Messages msg = messages();
        const std::vector<std::string> folders = opsOf(*a).project->folders();
        if (!folders.empty()) {
            // The first folder's path is copied into the actions, because `folders` is a local
            // that is gone by the time one runs.
            auto create = [first = folders.front()](bool makeFolder) {
                return [first, makeFolder](App& a) {
                    call(a.services().contextMenu.startCreate, a, first, makeFolder);
                };
            };
            m.item(msg.MenuNewFile(), onWindow(weak, create(false)));
            m.item(msg.MenuNewFolder(), onWindow(weak, create(true)));
            m.separator();
        }
        m.item(msg.MenuAddFolderToProject(),
               onWindow(weak, [](App& a) { opsOf(a).files->promptAddFolder(); }));
        m.item(msg.MenuRefreshFolders(),
               onWindow(weak, [](App& a) { opsOf(a).project->refreshProjectFolders(); }));
    };
}

// Does nothing when the slot is unset or yields no host. Erasing comes before indexing so that the
// new index covers only the remaining folders; a path that isn't in the list still causes a
// reindex.
void removeFolder(App& a, const std::string& folder) {
    const auto& of = a.services().contextMenu.project;
    auto host = of ? of(a) : nullptr;
    if (!host) return;
    std::erase(host->project().folders, folder);
    project::indexFolders(host);
}

}  // namespace tolva::app
