#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "editor/edit/bindings.h"
#include "platform/ui/geometry.h"

// Where the model reaches pieces that other parts of the program build. Each
// slot is a function value with a harmless default (or an interface the
// owning part implements), so the model works and is tested alone;
// workspace_testing.h has a recording fake.
namespace tolva::app {

struct App;
struct Doc;
struct Tolva;
struct Keymap;
struct KeyChange;

// The platform window behind a window model (start-up fills it).
struct NativeWindow {
    virtual ~NativeWindow() = default;
    // Asks the platform to close the window; the request is posted to the
    // platform's main thread, and the closed handler drops the model.
    std::function<void()> close = [] {};
    // Asks for the window's next frame to be built from the model (a change
    // made outside an event, such as a notice timing out).
    std::function<void()> rebuild = [] {};
    // The text of `d`, a loading document of this window, is in: the keys
    // typed into it meanwhile follow.
    std::function<void(const Doc&)> loaded = [](const Doc&) {};
    // Runs a task on the UI thread after a delay (the shell's timers), as a
    // notice's 4 seconds do; unset, notices stay until the next one.
    std::function<void(Clock::Duration, std::function<void()>)> after;
    // Where the window is now, after the user's moves and resizes, which
    // `openWindow` opens beside; unset, the model's bounds as restored.
    std::function<platform::ui::Rect()> liveBounds;
    // Whether the window's terminal dock holds tabs: running shells keep a
    // window open once `moveTab` has taken its last document.
    std::function<bool()> holdsTerminals = [] { return false; };
};

// A view a tab shows instead of, or beside, its own text: a commit view,
// find results, a Markdown preview.
class AttachedView {
public:
    virtual ~AttachedView() = default;
    // The tab title while the view is attached.
    virtual std::string title() const = 0;
    // Whether the view shows `d` (a comparison's either side, a preview's
    // source): such a tab closes with `d`.
    virtual bool shows(const Doc& d) const {
        (void)d;
        return false;
    }
};

// A comparison tab's view; saving in it saves the compared document.
class ComparisonView : public AttachedView {
public:
    // The document compared; none once it has gone.
    virtual std::shared_ptr<Doc> source() const = 0;
    bool shows(const Doc& d) const override { return source().get() == &d; }
};

// The application's slots; `Tolva::slots`.
struct ModelSlots {
    // Closes every comparison or preview tab showing `d` (tab closing).
    std::function<void(App&, const std::shared_ptr<Doc>&)> closeViews =
        [](App&, const std::shared_ptr<Doc>&) {};
    // Brings the document folder watches up to date (file watching).
    std::function<void(Tolva&)> syncDocWatches = [](Tolva&) {};
    // Whether the window's quick panel is open, and its cancel (quick panel).
    std::function<bool(const App&)> panelOpen = [](const App&) { return false; };
    std::function<void(App&)> cancelPanel = [](App&) {};
    // Whether the document's editor element holds the keyboard focus (window
    // view); empty asks the editor state.
    std::function<bool(const Doc&)> editorFocused;
    // Gives a new window model what the program adds to every window, its
    // operations (`App::ops`); `newTolva` fills an unset one with operations
    // that do nothing beyond the model, as a test's windows have.
    std::function<void(App&)> windowMade;
    // Makes the native window of a window model at `bounds` (start-up); none
    // leaves the model without one.
    std::function<std::shared_ptr<NativeWindow>(App&, platform::ui::Rect)> makeWindow =
        [](App&, platform::ui::Rect) { return std::shared_ptr<NativeWindow>(); };
    // Runs `edit` on the settings' `keys` list and writes the settings once;
    // unset, `setKeys` goes through the settings file's `changeSettings`.
    std::function<void(Tolva&, const std::function<void(std::vector<KeyChange>&)>& edit)>
        changeKeys;
    // Rebuilds the menu bar after its accelerators or items changed (menu bar).
    std::function<void(Tolva&)> refreshMenu = [](Tolva&) {};
};

// The editor key table a new document starts with: the built one (app/keys)
// once package initialisation has built it, the editor's defaults before.
std::vector<editor::Binding> newDocBindings();

}  // namespace tolva::app
