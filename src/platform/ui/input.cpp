// Input routing against the last frame's tree and boxes.
//
// Keys, text, compositions and edit actions go to the focused element and
// then up its parents until one consumes them: at each element its own
// shortcuts are tried first, then its input handler. They never leave an
// overlay for the element it was built in. Frame shortcuts are tried before
// all of that, in registration order; an unconsumed Escape then closes the
// overlay that holds the focus, else the topmost one that asked to close on
// it. With nothing focused only frame shortcuts see keys. A key press that
// something consumed takes the text the platform sent for it (`ofKey`) along,
// so a shortcut on a printable key does not also type. An unconsumed Tab or
// Shift+Tab moves the focus to the next or previous tab stop in tree order
// (the main tree, then the overlays in order).
//
// While a modal overlay is shown, only it and the overlays above it take
// part: frame shortcuts but `ahead` and global ones, observers, focus
// requests and tab stops outside are held back, and the pointer hits nothing
// below it.
//
// Pointer events go to the deepest element under the pointer that has pointer
// behaviour (an input handler, a click, a drag source) and never to an
// ancestor's handler, whatever the handler answers: an overlay or a shielding
// box stops them. Pass-through elements are skipped, their children are not.
// After a press the pressing element receives the moves and the release.
// A press in a selectable element selects its text (see window_selection.cpp).
// The wheel goes to the same target first, then to the innermost scroll view
// under the pointer that can still scroll that way.

#include <algorithm>
#include <cmath>

#include "platform/ui/window.h"

