#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/ui/color.h"
#include "platform/ui/element.h"

namespace tolva::app::window {
class IconCache;
}

// The icon of a file or folder row and its drawing.
namespace tolva::app::fileicons {

namespace ui = platform::ui;

// An SVG icon's text, and the fill of its "bg" layer when that is recoloured.
struct IconSvg {
    std::string_view text;
    std::optional<ui::Color> background;
};

// Either an SVG (`svg`, and `duo` drawn in its own colours) or a glyph of an
// icon font; the empty icon draws an empty box.
struct RowIcon {
    std::optional<IconSvg> svg;
    std::optional<IconSvg> duo;
    std::string_view font;   // the family, "fileicons-" + the font's name
    std::string_view glyph;  // one character of that font
    float scale = 0;         // the glyph's font size per unit of drawing size
    ui::Color color;         // the icon's own colour; unset: the caller's tint

    // The icon `size` square, in `tint` (the two-tone drawing only while the
    // tint has the icon's own colour).
    ui::El view(window::IconCache& icons, float displayScale, float size, ui::Color tint) const;
};

// Registers each icon font with the text system on its first use, once,
// from any thread; a font that cannot be read stays marked and is not
// tried again.
class IconFonts {
public:
    using Register =
        std::function<Result<void>(std::string_view family, std::span<const std::uint8_t> data)>;
    using Read = std::function<std::optional<std::string_view>(std::string_view font)>;

    explicit IconFonts(Register registerFont, Read read = embeddedIconFont);
    void ensure(std::string_view font);

    // The embedded file of "fontawesome" or "mdi"; none for another name.
    static std::optional<std::string_view> embeddedIconFont(std::string_view font);

private:
    Register register_;
    Read read_;
    std::mutex mu_;
    std::set<std::string, std::less<>> registered_;
};

class IconMatches;

// The glyph set's icon of a path ("\" read as "/"); fonts registered
// through `fonts` and the path's row remembered in `matches` when given.
RowIcon fileIcon(std::string_view path, bool dark, IconFonts* fonts,
                 IconMatches* matches = nullptr);
// The glyph set's folder: open in `accent`, closed without a colour.
RowIcon folderIcon(bool open, ui::Color accent);

// The family an icon font is registered under.
std::string iconFontFamily(std::string_view font);

}  // namespace tolva::app::fileicons
