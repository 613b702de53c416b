/*
 * Runs the program's UI loop on SDL and owns what its windows share: the OpenGL context, the
 * cursors, the post queue and the timers. Each pass of the loop sleeps until an event, timer or
 * frame is due, routes the waiting SDL events to their windows, drains posted closures, fires due
 * timers and then draws. Other threads get in only by posting to the queue, whose waker ends the
 * sleep. Start-up and teardown order matter, because the watcher, the accessibility bridge and the
 * queue hold callbacks into the application.
 */
#include "platform/shell/application.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "base/ui_thread.h"
#include "platform/shell/desktop_scale.h"
#include "platform/shell/key_translate.h"
#include "platform/shell/locales.h"
#include "platform/shell/waker.h"
#include "platform/shell/x11_errors.h"

namespace tolva::platform::shell {
namespace fs = std::filesystem;

namespace {

constexpr char kLocaleFile[] = "locale";
// Counted by SDL, so whoever else holds them keeps them (and its display
// connection) past this application.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

SDL_SystemCursor systemCursor(Cursor c) {
    switch (c) {
        case Cursor::arrow:
            return SDL_SYSTEM_CURSOR_ARROW;
        case Cursor::text:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case Cursor::hand:
            return SDL_SYSTEM_CURSOR_HAND;
        case Cursor::resizeHorizontal:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case Cursor::resizeVertical:
            return SDL_SYSTEM_CURSOR_SIZENS;
        // SDL offers no open or closed hand: the pointing hand and the
        // four-way arrows stand in for them.
        case Cursor::grab:
            return SDL_SYSTEM_CURSOR_HAND;
        case Cursor::grabbing:
        case Cursor::move:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case Cursor::notAllowed:
            return SDL_SYSTEM_CURSOR_NO;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new one is not handled.
    return SDL_SYSTEM_CURSOR_ARROW;
}

// Returns the saved tag, or empty when there is no directory, no readable file or no plausible
// tag. Empty is also how the application says "follow the system", so a bad file falls back to
// that.
std::string readLocaleFile(const fs::path& dir) {
    if (dir.empty()) return {};
    std::ifstream in(dir / kLocaleFile);
    std::string line;
    std::getline(in, line);
    // A tag is short and plain; anything else is not ours.
    if (line.size() > 64 || !std::all_of(line.begin(), line.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '-' || c == '_';
        })) {
        return {};
    }
    return line;
}

// Whether at least a corner's worth of the window lies on a connected display.
bool onSomeDisplay(const SavedBounds& b) {
    // The smaller of this and the window's own size is required, so a window 30 wide passes when
    // all 30 show. On a 1920-wide display at x 0, a window 800 wide saved at x 1900 overlaps by 20
    // and fails; at x 1800 it overlaps by 120 and passes. Each display is judged alone, so slivers
    // on two of them do not add up.
    constexpr int kVisible = 48;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
        SDL_Rect d;
        if (SDL_GetDisplayBounds(i, &d) != 0) continue;
        const SDL_Rect r{b.x, b.y, b.width, b.height};
        SDL_Rect both;
        if (SDL_IntersectRect(&d, &r, &both) && both.w >= std::min(kVisible, b.width) &&
            both.h >= std::min(kVisible, b.height)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Does the steps that can fail before the constructor runs, since a constructor could not return
// the error. Hints come before the subsystems start because the driver is picked at that point.
Result<std::unique_ptr<Application>> Application::create(ApplicationOptions options) {
    // X11 first: tearing tabs off needs the global pointer and window placement.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // SDL would otherwise send its own quit event when the last window closes; here `run` decides
    // that from the options.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Long compositions then arrive whole as SDL_TEXTEDITING_EXT, whose text is heap memory that
    // `run` must free.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The click that brings a window to the front is also delivered as a press, rather than being
    // swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        return fail(fmt::format("cannot start the window system: {}", SDL_GetError()));
    }
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && std::string_view(driver) == "x11")
        reportXErrorsAndGoOn();
    const Uint32 wake = SDL_RegisterEvents(1);
    if (wake == Uint32(-1)) {
        // Balances the counted start above; on success the destructor does this instead.
        SDL_QuitSubSystem(kSubsystems);
        return fail("cannot register the wake-up event");
    }
    return std::unique_ptr<Application>(new Application(std::move(options), wake));
}

// The member order in the class matters: `options_` is filled before `clock_` reads it, and
// `waker_` before the queue and timers capture it. `clock_` is a reference, so a clock given in
// the options must outlive the application.
Application::Application(ApplicationOptions options, Uint32 wakeType)
    : options_(std::move(options)),
      clock_(options_.clock != nullptr ? *options_.clock : Clock::system()),
      waker_(std::make_shared<detail::Waker>(wakeType)),
      queue_(std::make_shared<PostQueue>([w = waker_] { w->wake(); })),
      timers_(clock_, [w = waker_] { w->wake(); }) {
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    interfaceScale_ = desktopScale();
    chosenLocale_ = readLocaleFile(options_.dataDirectory);
    // The baseline that `localeMayHaveChanged` compares with, so start-up itself does not count as
    // a change.
    lastLocale_ = interfaceLocale();
    if (options_.watchSystemAppearance) {
        appearanceWatcher_ = SystemAppearanceWatcher::start([q = queue_, this](bool isDark) {
            // The watcher stops before the application goes, and the queue
            // drops what is posted after that, so `this` is never stale.
            q->post([this, isDark] {
                // `setSystemDark` stands first so that the new setting is stored even when no
                // handler is set.
                if (appearance_.setSystemDark(isDark) && onDarkChanged_) onDarkChanged_(dark());
            });
        });
        // Set directly, without the handler. A change the watcher has already posted waits in the
        // queue until `run` drains it, so it lands after this first reading and is not overwritten
        // by it.
        if (appearanceWatcher_) appearance_.setSystemDark(appearanceWatcher_->initiallyDark());
    }
    // A reader that comes finds each window's tree in its next frame. The
    // bridge stops before the application goes, as the watcher does.
    accessBridge_ = AccessBridge::start(options_.accessName, [q = queue_, this] {
        q->post([this] {
            for (auto& [id, w] : windows_)
                w->requestRebuild();
        });
    });
}

// Takes things down in order of dependence: first the sources of callbacks, then the queue they
// post to, then the windows, the cursors and the context, and SDL last because all of those are
// freed through it.
Application::~Application() {
    appearanceWatcher_.reset();
    accessBridge_.reset();
    queue_->shutDown();
    for (auto& [id, w] : windows_) {
        w->saveBounds();
        queue_->windowClosed(id);
        w->going();
        SDL_DestroyWindow(w->window_);
        // Others may still hold a shared pointer to the window; the null handle marks it as gone,
        // and `windowBySdlId` and `requestClose` test for it.
        w->window_ = nullptr;
        w->dropHandlers();
    }
    windows_.clear();
    for (auto& [shape, c] : cursors_)
        SDL_FreeCursor(c);
    if (gl_ != nullptr) SDL_GL_DeleteContext(gl_);
    waker_->retire();
    SDL_QuitSubSystem(kSubsystems);
}

Result<std::shared_ptr<Window>> Application::createWindow(const WindowOptions& options) {
    // SDL reads these attributes when the window and the context are made, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    // Sizes asked for are in device-independent pixels; saved and given
    // bounds are the window system's own.
    const float scale = interfaceScale_;
    // Rounds to the nearest whole pixel: at scale 1.5, 333 gives 499.5, plus 0.5 is 500.
    const auto scaled = [scale](int v) { return int(float(v) * scale + 0.5f); };
    int w = std::max(scaled(options.width), 1), h = std::max(scaled(options.height), 1);
    bool maximised = false, fullScreen = false;
    std::optional<SavedBounds> saved;
    if (auto file = stateFile(); file && !options.savedBoundsKey.empty()) {
        saved = file->load(options.savedBoundsKey);
    }
    // Saved bounds win over given ones, and given ones with no positive width are ignored. The
    // size saved here is applied even when the window is then maximised or made full screen.
    if (saved) {
        w = saved->width, h = saved->height;
        maximised = saved->maximised, fullScreen = saved->fullScreen;
        // A screen that has gone since would hide the window: then only the
        // size is kept.
        if (onSomeDisplay(*saved)) x = saved->x, y = saved->y;
    } else if (options.bounds && options.bounds->width > 0) {
        x = options.bounds->x, y = options.bounds->y;
        w = options.bounds->width, h = std::max(options.bounds->height, 1);
    }
    const int minWidth = scaled(options.minWidth), minHeight = scaled(options.minHeight);
    // Applied after every source of a size, so saved bounds smaller than the present minimum are
    // raised to it.
    w = std::max(w, minWidth), h = std::max(h, minHeight);

    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    SDL_Window* sdl = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (sdl == nullptr) return fail(fmt::format("cannot open a window: {}", SDL_GetError()));
    // The first window makes the context and later ones reuse it. After a failure `gl_` stays
    // null, so the next call tries again.
    if (gl_ == nullptr) {
        gl_ = SDL_GL_CreateContext(sdl);
        if (gl_ == nullptr) {
            // The message is built before the window is destroyed, as that call could replace
            // SDL's error text.
            auto err = fmt::format("cannot create the OpenGL context: {}", SDL_GetError());
            SDL_DestroyWindow(sdl);
            return fail(err);
        }
        SDL_GL_SetSwapInterval(1);  // refused under some servers; frames still work
    }
    if (minWidth > 0 || minHeight > 0) {
        // SDL rejects a minimum below 1, so when only one side is limited the other is passed as
        // 1.
        SDL_SetWindowMinimumSize(sdl, std::max(minWidth, 1), std::max(minHeight, 1));
    }
    // Ids count up from 1 and are not reused, which keeps the map in creation order; 0 is left for
    // `loopPoster`, meaning the loop and no window.
    const WindowId id = nextWindow_++;
    auto window = std::shared_ptr<Window>(new Window(*this, id, sdl, queue_, waker_, options));
    windows_.emplace(id, window);
    hadWindow_ = true;
    queue_->windowOpened(id);
    SDL_ShowWindow(sdl);
    if (maximised) SDL_MaximizeWindow(sdl);
    if (fullScreen) SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    window->requestRebuild();
    return window;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& [id, w] : windows_)
        out.push_back(w);
    return out;
}

// Null when the event names no window of ours. The returned pointer is a copy, so the window stays
// alive through its handler even if that handler closes it and it leaves the map.
std::shared_ptr<Window> Application::windowBySdlId(Uint32 sdlId) const {
    for (const auto& [id, w] : windows_) {
        if (w->window_ != nullptr && SDL_GetWindowID(w->window_) == sdlId) return w;
    }
    return nullptr;
}

std::optional<WindowStateFile> Application::stateFile() const {
    if (options_.dataDirectory.empty()) return std::nullopt;
    return WindowStateFile(options_.dataDirectory / "window-state.json");
}

// Fails when called from inside a running loop. `ready_` stays set after the loop ends, so running
// again does not repeat the ready handler.
Result<void> Application::run() {
    if (running_) return fail("the run loop is already running");
    running_ = true;
    markUiThread();
    if (!ready_) {
        ready_ = true;
        if (onReady_) onReady_();
    }
    while (running_) {
        SDL_Event e;
        // Sleeps only for the first event; the inner loop then takes the rest without waiting, so
        // a burst of input leads to one drawing pass.
        if (SDL_WaitEventTimeout(&e, waitTimeoutMs()) != 0) {
            do {
                SDL_Event next;
                if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                    supersededMove(e, next)) {
                    // In a do-while this jumps to the condition, which polls the next event into
                    // `e`; the superseded one is dropped.
                    continue;
                }
                handle(e);
                // SDL hands over ownership of these strings. They are freed right after `handle`,
                // so a handler that keeps the text must copy it.
                if (e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);
                if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
            } while (running_ && SDL_PollEvent(&e) != 0);
        }
        queue_->drain([this](WindowId id) {
            // A closure may belong to the loop itself (id 0) or to a window that has since closed;
            // neither is found, and nothing is repainted.
            if (auto it = windows_.find(id); it != windows_.end()) it->second->requestRebuild();
        });
        timers_.runDue();
        // Checked again because a closure or timer may have led to an accepted quit.
        if (running_) drawFrames();
        // `hadWindow_` keeps the loop alive before the first window opens. Ending this way does
        // not ask the quit handler.
        if (options_.quitWhenLastWindowCloses && windows_.empty() && ready_ && hadWindow_) {
            running_ = false;
        }
    }
    return {};
}

