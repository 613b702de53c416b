/*
 * Tests the icon tables, the lookup from path to icon and the drawing of the result, for the glyph
 * set and for the two-tone set. The data tests walk whole tables and check that each name one
 * table uses exists in the next, from rule to glyph to font character, and from file name to row
 * to drawing. The lookup tests then pin icons, colours and opacity for chosen paths. The view
 * tests render an icon through a UI harness and count the drawing operations that come out.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/ui/fileicons/choice.h"
#include "app/ui/fileicons/drawings.h"
#include "app/ui/fileicons/glyphs.h"
#include "app/ui/fileicons/index.h"
#include "app/ui/fileicons/ombry.h"
#include "app/ui/fileicons/row_icon.h"
#include "app/ui/fileicons/rules.h"
#include "app/ui/window/images.h"
#include "editor/syntax/languages.h"
#include "platform/gfx/svg.h"
#include "platform/regex/regex.h"
#include "platform/ui/harness.h"
#include "platform/unicode/casing.h"

namespace tolva::app::fileicons {
namespace {

namespace ui = platform::ui;

// Decodes UTF-8 by hand and gives the code point only when the string holds exactly one. The bytes
// EF 83 B6 have a lead byte that means length 3, which leaves 0xF; adding 0x03 and then 0x36, six
// bits at a time, gives 0xF0F6.
char32_t onlyCodePoint(std::string_view s) {
    const std::u32string u = [&] {
        std::u32string out;
        for (std::size_t i = 0; i < s.size();) {
            const unsigned char b = static_cast<unsigned char>(s[i]);
            const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
            // three, 0x07 for four.
            char32_t cp = n == 1 ? b : b & (0x7F >> n);
            for (int k = 1; k < n && i + std::size_t(k) < s.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
            out.push_back(cp);
            i += std::size_t(n);
        }
        return out;
    }();
    // Zero stands for an empty string or for several characters, and it fails the 0xE000 check in
    // the glyph test.
    return u.size() == 1 ? u[0] : 0;
}

// The index takes patterns, icon names and colour names on trust at run time, so a typing error in
// the rule table has to show up here.
TEST(FileIconData, RulesAreWellFormed) {
    const auto rules = iconRules();
    const auto& glyphs = iconGlyphs();
    const auto& colors = iconColors();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const FileIconRule& r = rules[i];
        EXPECT_TRUE(platform::regex::Regex::compile(r.pattern)) << r.pattern;
        EXPECT_TRUE(glyphs.contains(r.icon)) << r.icon;
        for (std::string_view c : {r.dark, r.light})
            EXPECT_TRUE(c.empty() || colors.contains(c)) << c;
        // A rule names both colours or neither; one with a single colour would be tinted in one
        // scheme only.
        EXPECT_EQ(r.dark.empty(), r.light.empty()) << r.pattern;
        if (i > 0) {
            // Priorities may not rise down the table. The index lets the lowest row win and does
            // not compare priorities between rows, so the row order has to carry them.
            EXPECT_LE(r.priority, rules[i - 1].priority) << r.pattern;
        }
    }
    EXPECT_EQ(colors.size(), 29u);
    EXPECT_TRUE(glyphs.contains(kDefaultIcon));
}

TEST(FileIconData, EveryGlyphIsInItsFont) {
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    std::map<std::string_view, FT_Face> faces;
    for (std::string_view font : {"fontawesome", "mdi"}) {
        const auto bytes = IconFonts::embeddedIconFont(font);
        ASSERT_TRUE(bytes);
        FT_Face face = nullptr;
        // FreeType reads from this memory without copying it, so the font bytes have to stay valid
        // until the face is closed.
        ASSERT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes->data()),
                                     FT_Long(bytes->size()), 0, &face),
                  0);
        faces[font] = face;
    }
    for (const auto& [name, g] : iconGlyphs()) {
        ASSERT_TRUE(faces.contains(g.font)) << name;
        const char32_t cp = onlyCodePoint(g.ch);
        EXPECT_GE(cp, 0xE000u) << name;
        // FreeType answers 0 when the font has no glyph for the character, which on screen would
        // be an empty box or a fallback.
        EXPECT_NE(FT_Get_Char_Index(faces[g.font], FT_ULong(cp)), 0u) << name;
        EXPECT_GE(g.size, 12);
        EXPECT_LE(g.size, 20);
    }
    // Faces are closed before the library that owns them, since closing the library frees them
    // too.
    for (auto& [font, face] : faces)
        FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(FileIconData, EveryLanguageFileGetsItsOwnIcon) {
    for (const editor::Language* l : editor::Languages()) {
        // Extensions are compared by glyph with the icon of an empty path, so a rule that matches
        // but draws the default glyph fails as well. Fixed file names below only need to match
        // some rule.
        for (const std::string& ext : l->Extensions)
            EXPECT_NE(fileIcon("/p/x" + ext, true, nullptr).glyph,
                      fileIcon("", true, nullptr).glyph)
                << l->Name << " " << ext;
        for (const std::string& name : l->Filenames)
            EXPECT_GE(matchFileIcon("/p/" + name), 0) << l->Name << " " << name;
    }
    for (std::string_view name :
         {"README.md",      "LICENSE",    "COPYING",      "CHANGELOG.md",   "Makefile",
          "CMakeLists.txt", "Dockerfile", ".gitignore",   ".gitattributes", "package.json",
          "Cargo.toml",     "Cargo.lock", "yarn.lock",    ".editorconfig",  ".env",
          "a.png",          "a.tar.gz",   "a.woff2",      "a.pdf",          "a.so",
          "a.pem",          "a.key",      "settings.ini", "pyproject.toml"})
        EXPECT_GE(matchFileIcon(std::string("/p/") + std::string(name)), 0) << name;
}

// The sizes are pinned, so adding or dropping an entry in any of these tables means changing the
// number here too.
TEST(FileIconData, TwoToneTablesAreComplete) {
    const auto& rows = ombryIconRows();
    EXPECT_EQ(rows.size(), 56u);
    EXPECT_EQ(ombryIconNames().size(), 111u);
    EXPECT_EQ(ombryIconExtensions().size(), 120u);
    EXPECT_EQ(ombryDrawings().size(), 53u);
    for (const auto& [name, icon] : ombryIconNames())
        EXPECT_TRUE(rows.contains(icon)) << name;
    for (const auto& [ext, icon] : ombryIconExtensions())
        EXPECT_TRUE(rows.contains(icon)) << ext;
    for (std::string_view n : {"file-duo", "folder-duo", "folder-open-duo"})
        EXPECT_TRUE(rows.contains(n));
    // Collects the distinct drawings the rows use. With each of them found and 53 in the set,
    // equal to the size of the drawing table, no drawing is left without a row; 56 rows on 53
    // drawings means that some rows share one.
    std::set<std::string_view> drawn;
    for (const auto& [name, row] : rows) {
        EXPECT_TRUE(ombryDrawing(row.svg)) << name;
        drawn.insert(row.svg);
    }
    EXPECT_EQ(drawn.size(), 53u);
    for (const auto& [name, svg] : ombryDrawings()) {
        const auto parsed = platform::gfx::parseSvg(svg);
        ASSERT_TRUE(parsed) << name;
        EXPECT_FALSE(parsed->shapes.empty()) << name;
        // The drawings are made for one 16-unit box; another view width would show up at a
        // different size beside its neighbours.
        EXPECT_EQ(parsed->viewWidth, 16) << name;
    }
    for (std::string_view svg : {folderSvg(), folderOpenSvg()})
        EXPECT_TRUE(platform::gfx::parseSvg(svg));
}

TEST(GlyphIcons, TellingCases) {
    const RowIcon none = fileIcon("", true, nullptr);
    EXPECT_EQ(none.font, "fileicons-fontawesome");
    EXPECT_EQ(none.glyph, "\uF0F6");
    EXPECT_FALSE(none.color.set());
    EXPECT_FALSE(fileIcon("/p/nothing-here", true, nullptr).color.set());
    // The same icon for either separator.
    const RowIcon slash = fileIcon("a/b/x.c", true, nullptr);
    const RowIcon back = fileIcon("a\\b\\x.c", true, nullptr);
    EXPECT_EQ(slash.glyph, back.glyph);
    EXPECT_EQ(slash.color, back.color);
    EXPECT_EQ(slash.color, ui::Color::rgb(0x6a9fb5));
    // A glyph's scale is its size over the 16-unit box, so size 18 gives 18 / 16 = 1.125.
    EXPECT_FLOAT_EQ(slash.scale, 18 * 0.0625f);
    // A rule whose light colour name differs takes that name's light colour.
    EXPECT_EQ(fileIcon("/p/a.test.js", true, nullptr).color, ui::Color::rgb(0xf4bf75));
    EXPECT_EQ(fileIcon("/p/a.test.js", false, nullptr).color, ui::Color::rgb(0xd88511));
    // Folders: open in the accent, closed without a colour.
    const ui::Color accent = ui::Color::rgb(0x3366ff);
    EXPECT_EQ(folderIcon(true, accent).color, accent);
    // An unset colour leaves the choice of tint to the caller, which is why the tests check set()
    // and not some default value.
    EXPECT_FALSE(folderIcon(false, accent).color.set());
    EXPECT_TRUE(folderIcon(false, accent).svg);
}

// Both callbacks are replaced by counters, so the test sees each font read and each registration
// that the lookups cause.
TEST(GlyphIcons, FontsRegisterOnceAndFailuresStay) {
    std::vector<std::string> registered;
    int reads = 0;
    IconFonts fonts(
        [&](std::string_view family, std::span<const std::uint8_t>) -> Result<void> {
            registered.emplace_back(family);
            return {};
        },
        [&](std::string_view font) -> std::optional<std::string_view> {
            ++reads;
            if (font == "missing") return std::nullopt;
            return IconFonts::embeddedIconFont(font);
        });
    // Three rounds repeat the same requests; only the first may read or register anything.
    for (int i = 0; i < 3; ++i) {
        fileIcon("/p/a.c", true, &fonts);
        fileIcon("/p/a.py", true, &fonts);
        fileIcon("/p/a.lock", true, &fonts);
        fonts.ensure("missing");
        fonts.ensure("");
    }
    EXPECT_EQ(registered, (std::vector<std::string>{"fileicons-mdi", "fileicons-fontawesome"}));
    // The reads are one for each real font and one for "missing". A failed font is not tried
    // again, and the empty name causes no read.
    EXPECT_EQ(reads, 3);
}

TEST(TwoToneIcons, Names) {
    // The table covers upper and lower case, both separators, and whole names that win over
    // extensions. A name without a usable extension, such as "ends." or a path that ends in a
    // slash, falls back to "file-duo".
    const struct {
        std::string_view path, icon;
    } cases[] = {
        {"Dockerfile", "docker"},
        {"/p/DOCKERFILE", "docker"},
        {"p\\dockerfile", "docker"},
        {"Package.json", "npm"},
        {".env.local", "file-text-duo"},
        {".env", "file-text-duo"},
        {"a.test.ts", "lang-typescript-duo"},
        {"noext", "file-duo"},
        {"ends.", "file-duo"},
        {"", "file-duo"},
        {"/p/dir/", "file-duo"},
        {"X.CPP", "lang-cpp"},
        {"\xC3\x89T\xC3\x89.PY", "lang-python"},  // full Unicode lower-casing
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchOmbryIcon(c.path), c.icon) << c.path;
}

TEST(TwoToneIcons, ColoursLayersAndOpacity) {
    const RowIcon cpp = ombryFileIcon("x.cpp", true);
    // The C++ icon is drawn with the "lang-c" drawing and differs by its colour, so rows and
    // drawings do not pair up one to one.
    EXPECT_EQ(cpp.svg->text, *ombryDrawing("lang-c"));
    EXPECT_EQ(cpp.color, ui::Color::rgb(0x69b1ff));
    // Exactly these rows carry a background colour, and that colour is what makes an icon
    // two-layered.
    for (const auto& [name, row] : ombryIconRows()) {
        const bool layered = name == "lang-python" || name == "astro" || name == "webpack";
        EXPECT_EQ(!row.bgDark.empty(), layered) << name;
    }
    const RowIcon py = ombryFileIcon("a.py", false);
    ASSERT_TRUE(py.duo);
    EXPECT_EQ(py.duo->background, ui::Color::rgb(0xd5a910));
    EXPECT_FALSE(ombryFileIcon("a.go", true).duo);
    // These icons are drawn at three quarters opacity: 0.75 * 255 is 191.25, stored as 191.
    for (std::string_view path : {"package.json", "a.rb", "a.svg", "vite.config.ts"})
        EXPECT_EQ(ombryFileIcon(path, true).color.a, 191) << path;
    EXPECT_EQ(ombryFileIcon("a.go", true).color.a, 255);
    EXPECT_FALSE(ombryFileIcon("a.json", true).color.set());
    EXPECT_EQ(ombryFolderIcon(true, ui::Color::rgb(0x123456)).color, ui::Color::rgb(0x123456));
    EXPECT_FALSE(ombryFolderIcon(false, ui::Color::rgb(0x123456)).color.set());
    // With and without a background: one drawing, the layer's fill on one.
    const OmbrySvg plain = ombrySvg("webpack", "");
    const OmbrySvg layered = ombrySvg("webpack", "#68cdf2");
    EXPECT_EQ(plain.text, layered.text);
    EXPECT_FALSE(plain.background);
    EXPECT_EQ(layered.background, ui::Color::rgb(0x68cdf2));
    // An unknown drawing name falls back to the plain file drawing and does not come back empty.
    EXPECT_EQ(ombrySvg("no-such-drawing", "").text, ombrySvg("file-duo", "").text);
    // The choice follows the set's name.
    const IconChoice ombry{"ombry", true, ui::Color::rgb(0x123456), nullptr};
    const IconChoice glyphs{"file-icons", true, ui::Color::rgb(0x123456), nullptr};
    EXPECT_TRUE(fileIcon("a.go", ombry, nullptr).svg);
    EXPECT_FALSE(fileIcon("a.go", glyphs, nullptr).glyph.empty());
}

// What one icon's view draws: images and glyph runs.
struct Drawn {
    int images = 0;
    int texts = 0;
    float opacity = 1;
    bool cut = false;  // a glyph run ends in "…"
};

// Renders the icon at 16 pixels for one frame and sums up the display list. Opacity stays 1 when
// no layer is pushed, and the last layer wins when there are several.
Drawn drawnBy(const RowIcon& icon, ui::Color tint) {
    window::ImageStore store;
    window::IconCache cache(store);
    ui::Harness h([&](ui::Context& c) {
        (void)c;
        return ui::row().child(icon.view(cache, 1, 16, tint));
    });
    h.frame();
    Drawn d;
    for (const auto& op : h.displayList().ops()) {
        if (std::holds_alternative<ui::DrawImage>(op)) ++d.images;
        if (const auto* layer = std::get_if<ui::PushLayer>(&op)) d.opacity = layer->opacity;
        if (const auto* t = std::get_if<ui::DrawText>(&op)) {
            ++d.texts;
            if (t->layout)
                for (const auto& line : t->layout->lines())
                    d.cut |= line.ellipsis;
        }
    }
    return d;
}

TEST(IconView, DrawsImagesForDrawingsAndTextForGlyphs) {
    const RowIcon py = ombryFileIcon("a.py", true);
    const Drawn own = drawnBy(py, py.color);
    EXPECT_EQ(own.images, 1);
    EXPECT_EQ(own.texts, 0);
    // A tint other than the icon's own colour, as a selected row might ask for, still has to give
    // exactly one image.
    EXPECT_EQ(drawnBy(py, ui::Color::rgb(0xff0000)).images, 1);  // the plain drawing
    // A fainter tint of the same colour fades the two-tone drawing.
    ui::Color faint = py.color;
    // Only the alpha changes, so the tint still counts as the icon's own colour. The fade arrives
    // as layer opacity, 96 / 255 or about 0.38.
    faint.a = 96;
    EXPECT_NEAR(drawnBy(py, faint).opacity, 96.0f / 255.0f, 1e-3);
    const Drawn glyph = drawnBy(fileIcon("a.c", true, nullptr), ui::Color::rgb(0xffffff));
    EXPECT_EQ(glyph.images, 0);
    EXPECT_EQ(glyph.texts, 1);
    // An icon with neither drawing nor glyph draws nothing at all.
    const Drawn empty = drawnBy(RowIcon{}, ui::Color::rgb(0xffffff));
    EXPECT_EQ(empty.images + empty.texts, 0);
}

// Font metrics can make a glyph wider than the box it is centred in, and a text run that kept to
// the box would show "…" in place of the icon.
TEST(IconView, GlyphWiderThanItsBoxIsDrawnWhole) {
    RowIcon wide;
    wide.glyph = "WWW";  // far wider than the 16-pixel box
    wide.scale = 1;
    const Drawn drawn = drawnBy(wide, ui::Color::rgb(0xffffff));
    EXPECT_EQ(drawn.texts, 1);
    EXPECT_FALSE(drawn.cut);
}

}  // namespace
}  // namespace tolva::app::fileicons
