/*
 * Paints the gutter and the scrollbars alone, without the rest of the editor, and checks that the
 * colours for added, modified and deleted lines appear. Scene sets by hand the editor state that
 * painting reads: frame geometry, folds, pointer, matches, diagnostics and carets. For each theme
 * the test builds a new Scene, lets a window call Scene::paint, draws the display list and counts
 * pixels in the picture read back. The scene keeps a pointer to the text system, which therefore
 * has to outlive it.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/build_paths_testing.h"
#include "editor/edit/editing_testing.h"
#include "editor/editor.h"
#include "editor/screenshot_tests/screenshot_gl.h"
#include "editor/view/measure/measure.h"
#include "editor/view/paint/gutter.h"
#include "editor/view/paint/hunks_testing.h"
#include "editor/view/paint/overview.h"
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

constexpr int kWidth = 420;
constexpr int kHeight = 320;

std::string goLines(int n) {
    const char* block[] = {"func add(a, b int) int {",
                           "\tif a > b {",
                           "\t\treturn a",
                           "\t}",
                           "\treturn a + b",
                           "}",
                           ""};
    std::string s;
    for (int i = 0; i < n; i++) {
        if (i > 0) s += '\n';
        s += block[i % 7];
    }
    return s;
}

// The editor's gutter and bars in a window of their own: the pointer over
// the gutter at line 7, a fold at line 14, changes from a fixed hunk list,
// find matches, diagnostics and three carets.
struct Scene {
    std::unique_ptr<Editor> e = testing::drawnEditor(goLines(300));
    std::shared_ptr<testing::FixedHunks> hunks = std::make_shared<testing::FixedHunks>();

    Scene(platform::text::TextSystem& sys, bool dark) {
        setTextSystem(e->view, &sys);
        setStyle(e->view, {}, 4, 1.5F, 1);
        e->theme = resolve(nullptr, ui::defaultTheme(dark));
        e->barStyle = ui::defaultTheme(dark).scrollbar;
        // The geometry is fixed here because no layout pass computes it; the text starts 4 pixels
        // right of the gutter. The parts that depend on the window's size are filled in by paint.
        e->frame.gutterW = 64;
        e->frame.textX = 68;
        // The change gutter needs a base buffer to be on, but its text does not matter here, since
        // the changes come from the fixed list in `hunks`.
        e->options.diffBase = NewBuffer("");
        e->options.keepScrollbars = true;
        e->options.gutterMarks = {{3, ui::Color::rgb(0xE5534B)},
                                  {3, ui::Color::rgb(0x3FB950)},
                                  {9, ui::Color::rgb(0x58A6FF)}};
        hunks->list = {{2, 2, 2, 4},     {5, 7, 7, 7},         {9, 10, 9, 10},
                       {60, 62, 61, 70}, {150, 150, 150, 160}, {220, 230, 230, 230}};
        e->hooks = hunks;
        e->folds = {{14, 16}};
        e->pointer.inside = true;
        e->pointer.at = {20, 7 * 20 + 10};
        e->pointer.line = 7;
        e->find.open = true;
        for (int line : {1, 40, 41, 42, 120, 200, 280})
            e->find.matches.push_back(
                {e->view.text.LineStart(line), e->view.text.LineStart(line) + 4});
        e->diags = {Diagnostic{e->view.text.LineStart(4), 0, Severity::error, "", ""},
                    Diagnostic{e->view.text.LineStart(100), 0, Severity::warning, "", ""},
                    Diagnostic{e->view.text.LineStart(180), 0, Severity::info, "", ""}};
        const int64_t a = e->view.text.LineStart(5), b = e->view.text.LineStart(90);
        e->sels = {Sel{0, 0, -1, 1}, Sel{a, a, -1, 2}, Sel{b, b, -1, 3}};
    }

    void paint(ui::Painter& p, ui::Rect box) {
        e->frame.box = box;
        e->frame.viewH = box.h;
        // Puts the horizontal bar's track flush with the bottom edge of the box.
        e->frame.hbarY = box.h - e->barStyle.trackWidth;
        p.fill(box, e->theme.Background);
        std::vector<int64_t> carets;
        for (const Sel& s : e->sels)
            carets.push_back(e->view.text.LineOf(s.head));
        std::sort(carets.begin(), carets.end());
        const GutterFrame f{0, int64_t(box.h / 20), carets, {}, {}};
        paintGutter(*e, p, f, box);
        paintScrollbars(*e, p, box, [&](Severity s) {
            switch (s) {
                case Severity::warning:
                    return e->theme.Warning;
                case Severity::info:
                    return e->theme.Info;
                case Severity::hint:
                    return e->theme.Hint;
                default:
                    return e->theme.Error;
            }
        });
        // Ends the shaping frame only after both paint calls have finished with the view.
        e->view.shaped.endFrame();
    }
};

// Pixels within a few steps of a colour.
int count(const gfx::Image& img, ui::Color c) {
    int n = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        if (std::abs(img.rgba[i] - c.r) <= 3 && std::abs(img.rgba[i + 1] - c.g) <= 3 &&
            std::abs(img.rgba[i + 2] - c.b) <= 3)
            ++n;
    return n;
}

TEST(GutterScreenshot, DarkAndLight) {
    ASSERT_TRUE(testing::bindScreenshotTarget(kWidth, kHeight));
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas(text);
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer.has_value()) << renderer.error().message;
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Scene scene(text, dark);
        ManualClock clock;
        ui::Window w(
            [&](ui::Context&) {
                return ui::painter(
                           [&](ui::Painter& p, const ui::PaintArgs& a) { scene.paint(p, a.box); })
                    .size(float(kWidth), float(kHeight));
            },
            clock, text);
        w.setTheme(ui::defaultTheme(dark));
        w.frame({float(kWidth), float(kHeight)});
        (*renderer)->draw(w.displayList(), kWidth, kHeight, scene.e->theme.Background);
        const gfx::Image shot = gfx::readFramebuffer(kWidth, kHeight);
        const std::vector<std::uint8_t> png = gfx::encodePng(shot);
        const std::string path =
            std::string(TOLVA_ARTIFACT_DIR) + "/gutter_" + (dark ? "dark" : "light") + ".png";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        const Theme& t = scene.e->theme;
        // The deleted lines have an empty range on the new side, so their mark has no line of its
        // own to fill and the bound is lower.
        EXPECT_GT(count(shot, t.Added), 20);
        EXPECT_GT(count(shot, t.Modified), 20);
        EXPECT_GT(count(shot, t.Deleted), 5);
    }
}

}  // namespace
}  // namespace tolva::editor
