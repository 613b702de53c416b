// Text selected with the pointer inside a selectable element. One selection
// per window: a press in a selectable element starts it (a double-click
// takes the word, dragging after it extends by words), dragging moves its
// end across the element's texts, and a press anywhere else ends it.

#include <tuple>

#include "platform/ui/window.h"
#include "platform/ui/words.h"

namespace tolva::platform::ui {

Node* Window::selectableAt(Node* hit) const {
    // A button or any other pointer target inside the element keeps its
    // presses; the element itself may have handlers of its own.
    for (Node* n = hit; n; n = n->parent) {
        if (n->selectable) return n;
        const Behavior* b = n->behavior;
        // A painted text's own handler takes only what lies on its links.
        bool links = n->painted && b && b->input && !b->click && !b->dragSource;
        if (b && !links && (b->input || b->click || b->middleClick || b->dragSource))
            return nullptr;
        if (n->kind == Kind::Overlay) return nullptr;
    }
    return nullptr;
}

bool Window::paintedTextTakes(Node* hit, const Event& e) {
    if (!hit->painted || !hit->behavior || !hit->behavior->input) return false;
    if (!hit->behavior->input(e, hit->rect)) return false;
    // Following a link leaves nothing selected.
    selection_ = TextSelection{};
    wantFrame_ = true;
    return true;
}

bool Window::startSelection(Node* region, const PointerDown& d) {
    detail::regionTexts(region, regionTexts_);
    detail::TextPos at;
    if (!detail::positionAt(regionTexts_, d.pos, at)) return false;
    selection_ = TextSelection{};
    selection_.region = region->id;
    if (d.clicks == 2) {
        detail::wordAt(regionTexts_, at, selection_.wordFrom, selection_.wordTo);
        selection_.anchor = selection_.wordFrom;
        selection_.focus = selection_.wordTo;
    } else {
        selection_.anchor = selection_.focus = at;
    }
    press_ = Press{};
    press_.id = region->id;
    press_.node = region;
    press_.button = d.button;
    press_.clicks = d.clicks;
    press_.at = press_.pos = d.pos;
    press_.selecting = true;
    wantFrame_ = true;
    return true;
}

void Window::extendSelection(Point p) {
    Node* region = press_.node;
    if (!region || region->id != selection_.region) return;
    detail::regionTexts(region, regionTexts_);
    detail::TextPos at;
    if (!detail::positionAt(regionTexts_, p, at)) return;
    if (press_.clicks == 2) {
        detail::TextPos from, to;
        detail::wordAt(regionTexts_, at, from, to);
        std::tie(selection_.anchor, selection_.focus) =
            wordSelection(selection_.wordFrom, selection_.wordTo, from, to);
    } else {
        selection_.focus = at;
    }
    wantFrame_ = true;
}

void Window::coverSelection() {
    selected_.clear();
    Entry* e = entryFor(selection_.region);
    if (!e) return;
    detail::regionTexts(e->node, regionTexts_);
    detail::coveredParts(regionTexts_, selection_.anchor, selection_.focus, selected_);
}

std::string Window::selectedText() {
    coverSelection();
    return detail::coveredText(selected_);
}

bool Window::copySelection() {
    std::string s = selectedText();
    if (s.empty()) return false;
    clipboard().setText(s);
    return true;
}

}  // namespace tolva::platform::ui
