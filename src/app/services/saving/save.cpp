/*
 * Puts documents on disk. Save and Save As both end in `writeIn`, which tidies the buffer, encodes
 * one snapshot of it, replaces the file and only then updates the document's records. Prompts do
 * not block: the document is marked `prompting`, the call returns, and the answer finds document
 * and window again through weak pointers before writing. Each road reports through its SaveDone,
 * and Save All uses that report to move on to the next document.
 */
#include "app/services/saving/save.h"

#include <algorithm>
#include <utility>

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/services/slots/services.h"
#include "base/assert.h"
#include "base/sink.h"
#include "editor/syntax/languages.h"
#include "platform/sys/atomic_write.h"
#include "platform/sys/files.h"

namespace tolva::app {
namespace {

namespace sys = platform::sys;
namespace widgets = platform::ui::widgets;

// The first window of the application whose groups hold `d` now.
std::shared_ptr<App> windowHolding(const std::weak_ptr<Tolva>& app, const Doc* d) {
    // Looked up anew for each answer, since the tab may have moved to another window or been
    // closed while the prompt was open.
    auto l = app.lock();
    if (!l) return nullptr;
    for (const auto& w : l->wins) {
        if (w->groupOf(d)) return w;
    }
    return nullptr;
}

void showError(App& a, std::string title, std::string detail) {
    if (const auto& show = a.services().save.showError)
        show(a, std::move(title), std::move(detail));
}

bool inFolder(std::string_view path, std::string_view folder) {
    if (path == folder) return true;
    // The separator test keeps out siblings that share a prefix: "/a/bc" is not in "/a/b", because
    // its character at index 4 is 'c'. `folder` must come without a trailing slash.
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The views of the window's project folders after `path` was written.
void updateProjectViews(App& a, const std::string& path, bool existed) {
    const SaveSlots& slots = a.services().save;
    if (!slots.projectFolders) return;
    const auto folders = slots.projectFolders(a);
    if (std::none_of(folders.begin(), folders.end(),
                     [&](const std::string& f) { return inFolder(path, f); })) {
        return;
    }
    // A new file changes the tree, so the folders are read again; an overwritten one can only
    // change its marks.
    if (!existed) {
        if (slots.refreshFolders) slots.refreshFolders(a);
    } else if (slots.readMarks) {
        slots.readMarks(a);
    }
}

widgets::MessageBox changedOnDiskBox(const Doc& d) {
    widgets::MessageBox box;
    box.type = widgets::MessageType::Warning;
    box.message = DialogChangedOnDisk(d.name(Messages()));
    box.detail = DialogChangedOnDiskDetail();
    // The box names its buttons by index, so this list must keep the order of DiskChoice.
    box.buttons = {ButtonOverwrite(), ButtonReload(), ButtonCancel()};
    box.defaultButton = int(DiskChoice::cancel);
    box.cancelButton = int(DiskChoice::cancel);
    box.destructive = {int(DiskChoice::overwrite)};
    return box;
}

void finish(const SaveDone& then, bool written) {
    // save and saveAs pass no continuation, and calling an empty std::function throws.
    if (then) then(written);
}

// The walk of saveAllThen. A save that ends at once resumes the loop instead
// of nesting a call per document.
struct SaveAllWalk {
    std::weak_ptr<App> a;
    std::vector<std::shared_ptr<Doc>> docs;
    // Advanced before the save starts, so a resumed walk begins with the following document.
    size_t next = 0;
    bool allWritten = true;
    SaveDone then;
    bool looping = false;
    bool resumed = false;
};

void walk(const std::shared_ptr<SaveAllWalk>& w) {
    auto a = w->a.lock();
    if (!a) return finish(w->then, false);
    w->looping = true;
    while (w->next < w->docs.size()) {
        const auto d = w->docs[w->next++];
        // Tested at the document's turn, not when the list was made: during an earlier prompt its
        // tab may have been closed or its text saved. A skipped document does not count as a
        // failure.
        if (!a->groupOf(d.get()) || !d->dirty()) continue;
        // The save dialog that follows belongs to the visible tab.
        if (d->path.empty()) a->show(d);
        w->resumed = false;
        // A save that ends within this call finds `looping` true and only sets `resumed`. One that
        // waits for a prompt leaves `resumed` false, so the loop returns; its late answer then
        // finds `looping` false and calls `walk` again. With three documents and the second one
        // untitled, the answer resumes at `next` == 2.
        saveThen(*a, d, d->encoding(), [w](bool written) {
            if (!written) w->allWritten = false;
            if (w->looping) {
                w->resumed = true;
            } else {
                walk(w);
            }
        });
        if (!w->resumed) {
            w->looping = false;
            return;
        }
    }
    w->looping = false;
    finish(w->then, w->allWritten);
}

}  // namespace

Result<FileBytes> fileBytes(const editor::Snapshot& text, bool cr, const FileEncoding& row) {
    StringSink sink;
    if (auto wrote = text.WriteTo(sink); !wrote.ok()) return std::unexpected(*wrote.error);
    std::string bytes = sink.str();
    // Done before encoding, while a '\n' byte is still surely a line break; in a multi-byte
    // encoding it could be part of another character.
    if (cr) std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    // The result keeps the address of `row`, by which `writeIn` tells whether the fallback was
    // taken, so the row must outlive the result.
    if (auto encoded = row.encode(bytes)) return FileBytes{std::move(*encoded), &row};
    return FileBytes{std::move(bytes), &utf8Encoding()};
}

void tidy(App& a, Doc& d) {
    const SaveSlots& slots = a.services().save;
    TOLVA_ASSERT(slots.trimOnSave && slots.newlineOnSave);
    const bool trim = slots.trimOnSave(a);
    const bool newline = slots.newlineOnSave(a);
    if (!trim && !newline) return;
    d.state.ensure();
    auto& buffer = *d.state.Document;
    buffer.Transact([&] {
        if (trim) d.state.Run(editor::Command::trimTrailingWhitespace);
        // Measured after trimming: a text of two spaces is empty by now and gets no newline, while
        // "a  \nb\t" has become "a\nb" and gets one.
        const int64_t len = buffer.Len();
        if (newline && len > 0 && buffer.Slice(len - 1, len) != "\n") {
            const editor::Edit end{len, len, "\n"};
            buffer.Edit(std::span(&end, 1));
        }
    });
}

Result<void> writeIn(App& a, const std::shared_ptr<Doc>& d, const std::string& path,
                     const FileEncoding& row) {
    const SaveSlots& slots = a.services().save;
    tidy(a, *d);
    // Needed again here, because `tidy` returns before its own call when both settings are off.
    d->state.ensure();
    auto& buffer = *d->state.Document;
    // The same snapshot gives the bytes and later `d->saved`, so the record matches what was
    // written.
    const editor::Snapshot snap = buffer.Snapshot();
    auto file = fileBytes(snap, d->crEnding, row);
    if (!file) return std::unexpected(file.error());
    // Must precede the write, after which the path exists in any case; `updateProjectViews` needs
    // to know whether the file is new.
    const sys::FileInfo before = sys::examine(path);
    const std::string name(sys::baseName(path));
    if (auto wrote = sys::writeFileAtomic(path, file->bytes, before); !wrote) {
        showError(a, DialogUnableToSave(name), wrote.error().message);
        return wrote;
    }
    auto l = a.tolva.lock();
    if (l && !l->dir.empty() && path == l->dir + "/settings.json" && slots.reloadSettings) {
        slots.reloadSettings(*l);
    }
    if (path != d->path) {
        d->path = path;
        // The old base belonged to the old path. Clearing it also makes the `diffDisk` condition
        // below true.
        d->base.clear();
        buffer.SetLanguage(editor::LanguageFor(path));
        if (l) a.slots().syncDocWatches(*l);
    }
    buffer.MarkSaved();
    d->saved = snap;
    d->savedEnding = d->crEnding ? "\r" : std::string(buffer.LineEnding());
    // A different row means the text went out as UTF-8. The message names the row asked for, and
    // `d->enc` then takes the one used.
    if (file->row != &row) {
        showError(a, DialogSavedAsUTF8(name), DialogNotRepresentable(row.title(Messages())));
    }
    d->enc = file->row;
    if (d->base.empty() || snap.Len() > kMaxDiffBase) diffDisk(*d);
    if (slots.diskChanged) slots.diskChanged(a, d);
    d->disk = stampOf(path);
    if (slots.readBases) slots.readBases(a, d);
    updateProjectViews(a, path, before.presence == sys::Presence::present);
    if (slots.readWorktree) slots.readWorktree(a);
    return {};
}

void saveThen(App& a, const std::shared_ptr<Doc>& d, const FileEncoding& row, SaveDone then) {
    // A tab still loading holds none of its file's text yet.
    if (d->prompting || d->loading) return finish(then, false);
    if (d->path.empty()) return saveAsThen(a, d, row, std::move(then));
    if (!d->changedOnDisk()) return finish(then, bool(writeIn(a, d, d->path, row)));
    const auto& ask = a.services().save.messageBox;
    if (!ask) return finish(then, false);
    // Set before asking, so that an answer given within the call still clears it afterwards.
    d->prompting = true;
    std::weak_ptr<Doc> weak = d;
    // The row is captured by address and must stay alive until the answer comes.
    ask(a, changedOnDiskBox(*d),
        [app = a.tolva, weak, row = &row, then = std::move(then)](Result<int> button) {
            auto d = weak.lock();
            if (!d) return finish(then, false);
            d->prompting = false;
            auto w = windowHolding(app, d.get());
            if (!button || !w) return finish(then, false);
            if (*button == int(DiskChoice::overwrite)) {
                return finish(then, bool(writeIn(*w, d, d->path, *row)));
            }
            if (*button == int(DiskChoice::reload) && w->services().save.reloadFromDisk) {
                w->services().save.reloadFromDisk(*w, d);
            }
            // Reload ends here too: nothing was written, so the report is false.
            finish(then, false);
        });
}

void saveAsThen(App& a, const std::shared_ptr<Doc>& d, const FileEncoding& row, SaveDone then) {
    const auto& pick = a.services().save.saveDialog;
    if (d->prompting || d->loading || !pick) return finish(then, false);
    d->prompting = true;
    std::weak_ptr<Doc> weak = d;
    pick(a, d->path.empty() ? d->name(Messages()) : d->path,
         [app = a.tolva, weak, row = &row, then = std::move(then)](std::string chosen) {
             auto d = weak.lock();
             if (!d) return finish(then, false);
             d->prompting = false;
             auto w = windowHolding(app, d.get());
             if (chosen.empty() || !w) return finish(then, false);
             finish(then, bool(writeIn(*w, d, chosen, *row)));
         });
}

void saveAllThen(App& a, SaveDone then) {
    auto w = std::make_shared<SaveAllWalk>();
    // The window must be owned by a shared_ptr; otherwise `walk` cannot lock it and reports false
    // at once.
    w->a = a.weak_from_this();
    w->docs = a.allDocs();
    w->then = std::move(then);
    walk(w);
}

void save(App& a, const std::shared_ptr<Doc>& d) {
    saveThen(a, d, d->encoding());
}
void saveAs(App& a, const std::shared_ptr<Doc>& d) {
    saveAsThen(a, d, d->encoding());
}
void saveAll(App& a) {
    saveAllThen(a);
}

}  // namespace tolva::app
