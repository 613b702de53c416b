/*
 * Turns a path into a glyph icon and draws row icons of either kind, glyph or SVG. fileIcon finds
 * the path's rule, takes the glyph and colour it names and has the glyph's font registered if the
 * caller passes an IconFonts. RowIcon::view later builds the element, preferring the two-colour
 * drawing, then the one-colour drawing, then the glyph.
 */
#include "app/ui/fileicons/row_icon.h"

#include <algorithm>

#include "app/ui/fileicons/drawings.h"
#include "app/ui/fileicons/glyphs.h"
#include "app/ui/fileicons/index.h"
#include "app/ui/fileicons/rules.h"
#include "app/ui/window/images.h"
#include "platform/gfx/color.h"

namespace tolva::app::fileicons {

namespace detail {
std::string_view fontAwesomeFont();
std::string_view materialDesignIconsFont();
}  // namespace detail

namespace {

namespace gfx = platform::gfx;

gfx::Color toGfx(ui::Color c) {
    return {c.r, c.g, c.b, c.a};
}

// An empty or unknown name gives the default colour, which is also what a path without a rule ends
// up with.
ui::Color colorNamed(std::string_view name, bool dark) {
    const auto& colors = iconColors();
    const auto it = colors.find(name);
    if (it == colors.end()) return {};
    const auto c = gfx::parseHex(dark ? it->second.dark : it->second.light);
    return c ? ui::Color{c->r, c->g, c->b, 255} : ui::Color{};
}

// The families, kept for the life of the program: elements hold views.
std::string_view familyOf(std::string_view font) {
    // These literals must equal what iconFontFamily builds for the same font, since that is the
    // name the font is registered under.
    if (font == "fontawesome") return "fileicons-fontawesome";
    if (font == "mdi") return "fileicons-mdi";
    return {};
}

}  // namespace

std::string iconFontFamily(std::string_view font) {
    return "fileicons-" + std::string(font);
}

IconFonts::IconFonts(Register registerFont, Read read)
    : register_(std::move(registerFont)), read_(std::move(read)) {}

std::optional<std::string_view> IconFonts::embeddedIconFont(std::string_view font) {
    if (font == "fontawesome") return detail::fontAwesomeFont();
    if (font == "mdi") return detail::materialDesignIconsFont();
    return std::nullopt;
}

void IconFonts::ensure(std::string_view font) {
    if (font.empty()) return;
    std::lock_guard lock(mu_);
    // The name is noted before the read, so a font that cannot be read is not tried again. Reading
    // and registering stay under the lock, so a second caller for the same font waits until both
    // are done.
    if (!registered_.insert(std::string(font)).second) return;
    const auto bytes = read_(font);
    if (!bytes) return;
    // A font the text system refuses draws nothing; the names stay legible.
    (void)register_(iconFontFamily(font),
                    {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

RowIcon fileIcon(std::string_view path, bool dark, IconFonts* fonts, IconMatches* matches) {
    std::string_view icon = kDefaultIcon;
    std::string_view colorName;
    if (!path.empty()) {
        std::string slashed(path);
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        const int r = matches ? matches->match(slashed) : matchFileIcon(slashed);
        if (r >= 0) {
            const FileIconRule& rule = iconRules()[std::size_t(r)];
            icon = rule.icon;
            colorName = dark ? rule.dark : rule.light;
        }
    }
    const auto& glyphs = iconGlyphs();
    auto it = glyphs.find(icon);
    if (it == glyphs.end()) it = glyphs.find(kDefaultIcon);
    const FileIconGlyph& g = it->second;
    if (fonts) fonts->ensure(g.font);
    RowIcon out;
    out.font = familyOf(g.font);
    out.glyph = g.ch;
    // 0.0625 is 1/16: a glyph size of 14 gives a scale of 0.875.
    out.scale = float(g.size * 0.0625);
    out.color = colorNamed(colorName, dark);
    return out;
}

RowIcon folderIcon(bool open, ui::Color accent) {
    RowIcon out;
    if (open) {
        out.svg = IconSvg{folderOpenSvg(), std::nullopt};
        out.color = accent;
    } else {
        out.svg = IconSvg{folderSvg(), std::nullopt};
    }
    return out;
}

ui::El RowIcon::view(window::IconCache& icons, float displayScale, float size,
                     ui::Color tint) const {
    // Alpha is left out, so a faded version of the icon's own colour still gets both tones.
    const bool sameHue = tint.r == color.r && tint.g == color.g && tint.b == color.b;
    if (duo && color.a != 0 && sameHue) {
        gfx::SvgColors colors{toGfx(color), {}};
        if (duo->background) colors.classFills.push_back({"bg", toGfx(*duo->background)});
        ui::El el = icons.element(duo->text, size, displayScale, colors).shrink(0);
        // The fade is put on the whole element so both layers dim together: a tint alpha of 51
        // against 255 gives 0.2.
        if (tint.a < color.a) el.opacity(float(tint.a) / float(color.a));
        return el;
    }
    if (svg) return icons.element(svg->text, size, displayScale, tint).shrink(0);
    ui::El box =
        ui::row().size(size, size).shrink(0).justify(ui::Justify::Center).align(ui::Align::Center);
    // The empty box still takes up its size, so the row's layout does not shift.
    if (glyph.empty()) return box;
    // A glyph wider than the box overflows it, centred, rather than being cut:
    // in a row its width is its own, not the box's.
    return box.child(ui::text(glyph).font({font, size * scale}).color(tint).maxLines(1).shrink(0));
}

}  // namespace tolva::app::fileicons
