/*
 * Gives the GL tests a renderer, an offscreen target and ways to read back what was drawn. A
 * global test environment opens one hidden window and context before the tests run; the fixture's
 * SetUp makes that context current, binds the target and creates a renderer on top. Tests then
 * fill the display list, draw it and read pixels, with rows flipped by the current height, so a
 * resize belongs before the draw it is meant for.
 */
#include "platform/gfx/gl_tests/gl_fixture.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <fstream>

#include "base/build_paths_testing.h"
#include "platform/gfx/gl_readback.h"

namespace tolva::platform::gfx::gltest {
namespace {

HiddenGl gGl;

class GlContext : public ::testing::Environment {
public:
    void SetUp() override {
        auto gl = openHiddenGl("gl test", 64, 64);
        ASSERT_TRUE(gl) << gl.error().message;
        gGl = *gl;
    }
    // The context and the video subsystem stay until the process ends:
    // unloading the GL driver would hide its lifetime caches from the leak
    // checker's suppressions.
};
// Registered during static initialisation, before main runs the tests; GoogleTest owns the
// environment from here on.
const auto* const kContext = ::testing::AddGlobalTestEnvironment(new GlContext);

}  // namespace

ui::DrawBorder uniformBorder(ui::Rect rect, float width, Color c) {
    ui::DrawBorder b;
    b.rect = rect;
    b.widths = {width, width, width, width};
    for (Color& side : b.colors)
        side = c;
    return b;
}

bool near(Color a, Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

Color readPixel(int x, int y, int height) {
    std::uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: at height 64, y 0 reads row 63.
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// Uses the character code as glyph id and places glyphs by a running x: "ab" at advance 5 gives x
// 0 and 5 and a line width of 10.
text::LayoutRef layoutOf(std::string_view chars, float advance, float ascent) {
    text::Line line;
    line.end = int(chars.size());
    line.ascent = ascent;
    line.height = ascent;
    float x = 0;
    for (char c : chars) {
        text::Glyph g;
        g.id = std::uint32_t(c);
        g.face = 0;
        g.x = x;
        g.advance = advance;
        line.glyphs.push_back(g);
        x += advance;
    }
    line.width = x;
    return std::make_shared<text::Layout>(std::string(chars), std::vector<text::Line>{line});
}

void GlFixture::SetUp() {
    // A test that ran an application's loop left its context current.
    ASSERT_EQ(SDL_GL_MakeCurrent(gGl.window, gGl.context), 0) << SDL_GetError();
    ASSERT_TRUE(target_.bind(width_, height_));
    // Looks in `images_` when called, so a test can add images after SetUp; an unknown id gives
    // null.
    auto r = GlRenderer::create(atlas_, [this](std::uint64_t id) -> const Image* {
        auto it = images_.find(id);
        return it == images_.end() ? nullptr : &it->second;
    });
    ASSERT_TRUE(r) << r.error().message;
    renderer_ = std::move(*r);
}

void GlFixture::TearDown() {
    // The renderer goes first, while the target it drew into still exists.
    renderer_.reset();
    target_.release();
}

void GlFixture::resize(int width, int height) {
    width_ = width;
    height_ = height;
    // The renderer is kept, as draw hands it the size for each frame.
    ASSERT_TRUE(target_.bind(width_, height_));
}

void GlFixture::draw(Color background) {
    renderer_->draw(list_, width_, height_, background);
    glFinish();
}

Color GlFixture::pixel(int x, int y) {
    return readPixel(x, y, height_);
}

// The end corner is excluded: (20, 20) to (100, 100) gives 80 × 80 = 6400 colours.
std::vector<Color> GlFixture::pixels(int x0, int y0, int x1, int y1) {
    std::vector<Color> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.push_back(pixel(x, y));
    return out;
}

std::string GlFixture::savePng(std::string_view name) {
    std::vector<std::uint8_t> png = encodePng(readFramebuffer(width_, height_));
    std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + std::string(name) + ".png";
    // The temporary stream closes at the end of this statement, so the file is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
}

void GlFixture::text(float x, float baseline, std::string_view chars, Color c) {
    textAt(x, baseline, layoutOf(chars, 5, 8), c);
}

void GlFixture::textAt(float x, float baseline, text::LayoutRef layout, Color c, float size) {
    ui::DrawText t;
    t.origin = {x, baseline};
    t.layout = std::move(layout);
    t.size = size;
    t.color = c;
    list_.add(t);
}

}  // namespace tolva::platform::gfx::gltest
