#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/syntax/theme.h"
#include "editor/view/overlays/hover.h"
#include "platform/text/style.h"
#include "platform/ui/element.h"

// The hover card above a text position: its part model, the built-in
// builder and the overlay it lives in.
namespace tolva::editor {

class Editor;

// What the hover card shows, made for each build of it.
class HoverCard {
public:
    HoverCard(platform::ui::Context& context, Editor& editor) : c(context), ed(editor) {}

    platform::ui::Context& c;
    Editor& ed;

    // The diagnostics over the hovered offset, in the order of their starts.
    const std::vector<Diagnostic>& Diagnostics() const;
    const std::string& Text() const;
    // Runs the host's builder for the card, when it gave one, adding its
    // elements to `into`.
    void Content(platform::ui::El into);
    // The hovered byte range; the card is anchored at its start.
    std::pair<int64_t, int64_t> Range() const;
    const platform::text::TextStyle& Font() const;
    const editor::Theme& Theme() const;
};

// The built-in card: a row per diagnostic with its severity's colour, the
// hover text, the host's content last; its text can be selected. A body
// taller than half the window scrolls.
void DefaultHover(platform::ui::Context& c, platform::ui::El el, HoverCard& card);

// The card overlay above `anchor` (the box at the hovered range's start),
// filled by the host's builder or the built-in one; Escape closes it. Builds
// nothing without a host builder, a text or a diagnostic.
void buildHover(Editor& e, platform::ui::Context& c, platform::ui::El anchor);

}  // namespace tolva::editor
