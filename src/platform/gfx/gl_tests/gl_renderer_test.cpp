#include "platform/gfx/gl_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <unordered_map>

#include "platform/text/fake_text_system.h"

namespace tolva::platform::gfx {
namespace {
using ui::Color;

constexpr int kSize = 64;
constexpr Color kBackground = Color::rgb(0x000000);
constexpr Color kRed = Color::rgb(0xff0000);
constexpr Color kGreen = Color::rgb(0x00ff00);
constexpr Color kBlue = Color::rgb(0x0000ff);
constexpr Color kWhite = Color::rgb(0xffffff);

// One hidden window and context for the whole run; frames go to an offscreen
// framebuffer so readback does not depend on the window being shown.
class GlContext : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ =
            SDL_CreateWindow("gl test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    // The context and the video subsystem stay until the process ends:
    // unloading the GL driver would hide its lifetime caches from the leak
    // checker's suppressions.
private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0;
    GLuint colour_ = 0;
};
const auto* const kContext = ::testing::AddGlobalTestEnvironment(new GlContext);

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

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = GlRenderer::create(atlas_, [this](std::uint64_t id) -> const Image* {
            auto it = images_.find(id);
            return it == images_.end() ? nullptr : &it->second;
        });
        ASSERT_TRUE(r) << r.error().message;
        renderer_ = std::move(*r);
    }

    void draw() {
        renderer_->draw(list_, kSize, kSize, kBackground);
        glFinish();
    }

