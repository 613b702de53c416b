#pragma once

#include "editor/editor.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

// Where the widget reaches the editor's own overlay parts, each built in its
// own file: the find bar, the go-to-line bar, the completion menu and the
// hover card. Each returns what goes inside the editor's element, or an
// empty element when its part lives in an overlay of its own or shows
// nothing. A part left unset is not built.
namespace tolva::editor {

struct OverlayParts {
    platform::ui::El (*findBar)(Editor&, platform::ui::Context&) = nullptr;
    platform::ui::El (*goToLineBar)(Editor&, platform::ui::Context&) = nullptr;
    // Attached to the "code caret" anchor.
    platform::ui::El (*completions)(Editor&, platform::ui::Context&, platform::ui::El) = nullptr;
    // Attached to the "code hover anchor" anchor.
    platform::ui::El (*hover)(Editor&, platform::ui::Context&, platform::ui::El) = nullptr;
};

// The parts the widget builds.
const OverlayParts& overlayParts();

}  // namespace tolva::editor
