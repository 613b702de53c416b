#pragma once

#include <string>

#include "platform/ui/event.h"

namespace tolva::platform::ui {

// The text a menu shows beside an entry for a key: the modifiers held in the
// order Ctrl, Shift, Alt, Super, then the key ("Ctrl+X", "Ctrl+Shift+L",
// "Ctrl+/", "F12"); empty for no key.
std::string acceleratorText(Mods mods, KeyCode key);

}  // namespace tolva::platform::ui
