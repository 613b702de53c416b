/*
 * Records far caret moves in a window and walks back and forth through them. trackJumps decides
 * whether the moment counts, keepJump compares the caret with jumps.last, and jump moves entries
 * between the two lists. Each list is a stack with its newest place at the end.
 */
#include <algorithm>
#include <cstdlib>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"

namespace tolva::app {
namespace {

// Lines a caret must move within one document to count as a jump.
constexpr int64_t kJumpLines = 10;

bool far(const Spot& a, const Spot& b) {
    return a.doc != b.doc || std::abs(a.pos.Line - b.pos.Line) >= kJumpLines;
}

}  // namespace

void Jumps::forget(const Doc* d) {
    auto inDoc = [&](const Spot& s) { return s.doc.get() == d; };
    std::erase_if(back, inDoc);
    std::erase_if(forward, inDoc);
    if (last.doc.get() == d) last = {};
}

Spot App::here() const {
    auto d = current();
    if (!d) return {};
    return {d, d->state.CursorPos()};
}

void App::trackJumps() {
    if (slots().panelOpen(*this) || cycle) return;
    auto d = current();
    if (d && d->kind == DocKind::text && !d->comparison && !d->commit) {
        const auto& focusedEditor = slots().editorFocused;
        bool hasFocus = focusedEditor ? focusedEditor(*d) : d->state.Focused();
        if (!hasFocus) return;
    }
    keepJump();
}

void App::keepJump() {
    Spot h = here();
    if (jumps.last.doc && far(jumps.last, h)) {
        jumps.back.push_back(jumps.last);
        jumps.forward.clear();
    }
    // The last place moves on even after a near step, so many single-line steps do not add up to a
    // jump.
    jumps.last = h;
}

void App::jump(std::vector<Spot>& from, std::vector<Spot>& to) {
    if (slots().panelOpen(*this)) return;
    keepJump();
    Spot c = jumps.last;
    while (!from.empty()) {
        Spot s = from.back();
        from.pop_back();
        if (!far(s, c)) continue;
        if (c.doc) to.push_back(c);
        show(s.doc);
        s.doc->state.GoTo(s.pos);
        // Sampling the new place at once stops the next trackJumps from taking this move for a new
        // jump and clearing the forward list.
        jumps.last = here();
        return;
    }
}

}  // namespace tolva::app
