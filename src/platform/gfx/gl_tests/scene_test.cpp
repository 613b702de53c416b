// A fixed scene with every kind of drawing, written to scene.png in the build
// folder for a reviewer, and checked at points whose colour must hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gfx/gl_tests/gl_fixture.h"
#include "platform/gfx/svg.h"
#include "platform/text/harfbuzz_text_system.h"

namespace tolva::platform::gfx {
namespace {
using namespace gltest;
using ui::Color;
using ui::Point;

// The checks below mostly tell these colours apart by their red: page 232, panel 255, ink 16,
// accent 32.
constexpr Color kPage = Color::rgb(0xe8e8e8);
constexpr Color kPanel = Color::rgb(0xffffff);
constexpr Color kInk = Color::rgb(0x101010);
constexpr Color kAccent = Color::rgb(0x2060e0);

constexpr const char* kIcon = R"(<svg viewBox="0 0 16 16" fill="none">
  <circle cx="8" cy="8" r="6" fill="currentColor"/>
  <path d="M5 8h6" stroke="#ffffff" stroke-width="2"/>
</svg>)";

// Adds to the fixture a second renderer that draws with the system's real glyphs and finds images
// by id in images_. Tests fill the list first, then lend this renderer to the fixture for one
// draw.
class SceneTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        resize(320, 200);
        // The lookup captures this and hands out pointers into images_, so an entry must stay in
        // place while it is drawn. An unknown id gives null.
        auto r = GlRenderer::create(atlas, [this](std::uint64_t id) -> const Image* {
            auto it = images_.find(id);
            return it == images_.end() ? nullptr : &it->second;
        });
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use scene
        // without checking it.
        ASSERT_TRUE(r) << r.error().message;
        scene = std::move(*r);
    }
    // The renderer goes before the fixture takes down what SetUp built first.
    void TearDown() override {
        scene.reset();
        GlFixture::TearDown();
    }

    // Shapes at 18, the same size the callers then pass to textAt or set on the text command.
    text::LayoutRef shape(std::string_view s) {
        text::TextStyle style;
        style.family = "DejaVu Sans";
        style.size = 18;
        return text::systemTextSystem().shape(s, style);
    }

    // Dark pixels in a box: where text was drawn.
    int inkIn(int x0, int y0, int x1, int y1) {
        // Only red is looked at, so the accent, whose red is 32, would count as ink too. The boxes
        // passed in must stay clear of the icon and the caret.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(x, y).r < 128) ++n;
        return n;
    }

    // Declared before the renderer that is created from it, so it is destroyed after it.
    text::GlyphAtlas atlas{text::systemTextSystem(), 256, 2048};
    std::unique_ptr<GlRenderer> scene;
};

