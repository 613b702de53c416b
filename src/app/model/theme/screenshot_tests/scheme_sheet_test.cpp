/*
 * Renders the widget form once per scheme into an offscreen target, checks a few pixels, and
 * pastes the pictures into one PNG. The global environment must have made the GL context and bound
 * the target before the test body runs, since the renderer and the readback use them. The pixel
 * checks catch only gross failures, such as a missing accent or unreadable text colour.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/offscreen_gl.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets/screenshot_tests/widget_form.h"

// The widget sheet under the interface theme of every scheme, dark schemes
// on the left and light ones on the right, in one picture in the build
// folder: the developer opens it and judges legibility.
namespace tolva::app::theme {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;

constexpr int kWidth = 900;
constexpr int kHeight = 640;

class GlContext : public ::testing::Environment {
public:
    void SetUp() override {
        auto gl = gfx::gltest::openHiddenGl("schemes", kWidth, kHeight);
        ASSERT_TRUE(gl) << gl.error().message;
        ASSERT_TRUE(target_.bind(kWidth, kHeight));
        glViewport(0, 0, kWidth, kHeight);
    }

private:
    gfx::gltest::OffscreenTarget target_;
};
// Registered during static initialisation, so SetUp runs before the first test; GoogleTest takes
// ownership of the object and deletes it.
const auto* const kContext = ::testing::AddGlobalTestEnvironment(new GlContext);

// Counts pixels whose red, green and blue each lie within `tolerance`; the fourth byte, alpha, is
// ignored.
int countNear(const gfx::Image& image, Color c, int tolerance) {
    int n = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        if (std::abs(image.rgba[i] - c.r) <= tolerance &&
            std::abs(image.rgba[i + 1] - c.g) <= tolerance &&
            std::abs(image.rgba[i + 2] - c.b) <= tolerance)
            ++n;
    return n;
}

// Copies `shot` into `sheet` with its top left corner at (x, y).
void place(gfx::Image& sheet, const gfx::Image& shot, int x, int y) {
    // Copied row by row because the sheet's rows are longer than the shot's. The shot must fit
    // inside the sheet at (x, y), as no bounds are checked.
    for (int row = 0; row < shot.height; ++row)
        std::memcpy(&sheet.rgba[std::size_t(((y + row) * sheet.width + x) * 4)],
                    &shot.rgba[std::size_t(row * shot.width * 4)], std::size_t(shot.width * 4));
}

TEST(SchemeSheet, EverySchemeDrawsTheWidgetSheet) {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer.has_value()) << renderer.error().message;

    // Rounded up: 14 schemes give 7 rows, a sheet of 1800 by 4480 pixels. This is enough while
    // dark and light schemes are evenly split.
    const int rows = int(schemes().size() + 1) / 2;
    gfx::Image sheet{2 * kWidth, rows * kHeight, {}};
    sheet.rgba.assign(std::size_t(sheet.width * sheet.height * 4), 128);
    int darkRow = 0, lightRow = 0;
    for (const Scheme& s : schemes()) {
        SCOPED_TRACE(s.name);
        ui::widgets::WidgetForm form;
        ManualClock clock;
        const std::string title(s.name);
        ui::Window w(
            [&](ui::Context& c) {
                return ui::column()
                    .child(ui::text(title).color(c.theme().text).padding(8))
                    .child(form.build(c));
            },
            clock, text);
        const ui::Theme theme = uiTheme(s, ui::defaultTheme(s.dark));
        w.setTheme(theme);
        // The first frame lays the form out, giving the "name" node the rectangle that the click
        // needs; the second one takes in the click before drawing.
        w.frame({float(kWidth), float(kHeight)});
        ui::Node* name = w.find("name");
        ASSERT_NE(name, nullptr);
        ui::Point p{name->rect.x + 20, name->rect.y + name->rect.h / 2};
        w.dispatch(ui::PointerDown{p});
        w.dispatch(ui::PointerUp{p});
        w.frame({float(kWidth), float(kHeight)});
        (*renderer)->draw(w.displayList(), kWidth, kHeight, theme.background);
        const gfx::Image shot = gfx::readFramebuffer(kWidth, kHeight);

        // Column 896 of row 636, four pixels in from the far corner, where only background is
        // expected.
        const std::size_t corner = std::size_t(((kHeight - 4) * kWidth + kWidth - 4) * 4);
        EXPECT_EQ(shot.rgba[corner], theme.background.r);
        EXPECT_EQ(shot.rgba[corner + 2], theme.background.b);
        EXPECT_GT(countNear(shot, theme.accent, 2), 300);
        // Text gets a wider tolerance than the accent because glyph edges blend with the
        // background.
        EXPECT_GT(countNear(shot, theme.text, 12), 200);
        // Each side counts its own rows, so the third dark scheme lands at y = 1280.
        place(sheet, shot, s.dark ? 0 : kWidth, (s.dark ? darkRow++ : lightRow++) * kHeight);
    }
    const std::vector<std::uint8_t> png = gfx::encodePng(sheet);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/scheme-sheet.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace
}  // namespace tolva::app::theme
