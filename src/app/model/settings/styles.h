#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "editor/state_types.h"

// The named choices the settings offer for the window's look: layout styles,
// caret styles and file-icon sets. Constant data; the command table makes one
// row per entry, the settings dialog lists them.
namespace tolva::app {

using Label = std::string (Messages::*)() const;

struct LayoutStyle {
    std::string_view name;
    Label label;
};

// The caret effects the window paints over an editor.
enum class CaretEffect : std::uint8_t { none, glow, spark, smooth };

struct CursorStyle {
    std::string_view name;
    Label label;
    // The shape the editor paints; none for the styles the window paints.
    editor::CursorShape shape;
    CaretEffect draw = CaretEffect::none;
};

struct FileIconSet {
    std::string_view name;
    Label label;
};

// compact, comfortable.
std::span<const LayoutStyle> layoutStyleTable();
// bar, block, underline, glow, spark, smooth.
std::span<const CursorStyle> cursorStyleTable();
// The row named exactly `name`, else the first.
const CursorStyle& cursorStyle(std::string_view name);
// file-icons, ombry.
std::span<const FileIconSet> fileIconSetTable();

}  // namespace tolva::app
