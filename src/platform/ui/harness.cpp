/*
 * Drives a window by turning calls into events, each dispatched and followed at once by a frame,
 * so the next call meets the tree and boxes the last one led to. Lookups walk the current tree and
 * its overlays. Compound gestures are chains of the simple calls, with a frame between their
 * steps.
 */
#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

// Depth first, main tree before overlays. Children pop off the stack in reverse, so the last
// sibling comes first. Overlay children are skipped because the overlay list supplies them;
// following both would visit them twice.
template <class F>
void eachNode(Node* root, std::span<Node* const> overlays, F&& f) {
    std::vector<Node*> stack;
    auto walk = [&](Node* top) {
        stack.push_back(top);
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            f(n);
            for (Node* c = n->first; c; c = c->next)
                if (c->kind != Kind::Overlay) stack.push_back(c);
        }
    };
    if (root) walk(root);
    for (Node* o : overlays)
        walk(o);
}

}  // namespace

Harness::Harness(Window::Builder build, Size size, float scale)
    : size_(size),
      scale_(scale),
      window_(std::make_unique<Window>(std::move(build), clock_, text_)) {
    // The window refuses events until it has a root, so the first tree is built here.
    frame();
}

void Harness::resize(Size s) {
    size_ = s;
    frame();
}

void Harness::frame() {
    window_->frame(size_, scale_);
}

void Harness::step(Clock::Duration d) {
    // The clock moves first so that the frame sees what has come due.
    clock_.advance(d);
    frame();
}

Node* Harness::find(Key k) const {
    return window_->find(k);
}

Node* Harness::findByLabel(std::string_view label) const {
    Node* found = nullptr;
    eachNode(window_->root(), window_->overlays(), [&](Node* n) {
        // The walk runs on after a match; of two siblings sharing a label, the later one is found.
        if (!found && n->access && n->access->label == label) found = n;
    });
    return found;
}

std::vector<Node*> Harness::findByRole(Role r) const {
    std::vector<Node*> out;
    eachNode(window_->root(), window_->overlays(), [&](Node* n) {
        if (n->access && n->access->role == r) out.push_back(n);
    });
    return out;
}

std::vector<Node*> Harness::findByText(std::string_view t) const {
    std::vector<Node*> out;
    eachNode(window_->root(), window_->overlays(), [&](Node* n) {
        if (n->kind == Kind::Text && n->text->text == t) out.push_back(n);
    });
    return out;
}

Rect Harness::rect(Key k) const {
    Node* n = find(k);
    // click(Key) relies on the empty rectangle to send nothing for an element without a box.
    return n && n->laidOut ? n->rect : Rect{};
}

bool Harness::send(const Event& e) {
    bool taken = window_->dispatch(e);
    frame();
    return taken;
}

bool Harness::keyDown(KeyCode key, Mods m, KeyCode physical, bool repeat) {
    return send(KeyDown{key, physical ? physical : key, m, repeat, now()});
}

bool Harness::keyUp(KeyCode key, Mods m, KeyCode physical) {
    return send(KeyUp{key, physical ? physical : key, m, now()});
}

bool Harness::key(KeyCode key, Mods m, KeyCode physical) {
    bool taken = keyDown(key, m, physical);
    keyUp(key, m, physical);
    return taken;
}

bool Harness::type(std::string_view text) {
    return send(TextInput{std::string(text), now()});
}

bool Harness::typeKey(KeyCode key, std::string_view text, Mods m) {
    bool taken = keyDown(key, m);
    // Must follow its press: the window swallows text flagged as the key's own when that press was
    // taken.
    send(TextInput{std::string(text), now(), true});
    keyUp(key, m);
    return taken;
}

bool Harness::compose(std::string_view text, std::int64_t selStart, std::int64_t selEnd) {
    return send(Composition{std::string(text), selStart, selEnd, now()});
}

bool Harness::editAction(std::string_view name) {
    return send(EditAction{std::string(name), now()});
}

bool Harness::press(Point at, Button b, int clicks, Mods m) {
    return send(PointerDown{at, b, clicks, m, now()});
}

bool Harness::release(Point at, Button b, int clicks, Mods m) {
    return send(PointerUp{at, b, clicks, m, now()});
}

bool Harness::move(Point to, Mods m) {
    return send(PointerMove{to, m, now()});
}

bool Harness::click(Point at, Button b, int clicks, Mods m) {
    bool down = press(at, b, clicks, m);
    bool up = release(at, b, clicks, m);
    // Either half counts: a secondary press may open a context menu while its release goes unused.
    return down || up;
}

bool Harness::click(Key k, Button b, int clicks, Mods m) {
    Rect r = rect(k);
    if (r.empty()) return false;
    return click(centerOf(r), b, clicks, m);
}

bool Harness::drag(Point from, Point to, int steps, Button b) {
    bool taken = press(from, b);
    // Zero or negative steps still make one move, without which no drag would start. Four steps
    // from x = 0 to 100 visit 25, 50, 75 and 100.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        float t = float(i) / float(steps);
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    release(to, b);
    return taken;
}

bool Harness::wheel(Point at, Point delta, Mods m) {
    return send(
        Wheel{at, delta, {delta.x / kWheelPixelsPerTick, delta.y / kWheelPixelsPerTick}, m, now()});
}

bool Harness::drop(Point at, std::vector<std::string> paths) {
    return send(FileDrop{at, std::move(paths), now()});
}

bool Harness::leave() {
    return send(PointerLeave{now()});
}

bool Harness::focusWindow(bool focused) {
    // Losing focus cancels a press in progress, so its later release does not click.
    return send(WindowFocus{focused, now()});
}

}  // namespace tolva::platform::ui