TEST_F(SceneTest, AFixedSceneKeepsItsColoursCornersAndClips) {
    // A checkered photo shown as a round avatar.
    Image photo{2, 2, {255, 0, 0, 255, 0, 160, 0, 255, 0, 0, 255, 255, 255, 200, 0, 255}};
    // The photo goes through the PNG encoder and decoder, so the avatar checks cover that round
    // trip as well.
    auto decoded = decodeImage(encodePng(photo));
    ASSERT_TRUE(decoded);
    images_[1] = *decoded;
    auto icon = parseSvg(kIcon);
    ASSERT_TRUE(icon) << icon.error().message;
    // The 16-unit view box doubles to 32 pixels: the disc gets radius 12 around (16, 16), and the
    // bar covers x 10 to 22 and y 14 to 18. The colour passed is the accent's 0x2060e0 in bytes.
    images_[2] = renderSvg(*icon, 32, 32, {{32, 96, 224, 255}, {}});

    // A panel on a soft shadow, rounded, with a border.
    list_.add(ui::DrawShadow{
        {16, 16, 140, 100}, {12, 12, 12, 12}, {0, 8}, 16, 0, Color::rgb(0x000000, 110)});
    list_.add(ui::DrawRect{{16, 16, 140, 100}, {12, 12, 12, 12}, kPanel});
    ui::DrawBorder border;
    border.rect = {16, 16, 140, 100};
    border.radii = {12, 12, 12, 12};
    border.widths = {1, 1, 1, 1};
    for (auto& c : border.colors)
        c = Color::rgb(0xb0b0b0);
    list_.add(border);
    // Text in two scripts.
    textAt(28, 48, shape("Tolva"), kInk, 18);
    textAt(28, 80, shape("你好世界"), kInk, 18);
    // The icon and a glowing caret.
    list_.add(ui::DrawImage{{112, 28, 32, 32}, {}, 2, 1});
    list_.add(ui::DrawShadow{{130, 80, 2, 20}, {1, 1, 1, 1}, {}, 10, 2, Color::rgb(0x2060e0, 140)});
    list_.add(ui::DrawRect{{130, 80, 2, 20}, {1, 1, 1, 1}, kAccent});

    // A tab strip faded at both ends, its tabs clipped to a rounded box.
    const ui::MaskStop edges[] = {{0, 0}, {0.15f, 1}, {0.85f, 1}, {1, 0}};
    // Over the strip's 128 pixels the mask rises from x 176 to about 195 and falls from about 285
    // to 304, so the middle keeps its full colour.
    list_.addLayer(1, {176, 20, 128, 28}, edges);
    list_.add(ui::PushClip{{176, 20, 128, 28}, {8, 8, 8, 8}, false});
    // Wider than the clip by 16 pixels on each side, so a clip that fails shows up at x 310.
    list_.add(ui::DrawRect{{160, 20, 160, 28}, {}, kAccent});
    list_.add(ui::PopClip{});
    list_.add(ui::PopLayer{});

    // The avatar, a gradient and a stroke.
    list_.add(ui::DrawImage{{176, 64, 64, 64}, {32, 32, 32, 32}, 1, 1});
    const Point tri[3] = {{256, 64}, {304, 64}, {256, 128}};
    // The end stop is the accent with zero alpha rather than another colour, so the fade only lets
    // more of the page through.
    const ui::GradientStop fade[] = {{0, kAccent}, {1, Color::rgb(0x2060e0, 0)}};
    list_.addTriangle(tri, 90, fade);
    const Point line[] = {{176, 160}, {240, 176}, {304, 160}};
    ui::DrawPath& p = list_.addPath(line);
    p.width = 3;
    p.color = kInk;

    // The fixture draws with renderer_, so the scene's renderer takes its place for the draw and
    // is swapped back for teardown to find each where it belongs.
    renderer_.swap(scene);
    draw(kPage);
    renderer_.swap(scene);
    // Saved ahead of the colour checks, so there is a picture to look at when one of them fails.
    std::string png = savePng("scene");
    EXPECT_TRUE(std::filesystem::exists(png)) << png;

    EXPECT_EQ(pixel(80, 100), kPanel);
    EXPECT_LT(pixel(16, 16).r, kPage.r) << "the panel's corner is rounded away to its shadow";
    EXPECT_EQ(pixel(16, 60), Color::rgb(0xb0b0b0)) << "its border";
    // Both points lie 6 pixels outside the panel, which spans y 16 to 116, so only the shadow's
    // shift of 8 downwards can make them differ.
    Color below = pixel(80, 122), above = pixel(80, 10);
    EXPECT_LT(below.r, kPage.r - 20) << "the shadow falls below";
    EXPECT_GT(above.r, below.r);
    EXPECT_GT(inkIn(28, 30, 100, 50), 40) << "Latin text";
    EXPECT_GT(inkIn(28, 62, 110, 84), 80) << "Chinese text";
    // The icon sits at (112, 28), so its centre is (128, 44). The next point is 10 pixels left of
    // that: still inside the radius of 12, but past the bar's end at x 122.
    EXPECT_EQ(pixel(128, 44), kPanel) << "the icon's white bar";
    EXPECT_EQ(pixel(118, 44), Color::rgb(0x2060e0)) << "the icon's disc";
    EXPECT_EQ(pixel(112, 28), kPanel) << "outside the icon's disc";
    // Three pixels left of the caret's own rectangle, so the blue can only come from its shadow.
    EXPECT_GT(pixel(127, 90).b, pixel(127, 90).r + 30) << "the glow";

    EXPECT_EQ(pixel(240, 34), kAccent) << "the middle of the strip";
    EXPECT_EQ(pixel(176, 20), kPage) << "rounded clip corner";
    EXPECT_EQ(pixel(310, 34), kPage) << "clipped to the strip";
    // About 2.5 pixels into a ramp of 19, the accent has some 13% cover: 232 - 0.13 * 200 leaves
    // red near 206.
    EXPECT_GT(pixel(178, 34).r, 180) << "faded edge";
    EXPECT_GT(pixel(302, 34).r, 180);

    EXPECT_EQ(pixel(177, 65), kPage) << "the avatar's corner";
    // Each photo pixel covers 32 by 32 here, with centres at 16 and 48. The two points lie close
    // to such centres, where blending with a neighbour is least, and the tolerance takes up the
    // rest.
    EXPECT_TRUE(near(pixel(190, 80), Color::rgb(0xff0000), 8));
    EXPECT_TRUE(near(pixel(226, 114), Color::rgb(0xffc800), 8));
    EXPECT_TRUE(near(pixel(257, 66), kAccent, 8)) << "the gradient's start";
    // About 34.5 of 48 pixels across, the accent has faded by 72%, which puts red near 32 + 0.72 *
    // 200 = 176.
    EXPECT_GT(pixel(290, 66).r, 160) << "faded towards its end";
    EXPECT_LT(pixel(240, 175).r, 40) << "the stroke's joint";
}