namespace tolva::platform::ui {
namespace {

struct Hit {
    Node* node = nullptr;
    bool divider = false;
};

Rect dividerZone(const Node* n, float grab) {
    Rect d = n->split->divider;
    if (n->axis == Axis::Horizontal) return {d.x - grab, d.y, d.w + 2 * grab, d.h};
    return {d.x, d.y - grab, d.w, d.h + 2 * grab};
}

// Later siblings and absolute children lie above earlier ones; the depth is
// bounded by the tree's.
Hit hitNode(Node* n, Point p, float grab) {
    if (!n->laidOut) return {};
    bool inside = n->rect.contains(p);
    if (n->clip && !inside) return {};
    if (n->kind == Kind::Split && n->split && inside && dividerZone(n, grab).contains(p))
        return {n, true};
    Hit best;
    for (int pass = 0; pass < 2; ++pass) {
        for (Node* c = n->first; c; c = c->next) {
            if (c->kind == Kind::Overlay || c->absolute != (pass == 1)) continue;
            Hit h = hitNode(c, p, grab);
            if (h.node) best = h;
        }
    }
    if (best.node) return best;
    if (inside && !n->passThrough) return {n, false};
    return {};
}

bool pointerTarget(const Node* n) {
    const Behavior* b = n->behavior;
    return b && (b->input || b->click || b->middleClick || b->dragSource);
}

Node* targetFrom(Node* n) {
    for (; n; n = n->parent) {
        if (pointerTarget(n)) return n;
        if (n->kind == Kind::Overlay) return nullptr;
    }
    return nullptr;
}

bool hasType(std::string_view types, std::string_view type) {
    while (!types.empty()) {
        std::size_t sp = types.find(' ');
        if (types.substr(0, sp) == type) return true;
        if (sp == std::string_view::npos) break;
        types.remove_prefix(sp + 1);
    }
    return false;
}

bool canScroll(const Node* n, bool vertical, float d) {
    if (!n->entry) return false;
    bool along = vertical ? (n->scrollBoth || n->axis == Axis::Vertical)
                          : (n->scrollBoth || n->axis == Axis::Horizontal);
    if (!along) return false;
    const Entry& e = *n->entry;
    float pos = vertical ? e.scroll.y : e.scroll.x;
    float max = vertical ? e.content.h - e.viewport.h : e.content.w - e.viewport.w;
    return (d > 0 && pos < max - 0.01f) || (d < 0 && pos > 0.01f);
}

}  // namespace

Node* Window::hitTest(Point p, bool* divider) const {
    float grab = theme_.dividerGrab;
    Hit h;
    for (auto it = overlays_.rbegin(); it != overlays_.rend() && !h.node; ++it) {
        h = hitNode(*it, p, grab);
        if (*it == modal_) break;
    }
    if (!h.node && root_ && !modal_) h = hitNode(root_, p, grab);
    if (divider) *divider = h.divider;
    return h.node;
}

Node* Window::overlayOf(Node* n) const {
    for (; n; n = n->parent)
        if (n->kind == Kind::Overlay) return n;
    return nullptr;
}

void Window::observe(Node* from, const Event& e) {
    route_.clear();
    for (Node* n = from ? from : root_; n; n = n->parent)
        if (n->behavior && n->behavior->observe && inScope(n)) route_.push_back(n);
    for (auto it = route_.rbegin(); it != route_.rend(); ++it)
        (*it)->behavior->observe(e);
}

void Window::setFocus(Node* n) {
    focused_ = n ? n->id : 0;
    updateFocusChain();
}

// Tab stops under `top` in tree order, without the overlays built in it.
// Counts in `tabAt_` the stops before the focused element, once met.
void Window::collectTabStops(Node* top) {
    stack_.clear();
    stack_.push_back(top);
    while (!stack_.empty()) {
        Node* n = stack_.back();
        stack_.pop_back();
        if (!n->laidOut || n->rect.w <= 0 || n->rect.h <= 0) continue;
        if (n->id == focused_) tabAt_ = std::ptrdiff_t(tabStops_.size());
        const Behavior* b = n->behavior;
        if (b && b->focusable && b->tabStop) tabStops_.push_back(n);
        std::size_t mark = stack_.size();
        for (Node* c = n->first; c; c = c->next)
            if (c->kind != Kind::Overlay) stack_.push_back(c);
        std::reverse(stack_.begin() + std::ptrdiff_t(mark), stack_.end());
    }
}

bool Window::moveFocusByTab(bool back) {
    tabStops_.clear();
    tabAt_ = -1;
    if (!modal_) collectTabStops(root_);
    for (Node* o : overlays_)
        if (inScope(o)) collectTabStops(o);
    if (tabStops_.empty()) return false;
    std::ptrdiff_t n = std::ptrdiff_t(tabStops_.size());
    std::ptrdiff_t next;
    if (tabAt_ < 0) {
        next = back ? n - 1 : 0;
    } else {
        bool onStop = tabAt_ < n && tabStops_[std::size_t(tabAt_)]->id == focused_;
        next = back ? tabAt_ - 1 : (onStop ? tabAt_ + 1 : tabAt_);
        next = (next % n + n) % n;
    }
    setFocus(tabStops_[std::size_t(next)]);
    wantBuild_ = true;
    return true;
}

bool Window::updateHover(Point p) {
    bool divider = false;
    Node* hit = pointerIn_ ? hitTest(p, &divider) : nullptr;
    hovered_ = hit;
    dividerCursor_ = Cursor::Inherit;
    if (divider)
        dividerCursor_ = hit->axis == Axis::Horizontal ? Cursor::ResizeColumn : Cursor::ResizeRow;
    scratchIds_.clear();
    for (Node* n = hit; n; n = n->parent)
        scratchIds_.push_back(n->id);
    if (scratchIds_ == hoverChain_) return false;
    hoverChain_.swap(scratchIds_);
    tip_.clear();
    tipShown_ = false;
    for (Node* n = hit; n; n = n->parent) {
        if (!n->tooltip.empty()) {
            tip_.assign(n->tooltip);
            break;
        }
    }
    return true;
}

bool Window::dispatch(const Event& e) {
    // Handlers of the last tree may point at what the model has dropped since
    // (a closed tab): build from the model as it is now first. Not while a
    // handler dispatches, whose own closure lives in the tree.
    if (routing_ == 0 && root_ && needsBuild()) {
        now_ = clock_.now();
        refresh();
        wantFrame_ = true;  // the new tree is not painted yet
    }
    if (!root_) return false;
    struct Routing {
        int& depth;
        explicit Routing(int& d) : depth(d) { ++depth; }
        ~Routing() { --depth; }
    } routing(routing_);
    bool taken = false;
    if (auto* k = std::get_if<KeyDown>(&e)) {
        mods_ = k->mods;
        KeyCode code = k->code();
        if (code && std::find(held_.begin(), held_.end(), code) == held_.end())
            held_.push_back(code);
        if (!k->repeat) altArmed_ = code == keys::None && k->mods == mods::Alt;
        taken = routeKeyLike(e, true);
        keyTaken_ = taken;
    } else if (auto* u = std::get_if<KeyUp>(&e)) {
        mods_ = u->mods;
        std::erase(held_, u->code());
        if (altArmed_ && u->code() == keys::None && !(u->mods & mods::Alt)) altTapped_ = true;
        altArmed_ = false;
        taken = routeKeyLike(e, false);
        wantBuild_ = true;
    } else if (auto* t = std::get_if<TextInput>(&e); t && t->ofKey && keyTaken_) {
        // The key that typed it ran a shortcut or ended a chord.
        keyTaken_ = false;
        taken = true;
    } else if (std::holds_alternative<TextInput>(e) || std::holds_alternative<Composition>(e) ||
               std::holds_alternative<EditAction>(e)) {
        taken = routeKeyLike(e, false);
        wantBuild_ = true;
    } else if (auto* d = std::get_if<PointerDown>(&e)) {
        altArmed_ = false;
        taken = routePointerDown(*d, e);
    } else if (auto* m = std::get_if<PointerMove>(&e)) {
        taken = routePointerMove(*m, e);
    } else if (auto* up = std::get_if<PointerUp>(&e)) {
        taken = routePointerUp(*up, e);
    } else if (auto* w = std::get_if<Wheel>(&e)) {
        taken = routeWheel(*w, e);
    } else if (auto* f = std::get_if<FileDrop>(&e)) {
        taken = routeDrop(*f, e);
    } else if (std::holds_alternative<PointerLeave>(e)) {
        observe(root_, e);
        pointerIn_ = false;
        updateHover(pointerPos_);
        wantBuild_ = true;
    } else if (auto* wf = std::get_if<WindowFocus>(&e)) {
        observe(root_, e);
        windowFocused_ = wf->focused;
        if (!wf->focused) {
            press_.cancelled = true;
            held_.clear();
            mods_ = 0;
        }
        wantBuild_ = true;
    }
    return taken;
}

bool Window::routeKeyLike(const Event& e, bool withShortcuts) {
    Node* f = focusedNode();
    observe(f, e);
    const KeyDown* k = std::get_if<KeyDown>(&e);
    KeyCode code = k ? k->code() : keys::None;
    if (selection_.region && detail::isCopy(e) && copySelection()) return true;
    if (k) focusVisible_ = true;
    if (withShortcuts && k && code) {
        for (std::size_t i = 0; i < shortcuts_.size(); ++i) {
            const FrameShortcut& s = shortcuts_[i];
            if (modal_ && i >= aheadCount_ && !s.global) continue;
            if (s.mods == k->mods && s.key == code) {
                wantBuild_ = true;
                s.action();
                return true;
            }
        }
    }
    for (Node* n = f; n; n = n->parent) {
        if (Behavior* b = n->behavior) {
            if (withShortcuts && code) {
                for (ShortcutEntry* s = b->shortcuts; s; s = s->next) {
                    if (s->mods == k->mods && s->key == code) {
                        wantBuild_ = true;
                        s->action();
                        return true;
                    }
                }
            }
            if (b->input && b->input(e, n->rect)) {
                wantBuild_ = true;
                return true;
            }
        }
        if (n->kind == Kind::Overlay) break;
    }
    if (withShortcuts && code == keys::Tab && (k->mods == mods::None || k->mods == mods::Shift))
        return moveFocusByTab(k->mods == mods::Shift);
    if (k && code == keys::Escape && k->mods == mods::None) {
        Node* o = overlayOf(f);
        if (!o || !o->behavior || !o->behavior->escape) {
            o = nullptr;
            for (auto it = overlays_.rbegin(); it != overlays_.rend() && !o; ++it)
                if ((*it)->behavior && (*it)->behavior->escape) o = *it;
        }
        if (o) {
            wantBuild_ = true;
            o->behavior->escape();
            return true;
        }
    }
    return false;
}

bool Window::routePointerDown(const PointerDown& d, const Event& e) {
    pointerPos_ = d.pos;
    pointerIn_ = true;
    mods_ = d.mods;
    wantBuild_ = true;
    updateHover(d.pos);
    focusVisible_ = false;
    tip_.clear();  // a press hides the tooltip until the pointer moves on
    bool divider = false;
    Node* hit = hitTest(d.pos, &divider);
    observe(hit, e);

    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
        Node* o = *it;
        if (o->behavior && o->behavior->pressOutside && !o->rect.contains(d.pos))
            o->behavior->pressOutside(d.pos);
    }

