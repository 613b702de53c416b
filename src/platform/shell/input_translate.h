#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/ui/event.h"

namespace tolva::platform::shell {

// Turns the SDL events of one window into the toolkit's input events, stamped
// with the injected clock. Keeps the paths of a drop until it completes. The
// text of a key pressed with Ctrl, or with Alt but not AltGr, is dropped: such
// a key is a command even when no table binds it.
class InputTranslator {
public:
    explicit InputTranslator(const Clock& clock) : clock_(clock) {}

    // Appends the events `e` stands for (none for events that are not input).
    // `pointer` is the pointer's position in the window now, used for drops.
    void translate(const SDL_Event& e, ui::Point pointer, std::vector<ui::Event>& out);

private:
    const Clock& clock_;
    std::vector<std::string> dropped_;
    bool afterKeyDown_ = false;  // the last event translated was a key press
    bool keyTypes_ = true;       // the last key press may type its text
};

// Whether pointer move `e` says nothing that the event queued after it,
// `next`, does not: a later move over the same window with the same buttons
// held. The loop drops such moves, so a burst of them (a drag) reaches the
// toolkit as one and costs one rebuild.
bool supersededMove(const SDL_Event& e, const SDL_Event& next);

namespace detail {
// UTF-16 units taken by the first `codePoints` characters of `text`, clamped
// to the text: how a composition's cursor in characters becomes UTF-16 units.
std::int64_t utf16UnitsOfCodePoints(std::string_view text, std::int64_t codePoints);
}  // namespace detail

}  // namespace tolva::platform::shell
