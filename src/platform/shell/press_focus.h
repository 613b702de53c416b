#pragma once

#include <SDL.h>

// SDL captures the pointer for the window with the keyboard focus while a
// button is held, not for the window pressed. A desktop's window manager
// focuses the window clicked before its press arrives; where nothing does
// (an X server without one), a press in another window would lose its drag
// to the focused one. So the press focuses its window, and once the focus
// has come the capture is taken there, until the last button is released.
namespace tolva::platform::shell {

class PressFocus {
public:
    // A button went down in `pressed`: true when that window is to be given
    // the keyboard focus.
    bool pressed(SDL_Window* pressed);
    // A window gained the keyboard focus.
    void focusGained();
    // A button came up.
    void released();

private:
    bool awaitingFocus_ = false;
    bool captured_ = false;
};

}  // namespace tolva::platform::shell