    press_ = Press{};
    if (divider) {
        const Rect& dv = hit->split->divider;
        press_.id = hit->id;
        press_.node = hit;
        press_.button = d.button;
        press_.at = press_.pos = d.pos;
        press_.divider = true;
        press_.grab = hit->axis == Axis::Horizontal ? d.pos.x - dv.x : d.pos.y - dv.y;
        return true;
    }

    // Focus moves to the nearest focusable element, unless a keep-focus
    // element comes first; a press on nothing focusable clears it.
    Node* focusTarget = nullptr;
    bool keep = false;
    for (Node* n = hit; n; n = n->parent) {
        if (Behavior* b = n->behavior) {
            if (b->keepFocus) {
                keep = true;
                break;
            }
            if (b->focusable) {
                focusTarget = n;
                break;
            }
        }
        if (n->kind == Kind::Overlay) break;
    }
    if (!keep) setFocus(focusTarget);

    // A press inside the selected element (on a button in it too) keeps the
    // selection; any other ends it.
    Node* inside = hit;
    while (inside && !inside->selectable)
        inside = inside->parent;
    if (!inside || inside->id != selection_.region) selection_ = TextSelection{};
    Node* region = selectableAt(hit);
    if (region && d.button == buttons::Primary &&
        (paintedTextTakes(hit, e) || startSelection(region, d)))
        return true;