TEST_F(SceneTest, EmojiKeepTheirColoursWhileTextTakesTheRunColour) {
    // Green text on black: any ink with red or blue in it is not the run colour.
    text::TextStyle style;
    style.family = "DejaVu Sans";
    style.size = 24;
    text::LayoutRef layout = text::systemTextSystem().shape("HH\U0001F600", style);
    const auto& glyphs = layout->lines()[0].glyphs;
    // One glyph for each H and one for the emoji; glyphs[2] below relies on it.
    ASSERT_EQ(glyphs.size(), 3u);
    constexpr float kX = 20, kBaseline = 60;
    textAt(kX, kBaseline, layout, kGreen, 24);
    textAt(kX, kBaseline + 60, layout, Color::rgb(0x00ff00, 128), 24);
    renderer_.swap(scene);
    draw(kBackground);
    renderer_.swap(scene);
    savePng("emoji");

    struct Ink {
        int inked = 0, coloured = 0, bright = 0;
    };
    // Hides the fixture's inkIn. Counts pixels between two x offsets from the text's origin, from
    // 30 rows above the baseline to 8 below it.
    auto inkIn = [&](float from, float to, float baseline) {
        Ink ink;
        for (int y = int(baseline) - 30; y < int(baseline) + 8; ++y) {
            for (int x = int(kX + from); x < int(kX + to); ++x) {
                Color c = pixel(x, y);
                // Nearly black pixels are background or the faintest glyph edges.
                if (c.r + c.g + c.b < 40) continue;
                ++ink.inked;
                if (c.r > 40 || c.b > 40) ++ink.coloured;
                // Separates the two opacities: a full red of 255 passes, but at alpha 128 it comes
                // to about 128 and does not.
                if (c.r > 160) ++ink.bright;
            }
        }
        return ink;
    };
    float emojiFrom = glyphs[2].x, emojiTo = glyphs[2].x + glyphs[2].advance;
    Ink latin = inkIn(0, emojiFrom, kBaseline);
    Ink emoji = inkIn(emojiFrom, emojiTo, kBaseline);
    EXPECT_GT(latin.inked, 60);
    EXPECT_EQ(latin.coloured, 0) << "Latin glyphs are drawn in the run colour";
    EXPECT_GT(emoji.inked, 150);
    EXPECT_GT(emoji.coloured, 100) << "the emoji keeps its own colours";
    // At half the run colour's alpha the emoji is faded, its colours kept.
    Ink faded = inkIn(emojiFrom, emojiTo, kBaseline + 60);
    EXPECT_GT(faded.coloured, 100);
    EXPECT_GT(emoji.bright, 20);
    EXPECT_EQ(faded.bright, 0);
}

