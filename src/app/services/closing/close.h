#pragma once

#include <functional>
#include <memory>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"

// Closing tabs: asking to save a modified document first, taking a document
// out of its window and cleaning up after it, and closing the comparison and
// preview tabs of a document that goes away. UI thread. The question box is
// saving's `messageBox` slot.
namespace tolva::app {

// What closing asks of the rest of the program; unset ones do nothing.
struct CloseSlots {
    // `d` is a find-in-files results tab leaving `a`: the window's running
    // search, when `d` shows it, is cancelled.
    std::function<void(App&, const std::shared_ptr<Doc>&)> stopSearch;
    // Schedules giving the memory of a closed document back.
    std::function<void(App&, const std::shared_ptr<Doc>&)> release;
};

// Save / Don't Save / Cancel, in that order.
enum class CloseChoice : uint8_t { save, dontSave, cancel };

// Closes `d`, a document of `a`: at once when clean; when modified asks
// Save / Don't Save / Cancel once (no second box while one is open). The
// answer counts only while `d` is still in `a`: Save saves and, once
// written, removes `d` from the window holding it then; Don't Save removes
// it; anything else leaves it.
void closeDoc(App& a, const std::shared_ptr<Doc>& d);
// The same, then `then` learns whether closing more may go on: false when
// the user kept `d` at its question (Cancel, a box that failed, a failed
// save) or the window went; true otherwise (removed, gone meanwhile, or no
// question could be asked now).
void closeDoc(App& a, const std::shared_ptr<Doc>& d, std::function<void(bool goOn)> then);

// Closes the focused group's active tab; with no tab in any group of the
// window, asks the window to close; with tabs elsewhere only, nothing.
void closeCurrent(App& a);

// Takes `d` out of `a` without asking: its search stops, its path is kept
// for reopening, its memory is released, its comparison and preview tabs
// close in every window and the document watches follow. Nothing when `a`
// does not hold it.
void remove(App& a, const std::shared_ptr<Doc>& d);

// Removes, in every window, the tabs whose view shows `d`, and in turn those
// showing them.
void closeViews(App& a, const std::shared_ptr<Doc>& d);

}  // namespace tolva::app
