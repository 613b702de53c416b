#pragma once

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

struct CursorStyle {
    std::string_view name;
    Label label;
    // The shape the editor paints; none for the styles the window paints.
    editor::CursorShape shape;
};

struct FileIconSet {
    std::string_view name;
    Label label;
};

// compact, comfortable.
std::span<const LayoutStyle> layoutStyleTable();
// bar, block, underline, glow, spark, smooth.
std::span<const CursorStyle> cursorStyleTable();
// file-icons, ombry.
std::span<const FileIconSet> fileIconSetTable();

}  // namespace tolva::app
