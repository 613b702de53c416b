#pragma once

namespace tolva::platform::shell {

// The system pointer shapes the interface uses.
enum class Cursor { arrow, text, hand, resizeHorizontal, resizeVertical };

}  // namespace tolva::platform::shell
