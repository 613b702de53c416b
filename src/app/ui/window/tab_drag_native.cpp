/*
 * Backs the dragger's view of the windowing system with the shell application and native windows.
 * The pointer, button and scale come from the application; bounds, moves and posted drops go
 * through a window looked up afresh on each call, so none is kept alive here. When the lookup
 * finds nothing, queries give empty values and actions do nothing.
 */
#include <SDL.h>

#include <cmath>
#include <string_view>

#include "app/ui/window/tab_drag.h"
#include "platform/shell/application.h"
#include "platform/shell/window.h"

namespace tolva::app::window {
namespace {

namespace shell = platform::shell;

// Native Wayland gives no global pointer and places no window, so there a
// single-tab window does not follow the pointer and a torn-off tab opens
// where the desktop puts new windows; X11 (preferred at start-up) does both.
bool placesWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL gives null while no video driver is initialised; that counts as able to place windows.
    return !driver || std::string_view(driver) != "wayland";
}

class NativeDragPlatform : public DragPlatform {
public:
    NativeDragPlatform(shell::Application& shell,
                       std::function<std::shared_ptr<shell::Window>(const App&)> nativeOf,
                       std::function<TabStrips*(const App&)> stripsOf)
        : shell_(shell), nativeOf_(std::move(nativeOf)), stripsOf_(std::move(stripsOf)) {}

    bool native(const App& a) const override { return nativeOf_(a) != nullptr; }

    std::optional<ui::Point> pointerOnScreen() const override {
        // None here also makes the dragger's single() false, so move() is not called for a lone
        // tab.
        if (!placesWindows()) return std::nullopt;
        return shell_.pointerOnScreen();
    }

    bool primaryHeld() const override { return shell_.primaryHeld(); }

    float scale() const override { return shell_.interfaceScale(); }

    ui::Rect bounds(const App& a) const override {
        const auto w = find(a);
        // The empty rectangle contains no point under the dragger's half-open test, so a missing
        // window is not hit.
        if (!w) return {};
        const shell::WindowBounds b = w->bounds();
        return {float(b.x), float(b.y), float(b.width), float(b.height)};
    }

    float decorationHeight(const App& a) const override {
        const auto w = find(a);
        return w ? float(w->decorationHeight()) : 0;
    }

    void move(App& a, ui::Point at) override {
        // Rounds to the nearest unit on both sides of zero: -10.6 becomes -11, where a plain cast
        // would give -10.
        if (const auto w = find(a)) w->move(int(std::lround(at.x)), int(std::lround(at.y)));
    }

    void post(App& a, std::function<void()> update) override {
        if (const auto w = find(a)) w->post(std::move(update));
    }

    void focus(App& a) override {
        const auto w = find(a);
        if (!w) return;
        // Held weakly, so a window closed before the task runs is skipped.
        shell_.post([weak = std::weak_ptr(w)] {
            if (const auto w = weak.lock()) {
                w->raise();
                w->focus();
            }
        });
    }

    TabStrips* strips(const App& a) const override { return stripsOf_(a); }

private:
    std::shared_ptr<shell::Window> find(const App& a) const { return nativeOf_(a); }

    // Held by reference: the application must outlive this object.
    shell::Application& shell_;
    std::function<std::shared_ptr<shell::Window>(const App&)> nativeOf_;
    std::function<TabStrips*(const App&)> stripsOf_;
};

}  // namespace

std::shared_ptr<DragPlatform> nativeDragPlatform(
    shell::Application& shell, std::function<std::shared_ptr<shell::Window>(const App&)> nativeOf,
    std::function<TabStrips*(const App&)> stripsOf) {
    return std::make_shared<NativeDragPlatform>(shell, std::move(nativeOf), std::move(stripsOf));
}

}  // namespace tolva::app::window