    Node* t = targetFrom(hit);
    bool taken = t != nullptr;
    if (t) {
        press_.id = t->id;
        press_.node = t;
        press_.button = d.button;
        press_.clicks = d.clicks;
        press_.at = press_.pos = d.pos;
        // A click handler takes the primary button only: a secondary press
        // under it still opens the context menu of what lies inside.
        const Behavior& b = *t->behavior;
        if (b.input)
            taken = b.input(e, t->rect);
        else
            taken = d.button == buttons::Primary ? bool(b.click) || b.dragSource
                                                 : d.button == buttons::Middle && b.middleClick;
    }
    if (!taken && d.button == buttons::Secondary) {
        for (Node* n = hit; n; n = n->parent) {
            if (n->behavior && n->behavior->contextMenu) {
                n->behavior->contextMenu(d.pos);
                taken = true;
                break;
            }
            if (n->kind == Kind::Overlay) break;
        }
    }
    return taken;
}

void Window::dragDivider(Point p) {
    Node* s = press_.node;
    if (!s || !s->split || !s->entry) return;
    const SplitInfo& si = *s->split;
    float along = s->axis == Axis::Horizontal ? p.x : p.y;
    float first = along - press_.grab - si.start;
    if (si.minA + si.minB <= si.avail) first = std::clamp(first, si.minA, si.avail - si.minB);
    float value = si.pixels ? first : (si.avail > 0 ? first / si.avail * 100 : 50);
    s->entry->pendingSplit = value;
    wantBuild_ = true;
}

void Window::trackDragOver(Point p, bool ending) {
    Node* target = nullptr;
    if (!ending) {
        for (Node* n = hitTest(p); n && !target; n = n->parent) {
            Behavior* b = n->behavior;
            if (b && b->drop && hasType(b->dropTypes, dragType_)) target = n;
            if (n->kind == Kind::Overlay) break;
        }
    }
    Payload payload{dragType_, dragValue_};
    auto tell = [&](Node* n, DragPhase phase) {
        if (n && n->behavior && n->behavior->dragOver) n->behavior->dragOver({phase, payload, p});
    };
    std::uint64_t id = target ? target->id : 0;
    if (id != dragOver_) {
        Entry* was = entryFor(dragOver_);
        tell(was ? was->node : nullptr, DragPhase::Leave);
        tell(target, DragPhase::Enter);
        dragOver_ = id;
        wantBuild_ = true;
    }
    tell(target, DragPhase::Over);
}

