/*
 * Builds one panel of icons for a dark scheme and one for a light scheme, lays them side by side
 * in a window, draws that with the GL renderer and saves the framebuffer as a PNG. `panel` makes
 * the element tree, while the test owns the text system, atlas, image store, icon cache and fonts
 * that both panels share. Building a panel also registers icon fonts through `fonts`, so the
 * window is built twice before its display list is drawn. The checks cover the setup, the opening
 * of the output file and the number of cached icons, not how the icons look.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/ui/fileicons/ombry.h"
#include "app/ui/fileicons/row_icon.h"
#include "app/ui/window/images.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"
#include "platform/ui/window.h"

// Every two-tone icon, the glyph set for a sample of names and the folders
// of both sets, under a dark and a light scheme, in one picture in the build
// folder for the developer to judge.
namespace tolva::app::fileicons {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;

// The two panels fill the picture exactly, 2 × 450 = 900, so `kPanel` has to change together with
// `kWidth`.
constexpr int kWidth = 900, kHeight = 640, kPanel = 450;

// Forty names, which `panel` splits into columns by count; the last has an extension made up to be
// unknown.
constexpr std::string_view kSamples[] = {
    "main.c",     "view.h",     "app.cpp",      "lib.hpp",      "Main.java", "app.py",
    "lib.rs",     "main.go",    "index.js",     "view.tsx",     "types.ts",  "page.html",
    "site.css",   "README.md",  "LICENSE",      "CHANGELOG.md", "Makefile",  "CMakeLists.txt",
    "Dockerfile", ".gitignore", "package.json", "Cargo.toml",   "yarn.lock", ".editorconfig",
    ".env",       "logo.png",   "fonts.tar.gz", "font.woff2",   "guide.pdf", "libx.so",
    "server.pem", "id_rsa",     "settings.ini", "config.yaml",  "data.json", "notes.txt",
    "run.sh",     "query.sql",  "a.test.js",    "x.unknown"};

// Appends to `col` from top to bottom: scheme name, two-tone icons, folders, glyph icons. The
// scheme decides the colours and, through `s.dark`, which variant of an icon is asked for.
ui::El panel(ui::Context& c, window::IconCache& cache, IconFonts& fonts, const theme::Scheme& s) {
    const theme::Chrome chrome = theme::chrome(s);
    ui::El col = ui::column().width(kPanel).fillHeight().background(chrome.bg).padding(10).gap(6);
    col.child(ui::text(s.name).color(chrome.text));
    // The two-tone set, each in its own colours (the caller's text colour
    // for the ones without).
    std::vector<std::string_view> names;
    for (const auto& [name, row] : ombryIconRows())
        names.push_back(name);
    // Sorted so that an icon keeps its place on the sheet whatever order the rows are stored in.
    std::sort(names.begin(), names.end());
    // Fourteen icons of 20 with gaps of 8 take 14 × 20 + 13 × 8 = 384, within the 430 left by the
    // panel's padding of 10 a side.
    for (std::size_t at = 0; at < names.size(); at += 14) {
        ui::El row = ui::row().gap(8);
        for (std::size_t k = at; k < std::min(names.size(), at + 14); ++k) {
            const RowIcon icon = ombryIconNamed(names[k], s.dark);
            row.child(icon.view(cache, c.scale(), 20, icon.color.set() ? icon.color : chrome.text));
        }
        col.child(row);
    }
    // Folders of both sets, closed and open.
    ui::El folders = ui::row().gap(8);
    // The closed glyph folder comes without a colour, so the muted text colour stands in for it
    // below.
    for (const RowIcon& icon : {folderIcon(false, s.accent), folderIcon(true, s.accent),
                                ombryFolderIcon(false, s.accent), ombryFolderIcon(true, s.accent)})
        folders.child(
            icon.view(cache, c.scale(), 20, icon.color.set() ? icon.color : chrome.muted));
    col.child(folders);
    // The glyph set by name, in three columns.
    ui::El grid = ui::row().gap(4);
    // Rounded up so that three columns hold every name: (40 + 2) / 3 = 14, giving columns of 14,
    // 14 and 12. A plain 40 / 3 = 13 would spill one name into a fourth column.
    constexpr std::size_t kPerColumn = (std::size(kSamples) + 2) / 3;
    for (std::size_t at = 0; at < std::size(kSamples); at += kPerColumn) {
        ui::El column = ui::column().width(140).gap(3);
        for (std::size_t k = at; k < std::min(std::size(kSamples), at + kPerColumn); ++k) {
            // Passing `fonts` registers the font the icon needs while the tree is being built.
            const RowIcon icon = fileIcon(kSamples[k], s.dark, &fonts);
            column.child(ui::row()
                             .gap(6)
                             .align(ui::Align::Center)
                             .child(icon.view(cache, c.scale(), 16,
                                              icon.color.set() ? icon.color : chrome.muted))
                             .child(ui::text(kSamples[k]).color(chrome.text)));
        }
        grid.child(column);
    }
    col.child(grid);
    return col;
}

TEST(FileIconsShot, ContactSheetInBothThemes) {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    window::ImageStore store;
    window::IconCache cache(store);
    // No reader is given, so the font data comes from the default, `embeddedIconFont`. The
    // callback holds `text` by reference, so `text` is declared first and outlives it.
    IconFonts fonts([&](std::string_view family, std::span<const std::uint8_t> data) {
        return text.registerFont(family, data);
    });
    auto renderer = gfx::GlRenderer::create(atlas, store.source());
    ASSERT_TRUE(renderer.has_value()) << renderer.error().message;

    const theme::Scheme* picked[2] = {nullptr, nullptr};
    // Keeps the first dark scheme in slot 0 and the first light one in slot 1; later schemes of
    // the same kind find the slot taken.
    for (const theme::Scheme& s : theme::schemes())
        if (!picked[s.dark ? 0 : 1]) picked[s.dark ? 0 : 1] = &s;
    ASSERT_TRUE(picked[0] && picked[1]);

    ManualClock clock;
    ui::Window w(
        [&](ui::Context& c) {
            // Runs again on a rebuild, with the same cache and fonts, so the second build finds
            // the fonts already registered.
            return ui::row()
                .grow()
                .child(panel(c, cache, fonts, *picked[0]))
                .child(panel(c, cache, fonts, *picked[1]));
        },
        clock, text);
    // A window has a single theme, here the dark scheme's; the light panel still looks light
    // because `panel` paints its own background and text colours.
    const ui::Theme theme = theme::uiTheme(*picked[0], ui::defaultTheme(true));
    w.setTheme(theme);
    w.frame({float(kWidth), float(kHeight)});
    w.rebuild();  // the icon fonts registered during the first build
    w.frame({float(kWidth), float(kHeight)});
    (*renderer)->draw(w.displayList(), kWidth, kHeight, theme.background);
    // Read straight after the draw, while the framebuffer still holds this picture.
    const gfx::Image shot = gfx::readFramebuffer(kWidth, kHeight);
    const std::vector<std::uint8_t> png = gfx::encodePng(shot);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/file-icons.png";
    // Replaces the picture of an earlier run; the test stops here if the artifact folder cannot be
    // written to.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
    // One cache serves both panels, so this counts the entries of the two together; 57 is the
    // least that passes.
    EXPECT_GT(cache.size(), 56u);
}

}  // namespace
}  // namespace tolva::app::fileicons
