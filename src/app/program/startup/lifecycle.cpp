/*
 * Decides what becomes of modified documents when a window closes or the application quits, takes
 * closed windows apart and brings windows back. Closing the last window and quitting both go
 * through keep, which writes the settings and the session or, without a data folder, asks. A
 * question is answered later, so the request is refused first; after Save or Don't Save the close
 * or quit is requested anew and finds nothing left to ask. `quitting`, `closingPrompt`,
 * `quitPrompt_` and `dropModified_` carry the state between those two rounds.
 */
#include "app/program/startup/lifecycle.h"

#include <algorithm>

#include "app/messages.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window.h"
#include "app/model/workspace/window_parts.h"

namespace tolva::app {

namespace widgets = platform::ui::widgets;

namespace {

// The values are positions in the box's button list, and answers arrive as such positions, so both
// must keep the same order.
enum Choice : int { kSave = 0, kDontSave = 1, kCancel = 2 };

int modifiedIn(const App& w) {
    int n = 0;
    for (const auto& d : w.allDocs())
        n += d->dirty() ? 1 : 0;
    return n;
}

}  // namespace

widgets::MessageBox saveWindowChangesBox(int count) {
    widgets::MessageBox box;
    box.type = widgets::MessageType::Question;
    box.message = DialogSaveWindowChanges(count);
    box.buttons = {ButtonSave(), ButtonDontSave(), ButtonCancel()};
    box.defaultButton = kSave;
    box.cancelButton = kCancel;
    box.destructive = {kDontSave};
    return box;
}

Lifecycle::Lifecycle(std::shared_ptr<Tolva> t, LifeSlots slots)
    : tolva_(t), slots_(std::move(slots)) {}

void Lifecycle::closing(App& w, platform::shell::Refusable& r) {
    auto t = tolva_.lock();
    // Once a quit is accepted, the windows close without further questions.
    if (!t || t->quitting) return;
    // Closing the last window counts as a quit: its documents are kept in the session.
    if (t->wins.size() == 1 && t->wins.front().get() == &w) {
        if (keep(r)) t->quitting = true;
        return;
    }
    const int n = modifiedIn(w);
    if (n == 0) return;
    r.refuse();
    // A second close while the box is open is refused as well, but opens no second box.
    if (w.closingPrompt || !slots_.askMessage) return;
    w.closingPrompt = true;
    slots_.askMessage(w, saveWindowChangesBox(n),
                      [this, weak = w.weak_from_this()](Result<int> got) {
                          // The window may have gone while the box was open. The callback also
                          // holds `this`, so the Lifecycle has to outlive a pending answer.
                          auto w = weak.lock();
                          if (!w) return;
                          w->closingPrompt = false;
                          if (!got) return;
                          if (*got == kSave) {
                              if (!slots_.saveAll) return;
                              slots_.saveAll(*w, [weak](bool ok) {
                                  auto w = weak.lock();
                                  // Counted again because a document may have been edited during
                                  // the save. The window then stays open with its changes.
                                  if (ok && w && modifiedIn(*w) == 0 && w->win) w->win->close();
                              });
                          } else if (*got == kDontSave) {
                              // The documents are taken out before the close, so that the close
                              // comes back to `closing` with nothing modified.
                              if (slots_.remove) {
                                  for (const auto& d : w->allDocs())
                                      slots_.remove(*w, d);
                              }
                              if (w->win) w->win->close();
                          }
                      });
}

void Lifecycle::quitRequested(platform::shell::Refusable& r) {
    auto t = tolva_.lock();
    if (!t || t->quitting) return;
    if (keep(r)) t->quitting = true;
}

bool Lifecycle::keep(platform::shell::Refusable& r) {
    auto t = tolva_.lock();
    if (!t) return true;
    if (slots_.saveSettings) slots_.saveSettings(*t);
    // With no window left, the session stays as it was last written.
    if (t->wins.empty()) return true;
    if (t->dir.empty()) return askBeforeDropping(r);
    Result<void> wrote = slots_.saveSession ? slots_.saveSession() : Result<void>{};
    if (wrote) return true;
    r.refuse();
    if (slots_.showError) slots_.showError(*t, DialogUnableToKeepFiles(), wrote.error().message);
    return false;
}

bool Lifecycle::askBeforeDropping(platform::shell::Refusable& r) {
    auto t = tolva_.lock();
    int n = 0;
    for (const auto& w : t->wins)
        n += modifiedIn(*w);
    // keep has already made sure that the application exists and has a window, which this function
    // relies on.
    if (n == 0 || dropModified_) return true;
    r.refuse();
    auto at = t->last.lock();
    if (!at) at = t->wins.front();
    if (quitPrompt_ || !slots_.askMessage) return false;
    quitPrompt_ = true;
    slots_.askMessage(*at, saveWindowChangesBox(n), [this](Result<int> got) {
        quitPrompt_ = false;
        if (!got) return;
        if (*got == kSave) {
            saveAllWindows(0);
        } else if (*got == kDontSave) {
            // Set before quitting, since that request comes back here and must pass although the
            // documents are still modified.
            dropModified_ = true;
            if (slots_.quit) slots_.quit();
        }
    });
    return false;
}

// Saves window by window, each save awaited; the quit is asked again once
// every window saved everything.
void Lifecycle::saveAllWindows(size_t from) {
    auto t = tolva_.lock();
    if (!t || !slots_.saveAll) return;
    // The size is compared at every step, because the list may change between saves. With two
    // windows the calls run with 0, 1 and 2, and the last one quits.
    if (from >= t->wins.size()) {
        if (slots_.quit) slots_.quit();
        return;
    }
    slots_.saveAll(*t->wins[from], [this, from](bool ok) {
        // A failed save ends the chain, and the application keeps running.
        if (ok) saveAllWindows(from + 1);
    });
}

void Lifecycle::closed(App& w) {
    auto t = tolva_.lock();
    if (!t) return;
    // The list may hold the last reference to the window, and erasing it there would destroy `w`
    // while it is still used below.
    auto keepAlive = w.shared_from_this();
    if (slots_.closeAllTerminals) slots_.closeAllTerminals(w);
    if (slots_.release) slots_.release(w.allDocs());
    if (slots_.unwatch) slots_.unwatch(w);
    std::erase_if(t->wins, [&](const auto& x) { return x.get() == &w; });
    // Its parts and native window go with it; whoever still holds the model
    // finds empty parts.
    w.parts = std::make_shared<WindowParts>();
    w.win.reset();
    // Comes after the erase, so the closed window no longer counts among the application's
    // windows.
    t->slots.syncDocWatches(*t);
    if (t->last.lock().get() != &w) return;
    t->last.reset();
    if (!t->wins.empty()) {
        t->last = t->wins.back();
        if (slots_.syncMenu) slots_.syncMenu(*t->wins.back());
    } else if (slots_.unpauseMenu) {
        slots_.unpauseMenu(*t);
    }
}

void Lifecycle::reopen() {
    auto t = tolva_.lock();
    if (!t) return;
    if (slots_.restoreSession) slots_.restoreSession();
    if (t->wins.empty()) t->newWindow();
    for (const auto& w : t->wins) {
        // A tab in any one of the groups is enough; a window without tabs gets an empty one before
        // its native window is made.
        const bool hasTab = std::any_of(w->groups.begin(), w->groups.end(),
                                        [](const auto& g) { return !g->docs.empty(); });
        if (!hasTab) w->add("", "");
        if (!w->win) w->win = t->slots.makeWindow(*w, w->bounds);
    }
}

void Lifecycle::tick() {
    const bool autosaved = slots_.autosave && slots_.autosave();
    if (slots_.reclaimMemory) slots_.reclaimMemory(autosaved);
}

}  // namespace tolva::app