// Milliseconds until the earliest timer or frame: 0 when something is due now, -1 to sleep until
// an event. Minimised windows are passed over, so their frames do not wake the loop.
int Application::waitTimeoutMs() const {
    std::optional<Clock::Duration> next = timers_.nextDeadline();
    for (const auto& [id, w] : windows_) {
        if (w->isMinimised()) continue;
        if (w->frameImmediate()) return 0;
        if (auto d = w->frameDeadline(); d && (!next || *d < *next)) next = d;
    }
    if (!next) return -1;
    const auto left = *next - clock_.now();
    if (left <= Clock::Duration{0}) return 0;
    // Rounded up: with 16.2 ms left it sleeps 17. Rounding down would wake it early and spin on
    // zero timeouts until the deadline. The cap keeps the value within an int, and a capped sleep
    // merely goes round the loop again.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 60'000));
}

void Application::drawFrames() {
    // Read once, so every window drawn in this pass gets the same time.
    const auto now = clock_.now();
    // A frame handler may close windows: work on a copy.
    for (const auto& w : windows())
        w->drawIfDue(gl_, now);
}

void Application::handle(const SDL_Event& e) {
    // The type is handed out at run time, so it cannot be a case label below.
    if (e.type == waker_->type()) return;  // the drain after the events does the work
    switch (e.type) {
        case SDL_QUIT:
            requestQuit();
            return;
        case SDL_LOCALECHANGED:
            localeMayHaveChanged();
            return;
        case SDL_DISPLAYEVENT:
            // A display came, went or changed: the desktop may ask for
            // another scale now.
            if (const float s = desktopScale(); s != interfaceScale_) {
                interfaceScale_ = s;
                for (const auto& [id, w] : windows_)
                    w->requestRebuild();
            }
            return;
        case SDL_WINDOWEVENT:
            if (auto w = windowBySdlId(e.window.windowID)) {
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    requestClose(w);
                } else {
                    w->handle(e);
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) pressFocus_.focusGained();
            }
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (auto w = windowBySdlId(e.key.windowID)) w->handle(e);
            return;
        case SDL_TEXTINPUT:
            if (auto w = windowBySdlId(e.text.windowID)) w->handle(e);
            return;
        case SDL_TEXTEDITING:
            if (auto w = windowBySdlId(e.edit.windowID)) w->handle(e);
            return;
        case SDL_TEXTEDITING_EXT:
            if (auto w = windowBySdlId(e.editExt.windowID)) w->handle(e);
            return;
        case SDL_MOUSEMOTION:
            if (auto w = windowBySdlId(e.motion.windowID)) w->handle(e);
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (auto w = windowBySdlId(e.button.windowID)) {
                // Focus is asked for before the window sees the press.
                if (pressFocus_.pressed(w->window_)) w->focus();
                w->handle(e);
            }
            return;
        case SDL_MOUSEBUTTONUP:
            if (auto w = windowBySdlId(e.button.windowID)) w->handle(e);
            // Outside the window check, so a release that matches no window still ends the press.
            pressFocus_.released();
            return;
        case SDL_MOUSEWHEEL:
            if (auto w = windowBySdlId(e.wheel.windowID)) w->handle(e);
            return;
        case SDL_DROPBEGIN:
        case SDL_DROPFILE:
        case SDL_DROPCOMPLETE:
            if (auto w = windowBySdlId(e.drop.windowID)) {
                w->handle(e);
            } else if (e.type == SDL_DROPFILE && e.drop.file != nullptr && onOpenFile_) {
                // A file the desktop asks the program to open, not dropped on
                // any window.
                onOpenFile_(e.drop.file);
            }
            return;
        default:
            return;
    }
}

