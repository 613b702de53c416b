#pragma once

// The interface scale the desktop asks for, read when the program starts and
// again when the displays change.
namespace tolva::platform::shell {

// `GDK_SCALE`, else the X server's `Xft.dpi` over 96 (when `DISPLAY` names a
// server that answers), else 1; rounded as the glyph cache keeps sizes.
float desktopScale();

}  // namespace tolva::platform::shell
