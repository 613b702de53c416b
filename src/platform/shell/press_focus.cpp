#include "platform/shell/press_focus.h"

#include <utility>

namespace tolva::platform::shell {

bool PressFocus::pressed(SDL_Window* pressed) {
    if (pressed == nullptr || SDL_GetKeyboardFocus() == pressed) return false;
    awaitingFocus_ = true;
    return true;
}

void PressFocus::focusGained() {
    if (!std::exchange(awaitingFocus_, false)) return;
    // Released meanwhile: nothing left to capture for.
    if (SDL_GetMouseState(nullptr, nullptr) == 0) return;
    // Taken for the window with the keyboard focus, which is the one pressed.
    captured_ = SDL_CaptureMouse(SDL_TRUE) == 0;
}

void PressFocus::released() {
    if (SDL_GetMouseState(nullptr, nullptr) != 0) return;  // another button is still held
    awaitingFocus_ = false;
    if (std::exchange(captured_, false)) SDL_CaptureMouse(SDL_FALSE);
}

}  // namespace tolva::platform::shell
