/*
 * Draws a Go comparison and a lone patch offscreen, saves each picture as a PNG and checks that
 * the tint of removed lines reached the pixels. Each test fills a fresh DiffState and hands it to
 * shoot, which binds the shared framebuffer, runs a window for four frames, draws its display list
 * and reads the pixels back. The read-back has to follow the draw. Picture names must differ,
 * because a second save under the same name replaces the first.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/build_paths_testing.h"
#include "editor/diffview/diff_view.h"
#include "editor/screenshot_tests/screenshot_gl.h"
#include "editor/syntax/languages.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"
#include "platform/ui/window.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;
namespace text = platform::text;

constexpr int kWidth = 1100;
constexpr int kHeight = 520;

// Builds the two sides so that their first 25 lines are equal: 13 lines of Go header, then 12
// filler lines. The differences start after them, and the old side alone ends with Len, so the
// comparison holds changed, added and removed lines.
std::string source(bool changed) {
    std::string s =
        "package store\n"
        "\n"
        "import (\n"
        "\t\"fmt\"\n"
        "\t\"sync\"\n"
        ")\n"
        "\n"
        "// Store keeps counters by key.\n"
        "type Store struct {\n"
        "\tmu    sync.Mutex\n"
        "\titems map[string]int64\n"
        "}\n"
        "\n";
    for (int i = 0; i < 12; i++)
        s += "// filler line " + std::to_string(i) + "\n";
    s += changed ? "// 计数器按键保存，零值可用。\n"
                   "func (s *Store) Add(key string, delta int64) (int64, error) {\n"
                   "\ts.mu.Lock()\n"
                   "\tdefer s.mu.Unlock()\n"
                   "\tif key == \"\" {\n"
                   "\t\treturn 0, fmt.Errorf(\"empty key %q\", key)\n"
                   "\t}\n"
                 : "// Add adds delta to the value kept under key.\n"
                   "func (s *Store) Add(key string, delta int64) int64 {\n"
                   "\ts.mu.Lock()\n"
                   "\tif len(key) == 0 {\n"
                   "\t\treturn 0\n"
                   "\t}\n";
    s += "\ts.items[key] += delta\n"
         "\treturn s.items[key], nil\n"
         "}\n";
    if (!changed)
        s += "\n// Len counts the keys.\nfunc (s *Store) Len() int { return len(s.items) }\n";
    return s;
}

// A file that cannot be opened is skipped without failing the test; the checks read the
// framebuffer, not the PNG.
void save(const std::string& name, int width, int height) {
    const gfx::Image image = gfx::readFramebuffer(width, height);
    const auto png = gfx::encodePng(image);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name + ".png";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

// Draws the comparison a few frames (so that highlighting settles) and saves
// the picture.
void shoot(DiffState& d, const std::string& name, bool dark) {
    // A failed ASSERT leaves only this function, so the calling test still goes on to its next
    // theme or layout.
    ASSERT_TRUE(testing::bindScreenshotTarget(kWidth, kHeight));
    text::HarfBuzzTextSystem sys;
    text::GlyphAtlas atlas{sys};
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer) << renderer.error().message;
    d.Font.family = "DejaVu Sans Mono";
    d.Font.size = 14;
    ManualClock clock;
    ui::Window w([&](ui::Context& c) { return ui::column().grow(1).child(DiffView(c, d)); }, clock,
                 sys);
    const ui::Theme uiTheme = ui::defaultTheme(dark);
    w.setTheme(uiTheme);
    for (int i = 0; i < 4; i++) {
        w.rebuild();
        w.frame({float(kWidth), float(kHeight)});
    }
    const Color bg = d.eds[1] ? d.eds[1]->theme.Background : Color{};
    (*renderer)->draw(w.displayList(), kWidth, kHeight, bg);
    save(name + (dark ? "-dark" : "-light"), kWidth, kHeight);
    // The removed lines' tint is on screen.
    const gfx::Image image = gfx::readFramebuffer(kWidth, kHeight);
    const DiffColors c = d.eds[1]->theme.diff(dark);
    int tinted = 0;
    // Steps over RGBA pixels four bytes at a time and ignores alpha. Each channel may be off by up
    // to 5, so a tint value of 60 accepts 55 to 65. The check below wants more than 500 of the
    // 572000 pixels.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        if (std::abs(image.rgba[i] - c.deletedBg.r) < 6 &&
            std::abs(image.rgba[i + 1] - c.deletedBg.g) < 6 &&
            std::abs(image.rgba[i + 2] - c.deletedBg.b) < 6)
            tinted++;
    EXPECT_GT(tinted, 500) << name;
}

// New buffers on every call keep the dark and the light picture independent of each other.
void compareGo(DiffState& d) {
    d.Old = NewBuffer(source(false));
    d.New = NewBuffer(source(true));
    d.Old->SetLanguage(LanguageNamed("Go"));
    d.New->SetLanguage(LanguageNamed("Go"));
    d.HunkActions = true;
}

TEST(DiffScreenshot, SideBySide) {
    for (const bool dark : {true, false}) {
        DiffState d;
        compareGo(d);
        shoot(d, "diff-side-by-side", dark);
    }
}

TEST(DiffScreenshot, Unified) {
    for (const bool dark : {true, false}) {
        DiffState d;
        compareGo(d);
        d.Layout = DiffLayout::unified;
        shoot(d, "diff-unified", dark);
    }
}

TEST(DiffScreenshot, ChangeSignsInBothLayouts) {
    for (const DiffLayout layout : {DiffLayout::sideBySide, DiffLayout::unified}) {
        for (const bool dark : {true, false}) {
            DiffState d;
            compareGo(d);
            d.Layout = layout;
            d.Indicators = DiffIndicators::signs;
            // The name carries the layout and shoot adds the theme, which gives this test four
            // separate files.
            const bool unified = layout == DiffLayout::unified;
            shoot(d, unified ? "diff-unified-signs" : "diff-side-by-side-signs", dark);
        }
    }
}

TEST(DiffScreenshot, APatchShownAlone) {
    // The hunk headers have to agree with the rows. The first hunk has 3 context rows and 1
    // removed row, so 4 old lines, and with 2 added rows 5 new lines. It starts one line later on
    // the new side and grows by one, so the second hunk goes from 90 to 92. The backslash row
    // counts on neither side.
    const diff::ParsedPatch parsed = diff::ParsePatch(
        "diff --git a/store.go b/store.go\n"
        "--- a/store.go\n"
        "+++ b/store.go\n"
        "@@ -40,4 +41,5 @@ func (s *Store) Add(key string, delta int64) int64 {\n"
        " \ts.mu.Lock()\n"
        "-\tif len(key) == 0 {\n"
        "+\tdefer s.mu.Unlock()\n"
        "+\tif key == \"\" {\n"
        " \t\treturn 0\n"
        " \t}\n"
        "@@ -90,2 +92,2 @@ func (s *Store) Len() int {\n"
        "-\treturn len(s.items)\n"
        "+\treturn len(s.items) // 键的数量\n"
        " }\n"
        "\\ No newline at end of file\n");
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    ASSERT_EQ(parsed.files.size(), 1U);
    for (const bool dark : {true, false}) {
        DiffState d;
        d.SetPatch(parsed.files[0]);
        shoot(d, "diff-patch", dark);
    }
}

}  // namespace
}  // namespace tolva::editor
