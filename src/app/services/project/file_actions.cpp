/*
 * Changes project items on disk and then brings the open windows into line. Each action does the
 * disk step first and touches documents, folders and flags only when it succeeded, so a failure
 * leaves them as they were. Moves and renames end in renamed and deletions in discard, and both
 * walk every window; a drop on a taken name goes through a question to replace or transfer.
 * Questions and copies finish later, so their callbacks hold the window weakly and do nothing if
 * it has gone.
 */
#include "app/services/project/file_actions.h"

#include <algorithm>
#include <utility>

#include "app/messages.h"
#include "app/services/closing/close.h"
#include "app/services/commands/white_space.h"
#include "app/services/project/file_ops.h"
#include "app/services/project/project_slots.h"
#include "app/services/recent/recent.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "base/assert.h"
#include "editor/syntax/languages.h"
#include "platform/shell/background.h"
#include "platform/sys/files.h"

namespace tolva::app::project {

namespace {

namespace sys = platform::sys;
namespace widgets = platform::ui::widgets;

std::string nameOf(std::string_view path) {
    return std::string(sys::baseName(path));
}

// Sets the existing shared bool instead of replacing it, so whoever already holds the pointer sees
// the folder open.
void openFlag(Project& project, const std::string& folder) {
    auto& flag = project.open[folder];
    if (!flag) flag = std::make_shared<bool>();
    *flag = true;
}

void refresh(App& a) {
    if (auto host = hostOf(a)) refreshFolders(host);
}

void ask(App& a, widgets::MessageBox box, std::move_only_function<void(App&, int)> answer) {
    const auto& askMessage = a.services().project.askMessage;
    // Without an askMessage slot the question counts as unanswered and the action is not done.
    if (!askMessage) return;
    askMessage(a, std::move(box),
               [weak = a.weak_from_this(), answer = std::move(answer)](int button) mutable {
                   if (auto w = weak.lock()) answer(*w, button);
               });
}

bool anyDirty(Tolva& t, std::string_view path) {
    auto docs = docsIn(t, path);
    return std::any_of(docs.begin(), docs.end(), [](const auto& d) { return d->dirty(); });
}

// A map keyed by paths with the keys under `from` moved under `to`.
template <typename Map>
void moveKeys(Map& map, std::string_view from, std::string_view to) {
    // Keys of a map can't be changed in place, so a new map is built. With `from` "/p/a" and `to`
    // "/p/b", "/p/a/src" becomes "/p/b/src" and other keys stay. Values are moved, so an open flag
    // remains the same shared object. If a moved key meets one already there, the later in
    // iteration order wins.
    Map out;
    for (auto& [key, value] : map)
        out[isUnder(key, from) ? movedPath(key, from, to) : key] = std::move(value);
    map = std::move(out);
}

// Moves the documents of `w` under `from`; whether any moved.
bool moveDocs(App& w, const std::string& from, const std::string& to) {
    bool moved = false;
    for (const auto& d : w.allDocs()) {
        // A document without a path has no file to follow and is skipped.
        if (d->path.empty() || !isUnder(d->path, from)) continue;
        d->path = movedPath(d->path, from, to);
        // The extension may have changed, as from "a.txt" to "a.go", so the language is chosen
        // again from the new path.
        d->state.Document->SetLanguage(editor::LanguageFor(d->path));
        moved = true;
        if (w.reloading) w.reloadAll = true;
    }
    return moved;
}

// Moves what `w`'s project keeps under `from`; whether its tree must refresh.
bool moveProject(App& w, bool acting, const std::string& from, const std::string& to) {
    auto host = hostOf(w);
    if (!host) return false;
    Project& project = host->project();
    moveKeys(project.open, from, to);
    if (!project.folderMeta.empty()) moveKeys(project.folderMeta, from, to);
    if (!project.path.empty() && isUnder(project.path, from))
        project.path = movedPath(project.path, from, to);
    bool foldersMoved = false;
    for (auto& folder : project.folders) {
        if (!isUnder(folder, from)) continue;
        folder = movedPath(folder, from, to);
        foldersMoved = true;
    }
    // The folders have already moved by now, so holds(from) alone could miss a window that listed
    // the item itself; foldersMoved remembers it. A window that returns here has still had its
    // flags, keys and project path moved.
    if (!acting && !foldersMoved && !project.holds(from) && !project.holds(to)) return false;
    project.jump = true;
    refreshFolders(host);
    return true;
}

// Drops `w`'s documents and project folders under `path`; whether `w`, when
// not the acting window, must refresh its tree.
bool forgetUnder(App& w, const std::string& path, std::vector<std::shared_ptr<Doc>>& closed) {
    for (const auto& d : w.allDocs()) {
        if (d->path.empty() || !isUnder(d->path, path)) continue;
        // The views are closed while the window still has the document; take then removes it, and
        // only a document really taken is passed on for release.
        closeViews(w, d);
        if (w.take(d)) closed.push_back(d);
    }
    auto host = hostOf(w);
    if (!host) return false;
    Project& project = host->project();
    const size_t before = project.folders.size();
    std::erase_if(project.folders, [&](const std::string& f) { return isUnder(f, path); });
    std::erase_if(project.folderMeta, [&](const auto& e) { return isUnder(e.first, path); });
    // The size tells whether a listed folder was dropped; holds catches a window whose remaining
    // folders contain the deleted item.
    return project.folders.size() != before || project.holds(path);
}

void deleteNow(App& a, const std::string& path) {
    if (auto gone = discard(a, path); !gone) {
        showError(a, DialogUnableToDelete(nameOf(path)), gone.error().message);
        return;
    }
    // discard skips the acting window's tree, so it is refreshed once from here.
    refresh(a);
}

}  // namespace

std::vector<std::shared_ptr<Doc>> docsIn(Tolva& t, std::string_view path) {
    std::vector<std::shared_ptr<Doc>> out;
    for (const auto& w : t.wins) {
        for (const auto& d : w->allDocs()) {
            // A file open in two windows gives two entries, one for each window's document.
            if (!d->path.empty() && isUnder(d->path, path)) out.push_back(d);
        }
    }
    return out;
}

void promptRename(App& a, const std::string& path) {
    const auto& askText = a.services().project.askText;
    if (!askText) return;
    // The path is copied into the callback because the answer can come after this call has
    // returned. If the window has closed by then, nothing is renamed.
    askText(a, PromptNewName(), nameOf(path), [weak = a.weak_from_this(), path](std::string text) {
        if (auto a = weak.lock()) renameTo(*a, path, text);
    });
}

void renameTo(App& a, const std::string& path, std::string_view name) {
    const std::string base = nameOf(path);
    if (name.empty() || name == base) return;
    // Checked before the paths are joined, since a name such as "../x" would otherwise lead out of
    // the folder.
    if (auto valid = checkNewName(name); !valid) {
        showError(a, DialogUnableToRename(base), valid.error().message);
        return;
    }
    const std::string to = joinPath(sys::folderOf(path), name);
    if (auto moved = renameNew(path, to); !moved) {
        showError(a, DialogUnableToRename(base), moved.error().message);
        return;
    }
    // Reached only after the rename on disk succeeded, so no document is pointed at a path that
    // was never made.
    renamed(a, path, to);
}

void renamed(App& a, const std::string& from, const std::string& to) {
    auto t = a.tolva.lock();
    if (!t) return;
    renameRecent(*t, from, to);
    bool docsMoved = false;
    // Loops over a copy of the list, so a window opened or closed along the way can't invalidate
    // the iteration, and the shared pointers keep each window alive.
    for (const auto& w : std::vector(t->wins)) {
        // moveDocs stands on the left of the || so that it runs for every window, even once
        // docsMoved is true.
        docsMoved = moveDocs(*w, from, to) || docsMoved;
        moveProject(*w, w.get() == &a, from, to);
    }
    // Watches are synced once, after every window's documents have their new paths.
    if (docsMoved) t->slots.syncDocWatches(*t);
    redraw(*t);
}

void dropInto(App& a, const std::string& dragged, const std::string& target, bool copy) {
    if (auto host = hostOf(a)) openFlag(host->project(), target);
    const std::string destination = joinPath(target, nameOf(dragged));
    // With noFollow a symbolic link counts as taken even when what it points to is missing.
    if (sys::examine(destination, sys::Links::noFollow).presence == sys::Presence::missing) {
        transfer(a, dragged, destination, copy);
        return;
    }
    widgets::MessageBox box;
    box.type = widgets::MessageType::Warning;
    box.message = DialogItemExists(nameOf(dragged), nameOf(target));
    // False when the destination is the dragged item or a folder holding it. Dragging "/d/p/p"
    // into "/d" gives the destination "/d/p"; trashing that would take the source with it, so
    // Replace is not offered.
    const bool replaceable = !isUnder(dragged, destination);
    if (replaceable) {
        auto t = a.tolva.lock();
        box.detail = DialogReplaceDetail();
        if (t && anyDirty(*t, destination)) box.detail += " " + DialogUnsavedLost();
        box.buttons = {ButtonReplace(), ButtonKeepBoth(), ButtonCancel()};
        box.destructive = {0};
    } else {
        box.buttons = {ButtonKeepBoth(), ButtonCancel()};
    }
    box.defaultButton = 0;
    // Cancel is last in both layouts: index 2 of three buttons, index 1 of two.
    box.cancelButton = int(box.buttons.size()) - 1;
    // Captures by value because the strings passed in may be gone when the answer comes.
    ask(a, std::move(box), [=](App& w, int button) {
        // Keep Both is button 1 after Replace and button 0 without it. A closed box answers -1,
        // which matches neither branch.
        const int keep = replaceable ? 1 : 0;
        if (replaceable && button == 0) replace(w, dragged, destination, copy);
        // The free name is worked out at answer time, so names taken while the box was open are
        // seen.
        if (button == keep) transfer(w, dragged, keepBoth(destination), copy);
    });
}

void replace(App& a, const std::string& source, const std::string& destination, bool copy) {
    // The old item has to go first because the move or copy does not overwrite. If it can't be
    // trashed the source stays where it is, and the error speaks of the move or copy the user
    // asked for.
    if (auto gone = discard(a, destination); !gone) {
        transferError(a, source, copy, gone.error());
        refresh(a);
        return;
    }
    transfer(a, source, destination, copy);
}

void transfer(App& a, const std::string& source, const std::string& destination, bool copy) {
    if (!copy) {
        if (auto moved = renameNew(source, destination); !moved) {
            transferError(a, source, copy, moved.error());
            return;
        }
        // Refreshes the acting window's tree as well, so the move needs no refresh of its own.
        renamed(a, source, destination);
        return;
    }
    auto host = hostOf(a);
    const platform::shell::Poster poster = host ? host->poster() : platform::shell::Poster();
    platform::shell::background(
        poster,
        [weak = a.weak_from_this(), source, destination]() -> platform::shell::Continuation {
            // Runs as a background task, so it uses only the copied paths; the window is touched
            // in the continuation it returns.
            auto copied = copyNew(source, destination);
            return [weak, source, copied = std::move(copied)] {
                auto a = weak.lock();
                if (!a) return;
                if (!copied) transferError(*a, source, true, copied.error());
                refresh(*a);
            };
        });
}

void transferError(App& a, const std::string& source, bool copy, const Error& error) {
    const std::string name = nameOf(source);
    showError(a, copy ? DialogUnableToCopy(name) : DialogUnableToMove(name), error.message);
}

void startCreate(App& a, const std::string& folder, bool isFolder) {
    auto host = hostOf(a);
    if (!host) return;
    Project& project = host->project();
    // The folder must be open in the tree for the inline row inside it to show.
    openFlag(project, folder);
    project.create = Creation{folder, isFolder, {}, false};
}

void finishCreate(App& a) {
    auto host = hostOf(a);
    if (!host) return;
    Project& project = host->project();
    if (!project.create) return;
    // Taken out and cleared before any check, so the entry is gone whether creation succeeds,
    // fails or is given up for an empty name.
    const Creation entry = std::move(*project.create);
    project.create.reset();
    const auto [from, to] = trimmedBounds(entry.name);
    // The bounds are half-open: " sub/new.txt " gives 1 and 12, so 11 characters are kept.
    const std::string name = entry.name.substr(size_t(from), size_t(to - from));
    if (name.empty()) return;
    // A trailing slash is accepted for a folder ("dir/") but makes no sense for a file ("bad/").
    if (!entry.folder && name.ends_with('/')) {
        showError(a, DialogUnableToCreate(name), "invalid argument");
        return;
    }
    auto target = projResolveCreate(entry.dir, name);
    if (!target) {
        showError(a, DialogUnableToCreate(name), target.error().message);
        return;
    }
    if (auto made = createNew(entry.dir, *target, entry.folder); !made) {
        showError(a, DialogUnableToCreate(name), made.error().message);
        return;
    }
    // Cleaned so that the loop's comparison with p works on a normal form of the path.
    const std::string dir = sys::cleanPath(entry.dir);
    // Opens each folder between the new item and `dir`. For "/f/a/b/new.txt" in "/f" that is
    // "/f/a/b" and "/f/a"; "/f" was opened by startCreate. The isUnder test ends the climb if it
    // ever leaves `dir`.
    for (std::string p(sys::folderOf(*target)); p != dir && isUnder(p, dir);
         p = std::string(sys::folderOf(p)))
        openFlag(project, p);
    refreshFolders(host);
    TOLVA_ASSERT(a.services().project.open);
    if (!entry.folder) a.services().project.open(a, {*target});
}

Result<void> discard(App& a, const std::string& path) {
    TOLVA_ASSERT(a.services().project.moveToTrash);
    if (auto trashed = a.services().project.moveToTrash(path); !trashed) return trashed;
    auto t = a.tolva.lock();
    // The item is already in the trash, so this is a success even with no application left to
    // update.
    if (!t) return {};
    std::vector<std::pair<std::shared_ptr<App>, std::shared_ptr<Doc>>> closed;
    for (const auto& w : std::vector(t->wins)) {
        std::vector<std::shared_ptr<Doc>> docs;
        const bool touched = forgetUnder(*w, path, docs);
        if (touched && w.get() != &a) refresh(*w);
        for (auto& d : docs)
            closed.emplace_back(w, std::move(d));
    }
    // Release waits until every window has dropped its documents. The pairs hold shared pointers,
    // so windows and documents are still alive for it.
    if (const auto& release = a.services().close.release) {
        for (const auto& [w, d] : closed)
            release(*w, d);
    }
    redraw(*t);
    return {};
}

void trash(App& a, const std::string& path, bool isFolder) {
    std::vector<std::string> lines;
    if (isFolder) lines.push_back(DialogDeleteFolder());
    if (auto t = a.tolva.lock(); t && anyDirty(*t, path)) lines.push_back(DialogUnsavedLost());
    // No lines means a file without unsaved changes, which needs no question.
    if (lines.empty()) {
        deleteNow(a, path);
        return;
    }
    widgets::MessageBox box;
    box.type = widgets::MessageType::Warning;
    box.message = DialogDelete(nameOf(path));
    for (const auto& line : lines)
        box.detail += (box.detail.empty() ? "" : " ") + line;
    box.buttons = {ButtonDelete(), ButtonCancel()};
    box.defaultButton = 0;
    box.cancelButton = 1;
    box.destructive = {0};
    // Only button 0 deletes; Cancel (1) and a closed box (-1) leave the item alone.
    ask(a, std::move(box), [path](App& w, int button) {
        if (button == 0) deleteNow(w, path);
    });
}

}  // namespace tolva::app::project
