#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/model/files/encodings.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/settings/lifecycle.h"
#include "base/error.h"
#include "platform/ui/widgets/dialog.h"

// Writing documents to disk: the save, Save As and Save All roads, their
// prompts, and the one write they share (`writeIn`). UI thread; the prompts
// and boxes are asked through the window's `services().save` and answer later on the UI thread.
namespace tolva::app {

// Called when a save attempt ends: true exactly when the file was written.
using SaveDone = std::function<void(bool)>;

// The changed-on-disk box's buttons, in order.
enum class DiskChoice : uint8_t { overwrite, reload, cancel };

// What saving asks of the rest of the program. Unset prompts count as
// cancelled; unset notices do nothing.
struct SaveSlots {
    // The settings' trimming and final newline on save.
    std::function<bool(const App&)> trimOnSave = [](const App& a) {
        return a.set && a.set->TrimTrailingWhiteSpaceOnSave;
    };
    std::function<bool(const App&)> newlineOnSave = [](const App& a) {
        return a.set && a.set->EnsureNewlineAtEOFOnSave;
    };
    // Shows an error box titled `title` with `detail` from a new task;
    // nothing waits for it.
    std::function<void(App&, std::string title, std::string detail)> showError;
    // Shows `box` in the window and answers with the pressed button's index,
    // or an error when it could not be shown, on the UI thread.
    std::function<void(App&, platform::ui::widgets::MessageBox box,
                       std::function<void(Result<int>)> answer)>
        messageBox;
    // Shows the save dialog suggesting `suggested` and answers with the
    // chosen path, empty when cancelled or failed, on the UI thread.
    std::function<void(App&, std::string suggested, std::function<void(std::string)> answer)>
        saveDialog;
    // Reads the document's file again, replacing its text (the Reload answer).
    std::function<void(App&, const std::shared_ptr<Doc>&)> reloadFromDisk;
    // Applies the settings file after it was saved from a tab.
    std::function<void(Tolva&)> reloadSettings = [](Tolva& t) { app::reloadSettings(t); };
    // The window's project folders, and its views of them after a save.
    std::function<std::vector<std::string>(const App&)> projectFolders;
    std::function<void(App&)> refreshFolders;
    std::function<void(App&)> readMarks;
    std::function<void(App&)> readWorktree;
    // The document's change-gutter base and its comparisons after a save.
    std::function<void(App&, const std::shared_ptr<Doc>&)> readBases;
    std::function<void(App&, const std::shared_ptr<Doc>&)> diskChanged;
};

// The bytes a document's file gets: its text with every break's own ending
// (all "\r" for a CR document), encoded with `row`; when `row` cannot
// represent the text, the UTF-8 bytes and the UTF-8 row.
struct FileBytes {
    std::string bytes;
    const FileEncoding* row = nullptr;
};
Result<FileBytes> fileBytes(const editor::Snapshot& text, bool cr, const FileEncoding& row);

// Trims trailing white space and adds a missing final newline (never to an
// empty document) as the slots say, in one undo step.
void tidy(App& a, Doc& d);

// Tidies `d` and writes it to `path` in `row`, then brings the document, its
// base and the window's views up to date. On failure shows "Unable to save"
// and returns the error; the document is then unchanged but for the tidying.
Result<void> writeIn(App& a, const std::shared_ptr<Doc>& d, const std::string& path,
                     const FileEncoding& row);

// Saves `d` to its path (Save As without one) in `row`. A file changed on
// disk since it was read asks Overwrite / Reload / Cancel first. Refused at
// once while a prompt about `d` is open.
void saveThen(App& a, const std::shared_ptr<Doc>& d, const FileEncoding& row, SaveDone then = {});
// Asks for a path and saves `d` there in `row`.
void saveAsThen(App& a, const std::shared_ptr<Doc>& d, const FileEncoding& row, SaveDone then = {});
// Saves every modified document of the window in tab order, each save (and
// its prompts) awaited; untitled ones are shown first. `then` gets whether
// all were written.
void saveAllThen(App& a, SaveDone then = {});

// saveThen, saveAsThen and saveAllThen in the document's own encoding,
// without continuation.
void save(App& a, const std::shared_ptr<Doc>& d);
void saveAs(App& a, const std::shared_ptr<Doc>& d);
void saveAll(App& a);

}  // namespace tolva::app