// Posts rather than asks directly, so the quit handler runs on the UI thread whichever thread
// calls this.
void Application::quit() {
    queue_->post([this] { requestQuit(); });
}

// With no handler the quit is accepted. It only clears the flag: the windows stay open until the
// application is destroyed.
void Application::requestQuit() {
    Refusable r;
    if (onQuitRequest_) onQuitRequest_(r);
    if (!r.refused()) running_ = false;
}

// Gives the close handler its say; without one, or unless it refuses, the window is destroyed.
void Application::requestClose(const std::shared_ptr<Window>& w) {
    if (w->window_ == nullptr) return;
    Refusable r;
    if (w->onCloseRequest_) w->onCloseRequest_(r);
    if (r.refused()) return;
    w->destroy();
}

// Erasing invalidates the map's iterator for this window, so this must not run inside a loop over
// `windows_` itself.
void Application::windowDestroyed(WindowId id) {
    windows_.erase(id);
    if (accessBridge_) accessBridge_->remove(id);
}

// The first window able to answer decides; with none, SDL's global state is used. Each call asks
// afresh, so separate calls for position and button may see different moments.
PointerNow Application::pointerNow() const {
    for (const auto& [id, w] : windows_)
        if (const std::optional<PointerNow> now = w->pointerNow()) return *now;
    int x = 0, y = 0;
    const Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
    return {{float(x), float(y)}, (buttons & SDL_BUTTON_LMASK) != 0};
}

