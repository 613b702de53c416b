#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/window.h"

namespace tolva::platform::ui {

// A window with no GPU and no native window: a fake clock and the fake text
// system, frames on demand, elements found by key, label or role, and input
// injected as the runtime would deliver it. Every injection routes the event
// and then draws a frame.
class Harness {
public:
    explicit Harness(Window::Builder build, Size size = {800, 600}, float scale = 1);

    Window& window() { return *window_; }
    ManualClock& clock() { return clock_; }
    text::FakeTextSystem& textSystem() { return text_; }
    Size size() const { return size_; }
    void resize(Size s);

    // Draws a frame (building when asked for).
    void frame();
    // Moves the clock on and draws a frame.
    void step(Clock::Duration d);

    Node* find(Key k) const;
    Node* findByLabel(std::string_view label) const;
    std::vector<Node*> findByRole(Role r) const;
    std::vector<Node*> findByText(std::string_view text) const;
    // Laid-out rectangle of a keyed element; empty when it is not in the tree.
    Rect rect(Key k) const;

    bool keyDown(KeyCode key, Mods m = mods::None, KeyCode physical = keys::None,
                 bool repeat = false);
    bool keyUp(KeyCode key, Mods m = mods::None, KeyCode physical = keys::None);
    // A press and its release.
    bool key(KeyCode key, Mods m = mods::None, KeyCode physical = keys::None);
    bool type(std::string_view text);
    // A key as the platform delivers a printable one: its press, its text
    // (`ofKey`) and its release. Whether the press was taken.
    bool typeKey(KeyCode key, std::string_view text, Mods m = mods::None);
    bool compose(std::string_view text, std::int64_t selStart, std::int64_t selEnd);
    bool editAction(std::string_view name);
    bool press(Point at, Button b = buttons::Primary, int clicks = 1, Mods m = mods::None);
    bool release(Point at, Button b = buttons::Primary, int clicks = 1, Mods m = mods::None);
    bool move(Point to, Mods m = mods::None);
    bool click(Point at, Button b = buttons::Primary, int clicks = 1, Mods m = mods::None);
    // A click at the centre of a keyed element.
    bool click(Key k, Button b = buttons::Primary, int clicks = 1, Mods m = mods::None);
    // Press, moves in `steps` steps with a frame after each, release.
    bool drag(Point from, Point to, int steps = 4, Button b = buttons::Primary);
    bool wheel(Point at, Point delta, Mods m = mods::None);
    bool drop(Point at, std::vector<std::string> paths);
    bool leave();
    bool focusWindow(bool focused);
    bool send(const Event& e);

    const DisplayList& displayList() const { return window_->displayList(); }
    const AccessTree& accessibility() { return window_->accessibility(); }

private:
    Time now() const { return clock_.now(); }

    ManualClock clock_;
    text::FakeTextSystem text_;
    Size size_;
    float scale_;
    std::unique_ptr<Window> window_;
};

// Centre of a rectangle.
inline Point centerOf(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace tolva::platform::ui