// A run starts at a byte offset and lasts until the next run's start, so the six letters come out
// as two red, two green and two blue.
TEST_F(SceneTest, ColourRunsColourTheirGlyphsThroughLigaturesAndVisibleRanges) {
    text::LayoutRef line = shape("HHHHHH");
    text::LayoutRef ligature = shape("fi");  // DejaVu Sans joins them into one glyph
    text::LayoutRef longLine = shape(std::string(4000, 'H'));
    ASSERT_EQ(ligature->lines()[0].glyphs.size(), 1u);
    const ui::ColorRun three[] = {{0, kRed}, {2, kGreen}, {4, kBlue}};
    // The second run starts at byte 1, inside the joined glyph, which can take only one colour.
    const ui::ColorRun split[] = {{0, kRed}, {1, kGreen}};
    const ui::ColorRun one[] = {{0, gltest::kWhite}};
    auto add = [&](float x, float baseline, const text::LayoutRef& l,
                   std::span<const ui::ColorRun> runs, ui::XRange visible = {}) {
        ui::DrawText& t = list_.addText(l->text(), "DejaVu Sans", runs);
        t.origin = {x, baseline};
        t.layout = l;
        t.size = 18;
        t.color = runs.front().color;
        t.visible = visible;
    };
    add(20, 40, line, three);
    add(20, 80, ligature, split);
    // At this size an H is wider than 5 pixels, so 4000 of them starting at -20,000 would cross
    // the whole surface if the visible range did not hold them back.
    add(-20'000, 120, longLine, one, {150, 200});
    renderer_.swap(scene);
    draw(kBackground);
    renderer_.swap(scene);
    savePng("colour_runs");

    // Pixels of each primary colour (and of white) in a box.
    struct Ink {
        int red = 0, green = 0, blue = 0, white = 0;
    };
    auto inkIn = [&](float x0, float x1, float baseline) {
        Ink ink;
        for (int y = int(baseline) - 16; y < int(baseline) + 4; ++y) {
            // Clamped to the 320 pixels that SetUp gave the surface.
            for (int x = std::max(0, int(x0)); x < std::min(320, int(x1)); ++x) {
                Color c = pixel(x, y);
                // One channel must be strong and the others weak, so dim edge pixels count for no
                // colour and a blend of two runs does not pass for either.
                if (c.r > 100 && c.g < 40 && c.b < 40) ++ink.red;
                if (c.g > 100 && c.r < 40 && c.b < 40) ++ink.green;
                if (c.b > 100 && c.r < 40 && c.g < 40) ++ink.blue;
                if (c.r > 100 && c.g > 100 && c.b > 100) ++ink.white;
            }
        }
        return ink;
    };
    const auto& glyphs = line->lines()[0].glyphs;
    ASSERT_EQ(glyphs.size(), 6u);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        Ink ink = inkIn(20 + glyphs[i].x, 20 + glyphs[i].x + glyphs[i].advance, 40);
        // The colour this glyph's run should give; with it subtracted from the sum below, what is
        // left belongs to other runs.
        int mine = i < 2 ? ink.red : i < 4 ? ink.green : ink.blue;
        EXPECT_GT(mine, 20);
        EXPECT_EQ(ink.red + ink.green + ink.blue - mine, 0) << "no other run's colour";
    }
    Ink joined = inkIn(0, 320, 80);
    EXPECT_GT(joined.red, 20) << "the ligature takes the run of its first byte";
    EXPECT_EQ(joined.green, 0);
    // The long line shows around its visible range and nowhere else.
    EXPECT_GT(inkIn(150, 200, 120).white, 40);
    // The 40 pixels on either side of the range go unchecked, which leaves room for glyphs that
    // straddle its ends.
    EXPECT_EQ(inkIn(0, 110, 120).white, 0);
    EXPECT_EQ(inkIn(240, 320, 120).white, 0);
}

// Samples one row, 10 pixels above the baseline, at every third column: 214 samples, of which more
// than 60 must be yellow. The green run colour has too little red to pass.
TEST_F(SceneTest, ALongRunOfEmojiKeepsItsColours) {
    resize(640, 100);
    text::TextStyle style;
    style.family = "DejaVu Sans";
    style.size = 28;
    std::string faces;
    for (int i = 0; i < 24; ++i)
        faces += "\U0001F600";
    textAt(0, 60, text::systemTextSystem().shape(faces, style), kGreen, 28);
    renderer_.swap(scene);
    draw(kBackground);
    renderer_.swap(scene);
    int coloured = 0;
    for (int x = 0; x < 640; x += 3) {
        Color c = pixel(x, 50);
        if (c.r > 160 && c.g > 100) ++coloured;
    }
    EXPECT_GT(coloured, 60) << "yellow faces all along the line";
}

}  // namespace
}  // namespace tolva::platform::gfx
