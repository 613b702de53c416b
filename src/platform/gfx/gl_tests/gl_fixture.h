#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/offscreen_gl.h"
#include "platform/text/fake_text_system.h"

namespace tolva::platform::gfx::gltest {

using ui::Color;

inline constexpr Color kBackground = Color::rgb(0x000000);
inline constexpr Color kRed = Color::rgb(0xff0000);
inline constexpr Color kGreen = Color::rgb(0x00ff00);
inline constexpr Color kBlue = Color::rgb(0x0000ff);
inline constexpr Color kWhite = Color::rgb(0xffffff);

// A layout of one line of equal glyphs (the fake text system draws each as a
// solid box of `advance` × `ascent` standing on the baseline).
text::LayoutRef layoutOf(std::string_view chars, float advance, float ascent);

// A border of one width and colour on every side.
ui::DrawBorder uniformBorder(ui::Rect rect, float width, Color c);

// The pixel at (x, y) from the top left of the bound framebuffer, `height`
// pixels high.
Color readPixel(int x, int y, int height);

// Whether every channel of `a` lies within `tolerance` of `b`'s.
bool near(Color a, Color b, int tolerance);

// A renderer drawing into an offscreen framebuffer of the fixture's size,
// under the one hidden window and context of the test run, so readback does
// not depend on the window being shown.
class GlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Frames from now on are `width` × `height` pixels.
    void resize(int width, int height);
    void draw(Color background = kBackground);
    // (x, y) from the top left.
    Color pixel(int x, int y);
    // The pixels from (x0, y0) up to (x1, y1), row by row from the top.
    std::vector<Color> pixels(int x0, int y0, int x1, int y1);
    // Writes the frame as a PNG into the build folder; returns its path.
    std::string savePng(std::string_view name);

    void text(float x, float baseline, std::string_view chars, Color c);
    void textAt(float x, float baseline, text::LayoutRef layout, Color c, float size = 10);

    int width_ = 64, height_ = 64;
    text::FakeTextSystem system_;
    text::GlyphAtlas atlas_{system_, 64, 256};
    std::unordered_map<std::uint64_t, Image> images_;
    std::unique_ptr<GlRenderer> renderer_;
    ui::DisplayList list_;

private:
    OffscreenTarget target_;
};

}  // namespace tolva::platform::gfx::gltest
