#pragma once

#include <string_view>

// The shortcuts page's own icon; it also uses the settings dialog's keyboard,
// plus and close icons and the status bar's warning.
namespace tolva::app {

// A circular arrow: Restore Default.
std::string_view restoreIcon();

}  // namespace tolva::app
