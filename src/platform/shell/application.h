#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "platform/shell/access_bridge.h"
#include "platform/shell/appearance.h"
#include "platform/shell/background.h"
#include "platform/shell/cursor.h"
#include "platform/shell/post_queue.h"
#include "platform/shell/press_focus.h"
#include "platform/shell/refusable.h"
#include "platform/shell/timers.h"
#include "platform/shell/window.h"
#include "platform/ui/event.h"

namespace tolva::platform::shell {

struct ApplicationOptions {
    // Frame times, event times and timers; the steady clock when null.
    const Clock* clock = nullptr;
    // The per-user data directory: `window-state.json` (saved bounds) and
    // `locale` (the chosen interface locale) live there. Empty: neither is kept.
    std::filesystem::path dataDirectory;
    // The loop ends when the last window has closed.
    bool quitWhenLastWindowCloses = true;
    // Watch the desktop's colour-scheme setting over the session bus.
    bool watchSystemAppearance = true;
    // The program's name to screen readers; the windows' accessibility trees
    // reach them while the desktop's accessibility switch is on.
    std::string accessName = "Tolva";
};

// The application shell: owns the main thread's run loop and the windows,
// which share one OpenGL 3.3 core context. One exists at a time. Windows still
// open when it is destroyed close without their closed handlers, their bounds
// saved.
class Application {
public:
    static Result<std::unique_ptr<Application>> create(ApplicationOptions options = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Handlers, run on the UI thread; set them before `run`.
    // Once, when the loop starts and before any posted closure runs.
    void onReady(std::function<void()> f) { onReady_ = std::move(f); }
    // The desktop (or `quit`) asks the program to end; refusing keeps it running.
    void onQuitRequest(std::function<void(Refusable&)> f) { onQuitRequest_ = std::move(f); }
    // The desktop asks the program to open a file (outside any window).
    void onOpenFile(std::function<void(const std::string& path)> f) { onOpenFile_ = std::move(f); }
    // The interface locale changed (chosen, or the system's while following it).
    void onLocaleChanged(std::function<void(const std::string&)> f) {
        onLocaleChanged_ = std::move(f);
    }
    // The interface switched between light and dark.
    void onDarkChanged(std::function<void(bool dark)> f) { onDarkChanged_ = std::move(f); }

    // Runs the loop on the calling (main) thread until a quit is accepted or,
    // when so configured, the last window has closed.
    Result<void> run();
    bool ready() const { return ready_; }

    // Any thread.
    void post(Task task) { queue_->post(std::move(task)); }
    // Posts to the loop itself, as `post` does: background work begun before
    // any window exists hands its continuation back through it.
    Poster loopPoster() const { return Poster(queue_, 0); }
    // Any thread: a quit request, as if the desktop asked.
    void quit();
    Timers& timers() { return timers_; }
    const Clock& clock() const { return clock_; }

    Result<std::shared_ptr<Window>> createWindow(const WindowOptions& options);
    // Open windows, in creation order.
    std::vector<std::shared_ptr<Window>> windows() const;

    // Input state: the pointer asked of the window system now where it can
    // be (X11), else SDL's global state.
    ui::Point pointerOnScreen() const;
    bool primaryHeld() const;
    ui::Mods modifiersHeld() const;
    // Physical key codes of the keys held down.
    std::vector<ui::KeyCode> keysHeld() const;
    // The pointer's shape over every window of the program.
    void setCursor(Cursor cursor);
    // The shape last set.
    Cursor cursor() const { return cursor_; }

    // Plain-text clipboard.
    Result<std::string> clipboardText() const;
    Result<void> setClipboardText(std::string_view text);

    // Light or dark: "system", "light" or "dark" (others mean "system").
    void setThemeSource(std::string_view source);
    bool dark() const { return appearance_.dark(); }

    // The windows' way to screen readers; none without a session bus.
    AccessBridge* accessBridge() const { return accessBridge_.get(); }

    // Device-independent pixels per window pixel the desktop asks for (its
    // `Xft.dpi` or `GDK_SCALE`); windows lay out and take input in those.
    float interfaceScale() const { return interfaceScale_; }

    // The interface locale: a BCP 47 tag, or empty to follow the system. Kept
    // in the `locale` file of the data directory.
    void setInterfaceLocale(std::string_view tag);
    // The chosen tag, else the system's first preferred locale, else "en".
    std::string interfaceLocale() const;

private:
    PointerNow pointerNow() const;
    friend class Window;
    explicit Application(ApplicationOptions options, Uint32 wakeType);

    void handle(const SDL_Event& e);
    void requestQuit();
    void requestClose(const std::shared_ptr<Window>& w);
    void windowDestroyed(WindowId id);
    std::shared_ptr<Window> windowBySdlId(Uint32 sdlId) const;
    int waitTimeoutMs() const;
    void drawFrames();
    void localeMayHaveChanged();
    std::optional<WindowStateFile> stateFile() const;

    ApplicationOptions options_;
    const Clock& clock_;
    std::shared_ptr<detail::Waker> waker_;
    std::shared_ptr<PostQueue> queue_;
    Timers timers_;
    Appearance appearance_;
    std::unique_ptr<SystemAppearanceWatcher> appearanceWatcher_;
    std::unique_ptr<AccessBridge> accessBridge_;
    SDL_GLContext gl_ = nullptr;
    std::map<WindowId, std::shared_ptr<Window>> windows_;
    WindowId nextWindow_ = 1;
    std::map<Cursor, SDL_Cursor*> cursors_;
    Cursor cursor_ = Cursor::arrow;
    PressFocus pressFocus_;
    bool ready_ = false;
    bool running_ = false;
    bool hadWindow_ = false;
    float interfaceScale_ = 1;
    std::string chosenLocale_;
    std::string lastLocale_;

    std::function<void()> onReady_;
    std::function<void(Refusable&)> onQuitRequest_;
    std::function<void(const std::string&)> onOpenFile_;
    std::function<void(const std::string&)> onLocaleChanged_;
    std::function<void(bool)> onDarkChanged_;
};

}  // namespace tolva::platform::shell
