#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/text/style.h"
#include "platform/ui/color.h"

namespace tolva::platform::ui {
class Context;
class El;
}  // namespace tolva::platform::ui

namespace tolva::platform::ui::widgets {
class Menu;
}  // namespace tolva::platform::ui::widgets

namespace tolva::editor {

// The records a host hands the editor to decorate its text, and the option
// values it chooses between.

// What the number gutter shows.
enum class LineNumbers : uint8_t {
    absolute = 0,
    // Distances from the caret line, which shows its own number.
    relative = 1,
    none = 2,
};

// Where spaces and tabs get marks.
enum class Whitespace : uint8_t {
    inSelection = 0,
    never = 1,
    all = 2,
    trailing = 3,
    // All but single spaces between non-blank characters.
    boundary = 4,
};

enum class CursorShape : uint8_t {
    bar = 0,
    // Translucent while focused, outlined otherwise.
    block = 1,
    underline = 2,
    none = 3,
};

// A coloured mark in the gutter of one line.
struct GutterMark {
    int64_t Line = 0;
    platform::ui::Color Color;

    bool operator==(const GutterMark&) const = default;
};

// A background for the lines First..Last.
struct LineBackground {
    int64_t First = 0;
    int64_t Last = 0;
    platform::ui::Color Color;

    bool operator==(const LineBackground&) const = default;
};

// A background for the bytes [Start, End).
struct TextBackground {
    int64_t Start = 0;
    int64_t End = 0;
    platform::ui::Color Color;

    bool operator==(const TextBackground&) const = default;
};

// A text shown at an offset without being part of the document; a trailing
// one stands at the end of the offset's line.
struct Inlay {
    int64_t Offset = 0;
    std::string Text;
    bool Trailing = false;
    std::string Ellipsis;

    bool operator==(const Inlay&) const = default;
};

// One line set in another font or line height.
struct LineStyle {
    int64_t Line = 0;
    platform::text::TextStyle Font;
    float LineHeight = 0;

    bool operator==(const LineStyle&) const = default;
};

// The models the view hands the host's overlay builders; the view defines them.
class FindBar;
class GoToLineBar;
class CompletionMenu;
class HoverCard;

template <class Model>
using OverlayBuilder = std::function<void(platform::ui::Context&, platform::ui::El, Model&)>;

// Adds the host's entries after the built-in context-menu entries.
using ContextMenuBuilder = std::function<void(platform::ui::widgets::Menu&)>;

}  // namespace tolva::editor
