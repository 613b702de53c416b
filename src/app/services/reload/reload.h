#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/files/encodings.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/stamp.h"
#include "app/model/workspace/window.h"
#include "platform/shell/background.h"

// Documents follow their files: a clean text document whose file changed on
// disk takes the new content silently; a modified one is never touched (the
// save road asks later). Checks run on a background task over copies; the
// results are applied on the UI thread after checking again that each
// document is still where and as it was.
namespace tolva::app {

// What the background check gets of one document.
struct ReloadCopy {
    std::weak_ptr<Doc> d;  // never dereferenced off the UI thread
    std::string path;
    Stamp was;
    const FileEncoding* enc = nullptr;  // never none
};

// One changed file, read and decoded by the background check.
struct Reload {
    std::weak_ptr<Doc> d;
    std::string path;  // the document's path when the check started
    Stamp was;         // its stamp then
    Stamp disk;        // the file's stamp, examined before it was read
    std::string text;
    const FileEncoding* enc = nullptr;
};

// What reloading asks of the rest of the program; the fallback encoding, the
// diff bases and the error box are opening's slots, the comparisons' notice
// saving's `diskChanged`.
namespace detail {
void inBackground(App& a, platform::shell::Step step);
void settle();
}  // namespace detail

struct ReloadSlots {
    // Runs `step` off the UI thread and its continuation back on it; by
    // default through the window's poster (at once without a window).
    std::function<void(App&, platform::shell::Step)> background = detail::inBackground;
    // The pause between two examinations of changed files (100 ms), so a
    // file being written in several steps is read only once it stands still.
    // Runs on the background task.
    std::function<void()> settle = detail::settle;
};

// Examinations of a changed file before it is given up as still changing.
inline constexpr int kSettleRounds = 5;

// The background check: every file whose stamp differs from `was` and is not
// zero, examined again after `settle` until two examinations agree (at most
// kSettleRounds pauses for all files together), read (regular files only)
// and decoded with `reopenText` from its encoding and `fallback`. Files that
// vanish, keep changing, change while read or cannot be read are skipped.
// Touches only the file system and its arguments: any thread.
std::vector<Reload> changedOnDisk(const std::vector<ReloadCopy>& docs, std::string_view fallback,
                                  const std::function<void()>& settle);

// Checks every text document with a path of the window (dirty ones too:
// they are filtered when the results arrive), after reading their diff bases
// again. While a check runs, asks for one more full check instead.
void reloadChanged(App& a);
// reloadChanged in every window (after git commands, a diff target change).
void reloadChangedAll(Tolva& t);
// Checks those of `docs` that are in this window, clean, text and with a
// path; while a check runs they wait for it (or for the full check asked).
void reloadDocs(App& a, const std::vector<std::shared_ptr<Doc>>& docs);
// Starts the background check of `docs`; `readBasesAfter` reads the diff
// bases of the documents it reloads.
void startReload(App& a, const std::vector<std::shared_ptr<Doc>>& docs, bool readBasesAfter);
// Applies the records of a check (UI thread): each only when its document is
// still in this window under the same path and stamp and not dirty. Then
// runs the check asked for meanwhile, if any.
void applyReloadsWith(App& a, std::vector<Reload> records, bool readBasesAfter);

// The Reload answer of the changed-on-disk question: reads `d`'s file now
// and replaces its content, unsaved changes included, as one undoable edit.
// A read failure shows "Unable to open" and changes nothing.
void reloadFromDisk(App& a, const std::shared_ptr<Doc>& d);

}  // namespace tolva::app
