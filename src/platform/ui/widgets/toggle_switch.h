#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

// A switch bound to `on`, with a label beside it; a click, Enter or Space
// flips it.
El toggleSwitch(Context& c, Key key, bool& on, std::string_view label, bool disabled = false);

// One segment of a segmented control: an icon, a text or both.
struct Segment {
    std::string_view text = {};
    std::uint64_t icon = 0;  // an image id; 0: none
    Size iconSize = {14, 14};
    std::string_view label = {};  // accessible label; the text by default
};

struct SegmentLook {
    Color background;
    Color text;
};

// The look of a segment in each state.
struct SegmentStyles {
    SegmentLook normal;
    SegmentLook hovered;
    SegmentLook selected;
};

SegmentStyles defaultSegmentStyles(const Theme& t);

// Segments side by side, the one at `selected` marked; a click selects one.
El segmented(Context& c, Key key, std::span<const Segment> segments, std::size_t& selected,
             const SegmentStyles* styles = nullptr);

// An entry of a side list: a key, an icon and a label.
struct SideEntry {
    std::string_view key;
    std::string_view label;
    std::uint64_t icon = 0;
};

// A column of entries, the one whose key is `selected` marked; a click or
// Up and Down while focused select another.
El sideList(Context& c, Key key, std::string& selected, std::span<const SideEntry> entries);

}  // namespace tolva::platform::ui::widgets
