#pragma once

#include <SDL.h>

#include "platform/ui/event.h"

namespace tolva::platform::shell {

// The toolkit's key code of a key as the current layout names it (SDL key
// code); 0 for a key the layout gives a character we have no code for.
ui::KeyCode keyFromKeycode(SDL_Keycode key);

// The key code of a key by its position, as a US layout names it.
ui::KeyCode keyFromScancode(SDL_Scancode scan);

// Modifier bits from SDL's modifier state (either side of each modifier).
ui::Mods modsFromSdl(Uint16 mod);

}  // namespace tolva::platform::shell