bool Window::routePointerMove(const PointerMove& m, const Event& e) {
    pointerPos_ = m.pos;
    pointerIn_ = true;
    mods_ = m.mods;
    if (updateHover(m.pos)) {
        restAt_ = m.time;
        wantBuild_ = true;
    }
    observe(press_.node ? press_.node : hovered_, e);
    if (press_.divider) {
        dragDivider(m.pos);
        return true;
    }
    if (press_.selecting) {
        press_.pos = m.pos;
        extendSelection(m.pos);
        return true;
    }
    if (press_.id) {
        Node* t = press_.node;
        Point d = m.pos - press_.at;
        if (!press_.dragging && std::hypot(d.x, d.y) >= theme_.dragThreshold) {
            press_.dragging = true;
            if (t && t->behavior && t->behavior->dragSource) {
                dragType_.assign(t->behavior->dragPayload.type);
                dragValue_ = t->behavior->dragPayload.value;
            } else {
                dragType_.clear();
            }
        }
        press_.pos = m.pos;
        wantBuild_ = true;
        if (t && t->behavior && t->behavior->input) t->behavior->input(e, t->rect);
        if (press_.dragging && !dragType_.empty() && t && t->behavior && t->behavior->dragSource)
            trackDragOver(m.pos, press_.cancelled);
        return true;
    }
    Node* t = targetFrom(hovered_);
    if (t && t->behavior->input && t->behavior->input(e, t->rect)) {
        wantBuild_ = true;
        return true;
    }
    return false;
}

bool Window::routePointerUp(const PointerUp& u, const Event& e) {
    pointerPos_ = u.pos;
    mods_ = u.mods;
    wantBuild_ = true;
    Node* hit = hitTest(u.pos);
    observe(press_.node ? press_.node : hit, e);
    if (press_.divider) {
        dragDivider(u.pos);
        press_ = Press{};
        updateHover(u.pos);
        return true;
    }
    if (press_.selecting) {
        extendSelection(u.pos);
        press_ = Press{};
        updateHover(u.pos);
        return true;
    }
    if (!press_.id) {
        Node* t = targetFrom(hit);
        return t && t->behavior->input && t->behavior->input(e, t->rect);
    }
    Node* t = press_.node;
    Press p = press_;
    press_ = Press{};
    bool taken = false;
    if (t && t->behavior) {
        Behavior& b = *t->behavior;
        if (b.input) taken = b.input(e, t->rect);
        bool inside = false;
        for (Node* n = hit; n && !inside; n = n->parent)
            inside = n == t;
        bool dragged = p.dragging && b.dragSource;
        if (inside && !p.cancelled && !dragged && u.button == p.button) {
            if (u.button == buttons::Primary && b.click) {
                b.click(p.clicks);
                taken = true;
            } else if (u.button == buttons::Middle && b.middleClick) {
                b.middleClick();
                taken = true;
            }
        }
        if (b.dragSource && p.dragging && !p.cancelled) {
            for (Node* n = hit; n; n = n->parent) {
                Behavior* tb = n->behavior;
                if (tb && tb->drop && hasType(tb->dropTypes, b.dragPayload.type)) {
                    tb->drop(b.dragPayload, u.pos);
                    taken = true;
                    break;
                }
            }
        }
        if (dragOver_) trackDragOver(u.pos, true);
        if (t->entry) t->entry->releasedAfter = frameNo_;
    }
    updateHover(u.pos);
    return taken;
}

bool Window::routeWheel(const Wheel& w, const Event& e) {
    pointerPos_ = w.pos;
    pointerIn_ = true;
    mods_ = w.mods;
    Node* hit = hitTest(w.pos);
    observe(hit, e);
    Node* t = targetFrom(hit);
    if (t && t->behavior->input && t->behavior->input(e, t->rect)) {
        wantBuild_ = true;
        return true;
    }
    bool moved = false;
    for (int axis = 0; axis < 2; ++axis) {
        bool vertical = axis == 0;
        float d = vertical ? w.delta.y : w.delta.x;
        if (d == 0) continue;
        for (Node* n = hit; n; n = n->parent) {
            if (n->kind == Kind::Scroll && canScroll(n, vertical, d)) {
                Entry& en = *n->entry;
                if (vertical)
                    en.scroll.y = std::clamp(en.scroll.y + d, 0.f, en.content.h - en.viewport.h);
                else
                    en.scroll.x = std::clamp(en.scroll.x + d, 0.f, en.content.w - en.viewport.w);
                moved = true;
                break;
            }
            if (n->kind == Kind::Overlay) break;
        }
    }
    if (moved) wantBuild_ = true;
    return moved;
}

bool Window::routeDrop(const FileDrop& f, const Event& e) {
    pointerPos_ = f.pos;
    Node* hit = hitTest(f.pos);
    observe(hit, e);
    for (Node* n = hit; n; n = n->parent) {
        if (n->behavior && n->behavior->dropFiles) {
            wantBuild_ = true;
            n->behavior->dropFiles(f.paths, f.pos);
            return true;
        }
        if (n->kind == Kind::Overlay) break;
    }
    return false;
}

}  // namespace tolva::platform::ui