    // (x, y) from the top left.
    Color pixel(int x, int y) {
        std::uint8_t p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    void text(float x, float baseline, std::string_view chars, Color c) {
        textAt(x, baseline, layoutOf(chars, 5, 8), c);
    }
    void textAt(float x, float baseline, text::LayoutRef layout, Color c) {
        ui::DrawText t;
        t.origin = {x, baseline};
        t.layout = std::move(layout);
        t.size = 10;
        t.color = c;
        list_.add(t);
    }

    text::FakeTextSystem system_;
    text::GlyphAtlas atlas_{system_, 64, 256};
    std::unordered_map<std::uint64_t, Image> images_;
    std::unique_ptr<GlRenderer> renderer_;
    ui::DisplayList list_;
};

TEST_F(GlRendererTest, SolidFillCoversExactlyItsPixels) {
    list_.add(ui::DrawRect{{10, 10, 20, 12}, {}, kRed});
    draw();
    EXPECT_EQ(pixel(10, 10), kRed);
    EXPECT_EQ(pixel(29, 21), kRed);
    EXPECT_EQ(pixel(9, 10), kBackground);
    EXPECT_EQ(pixel(30, 21), kBackground);
    EXPECT_EQ(pixel(29, 22), kBackground);
    EXPECT_EQ(renderer_->lastDrawCalls(), 1u);
}

TEST_F(GlRendererTest, TranslucentFillBlendsOverWhatIsBelow) {
    list_.add(ui::DrawRect{{0, 0, 32, 32}, {}, kWhite});
    list_.add(ui::DrawRect{{0, 0, 32, 32}, {}, Color::rgb(0x000000, 128)});
    draw();
    Color c = pixel(16, 16);
    EXPECT_NEAR(c.r, 127, 2);
    EXPECT_EQ(c.a, 255);
}

TEST_F(GlRendererTest, RoundedCornersAreCutAndAntialiased) {
    list_.add(ui::DrawRect{{0, 0, 40, 40}, {12, 12, 0, 12}, kRed});
    draw();
    EXPECT_EQ(pixel(0, 0), kBackground);  // cut top-left corner
    EXPECT_EQ(pixel(39, 39), kRed);       // square bottom-right corner
    EXPECT_EQ(pixel(20, 0), kRed);        // straight edge
    EXPECT_EQ(pixel(0, 20), kRed);
    // On the arc the coverage is partial.
    Color arc = pixel(3, 3);
    EXPECT_GT(arc.r, 0);
    EXPECT_LT(arc.r, 255);
}

TEST_F(GlRendererTest, BorderSidesTakeTheirColoursAroundATransparentInside) {
    ui::DrawBorder b;
    b.rect = {8, 8, 40, 40};
    b.widths = {4, 4, 4, 4};
    b.colors[0] = kRed;
    b.colors[1] = kGreen;
    b.colors[2] = kBlue;
    b.colors[3] = kWhite;
    list_.add(b);
    draw();
    EXPECT_EQ(pixel(28, 9), kRed);
    EXPECT_EQ(pixel(46, 28), kGreen);
    EXPECT_EQ(pixel(28, 46), kBlue);
    EXPECT_EQ(pixel(9, 28), kWhite);
    EXPECT_EQ(pixel(28, 28), kBackground);
    EXPECT_EQ(pixel(12, 28), kBackground);  // just inside the left side
    EXPECT_EQ(pixel(7, 28), kBackground);   // just outside
}

TEST_F(GlRendererTest, ClipsCutDrawingUntilTheyArePopped) {
    list_.add(ui::PushClip{{0, 0, 20, 20}, {}, false});
    list_.add(ui::DrawRect{{10, 10, 30, 30}, {}, kRed});
    list_.add(ui::PopClip{});
    list_.add(ui::PushClip{{40, 40, 10, 10}, {}, true});
    list_.add(ui::DrawRect{{30, 0, 30, 30}, {}, kGreen});  // only columns 40..49
    list_.add(ui::PopClip{});
    list_.add(ui::PopClip{});  // unbalanced: ignored
    list_.add(ui::DrawRect{{0, 50, 10, 10}, {}, kBlue});
    list_.add(ui::PushClip{{0, 0, 1, 1}, {}, false});  // left open: harmless
    draw();
    EXPECT_EQ(pixel(15, 15), kRed);
    EXPECT_EQ(pixel(25, 15), kBackground);
    EXPECT_EQ(pixel(15, 25), kBackground);
    EXPECT_EQ(pixel(35, 5), kBackground);
    EXPECT_EQ(pixel(45, 5), kGreen);
    EXPECT_EQ(pixel(55, 5), kBackground);
    EXPECT_EQ(pixel(5, 55), kBlue);
}

TEST_F(GlRendererTest, GlyphsDrawInTheirColourAndNewGlyphsReachTheTexture) {
    text(10, 20, "ab", kGreen);
    draw();
    // The fake glyph is a 5 × 8 box standing on the baseline.
    EXPECT_EQ(pixel(10, 12), kGreen);
    EXPECT_EQ(pixel(19, 19), kGreen);
    EXPECT_EQ(pixel(10, 11), kBackground);
    EXPECT_EQ(pixel(10, 20), kBackground);
    EXPECT_EQ(pixel(20, 15), kBackground);

    // A later frame with new glyphs uploads only the changed rows; old and new
    // glyphs both draw.
    list_.clear();
    text(10, 20, "ab", kRed);
    list_.add(ui::DrawText{});  // no layout: nothing
    textAt(10, 40, layoutOf("cdefghij", 5, 8), kBlue);
    draw();
    EXPECT_EQ(pixel(12, 15), kRed);
    EXPECT_EQ(pixel(10, 32), kBlue);
    EXPECT_EQ(pixel(49, 39), kBlue);
    EXPECT_EQ(pixel(50, 39), kBackground);
}

TEST_F(GlRendererTest, ImagesDrawScaledWithRoundedCornersAndOpacity) {
    Image image{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
    images_[7] = image;
    list_.add(ui::DrawImage{{0, 0, 40, 40}, {}, 7, 1});
    list_.add(ui::DrawImage{{44, 0, 20, 20}, {10, 10, 10, 10}, 7, 0.5f});
    draw();
    EXPECT_EQ(pixel(2, 2), kRed);
    EXPECT_EQ(pixel(37, 2), kGreen);
    EXPECT_EQ(pixel(2, 37), kBlue);
    EXPECT_EQ(pixel(37, 37), kWhite);
    EXPECT_EQ(pixel(44, 0), kBackground);  // rounded away
    Color half = pixel(48, 4);
    EXPECT_NEAR(half.r, 127, 3);
    EXPECT_EQ(half.g, 0);
}

TEST_F(GlRendererTest, AMissingImageDrawsNothingButTheRestOfTheFrameDraws) {
    list_.add(ui::DrawImage{{0, 0, 20, 20}, {}, 99, 1});
    list_.add(ui::DrawRect{{30, 0, 10, 10}, {}, kRed});
    draw();
    EXPECT_EQ(pixel(10, 10), kBackground);
    EXPECT_EQ(pixel(35, 5), kRed);
}

TEST_F(GlRendererTest, FillsTextAndBordersShareOneDraw) {
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {4, 4, 4, 4}, kWhite});
    text(4, 20, "hello", kBlue);
    ui::DrawBorder b;
    b.rect = {0, 30, 20, 20};
    b.widths = {1, 1, 1, 1};
    for (auto& c : b.colors)
        c = kRed;
    list_.add(b);
    text(4, 60, "world", kBlue);
    draw();
    EXPECT_EQ(renderer_->lastDrawCalls(), 1u);
}

}  // namespace
}  // namespace tolva::platform::gfx