ui::Point Application::pointerOnScreen() const {
    return pointerNow().screen;
}

bool Application::primaryHeld() const {
    return pointerNow().primaryHeld;
}

ui::Mods Application::modifiersHeld() const {
    return modsFromSdl(static_cast<Uint16>(SDL_GetModState()));
}

std::vector<ui::KeyCode> Application::keysHeld() const {
    int n = 0;
    const Uint8* state = SDL_GetKeyboardState(&n);
    std::vector<ui::KeyCode> out;
    for (int i = 0; i < n; i++) {
        if (state[i] == 0) continue;
        if (auto k = keyFromScancode(static_cast<SDL_Scancode>(i)); k != ui::keys::None) {
            // Several scancodes can translate to one key code, which is listed once.
            if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
        }
    }
    return out;
}

// Shapes are created on first use and kept until the destructor frees them. If SDL cannot make
// one, the pointer and `cursor_` stay as they were.
void Application::setCursor(Cursor cursor) {
    auto it = cursors_.find(cursor);
    if (it == cursors_.end()) {
        SDL_Cursor* c = SDL_CreateSystemCursor(systemCursor(cursor));
        if (c == nullptr) return;
        it = cursors_.emplace(cursor, c).first;
    }
    if (SDL_GetCursor() != it->second) SDL_SetCursor(it->second);
    cursor_ = cursor;
}

