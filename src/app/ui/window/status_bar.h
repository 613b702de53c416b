#pragma once

#include <string_view>

#include "app/model/theme/scheme.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/status_text.h"
#include "platform/ui/widgets/menu.h"

// The status bar, the last row of a window's main column: the panel toggles,
// the caret position or image size, the selection summary, a pending chord,
// a running remote git command, a comparison's counts and the notice; after
// a gap, the shown document's buttons. UI thread.
namespace tolva::app::window {

// The warning icon of error notices, an outline on a 16-unit view box.
extern const std::string_view kWarningIcon;

// A status-bar button showing `text` that opens the menu `build` fills; the
// caller may add layout modifiers to the element it returns.
ui::El statusMenu(ui::Context& c, const theme::Chrome& chrome, ui::Key key, std::string_view text,
                  std::string_view label, ui::widgets::MenuBuilder build);

// The syntax button of a text document: its language's name, and a menu of
// plain text and every built-in language that sets another.
ui::El syntaxButton(ui::Context& c, const theme::Chrome& chrome, Doc& d);

// The position text of the bar's document: none; an image's "w × h"; the
// caret's line and column; or the count of selection regions.
std::string statusPosition(Doc* d, const BarsSlots& env, PositionCache& cache, const Messages& m);

// The whole bar of the view's window, counting through the window's caches.
ui::El statusBar(ui::Context& c, WindowView& view, const BarsSlots& env, StatusCaches& caches);

}  // namespace tolva::app::window