Result<std::string> Application::clipboardText() const {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return fail(fmt::format("cannot read the clipboard: {}", SDL_GetError()));
    std::string out(text);
    SDL_free(text);
    return out;
}

Result<void> Application::setClipboardText(std::string_view text) {
    // Copied because a string view need not end in a null, which SDL expects.
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
        return fail(fmt::format("cannot write the clipboard: {}", SDL_GetError()));
    }
    return {};
}

void Application::setThemeSource(std::string_view source) {
    // The handler runs only if the result differs: going from "system" to "dark" on a dark desktop
    // stores the source but reports nothing.
    if (appearance_.setSource(themeSourceFrom(source)) && onDarkChanged_) onDarkChanged_(dark());
}

std::string Application::interfaceLocale() const {
    if (!chosenLocale_.empty()) return chosenLocale_;
    auto system = preferredLocales();
    return system.empty() ? "en" : system.front();
}

void Application::setInterfaceLocale(std::string_view tag) {
    chosenLocale_ = std::string(tag);
    if (!options_.dataDirectory.empty()) {
        const fs::path file = options_.dataDirectory / kLocaleFile;
        // An empty tag means following the system, so the file is removed; the error code overload
        // keeps a failed removal from throwing.
        if (chosenLocale_.empty()) {
            std::error_code ec;
            fs::remove(file, ec);
        } else {
            std::ofstream(file) << chosenLocale_ << '\n';
        }
    }
    localeMayHaveChanged();
}

// Compares the effective locale, so choosing "en" when the system already gives "en" reports
// nothing.
void Application::localeMayHaveChanged() {
    std::string now = interfaceLocale();
    if (now == lastLocale_) return;
    // Stored before the handler runs, so a handler that sets the locale again is compared with the
    // new value.
    lastLocale_ = now;
    if (onLocaleChanged_) onLocaleChanged_(now);
}

}  // namespace tolva::platform::shell
