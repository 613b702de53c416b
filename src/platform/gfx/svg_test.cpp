/*
 * Tests SVG parsing and rendering together, and then the image cache. Most cases wrap a snippet in
 * a 16 by 16 view box, parse it and check either the contours or single pixels of the rendered
 * image. Expected pixels follow from the geometry, so a change to the flattening of curves or to
 * the sampling shows up in the edge pixels first. The hostile cases mainly check that parsing and
 * rendering finish with finite points and a full-sized buffer.
 */
#include "platform/gfx/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/build_paths_testing.h"
#include "platform/gfx/svg_cache.h"

namespace tolva::platform::gfx {
namespace {

// A parse error is recorded as a failure but the test goes on with an empty icon, so callers check
// the shape count before indexing into it.
SvgIcon parse(std::string_view text) {
    auto icon = parseSvg(text);
    EXPECT_TRUE(icon.has_value()) << (icon ? "" : icon.error().message);
    return icon ? *icon : SvgIcon{};
}

// With this view box, one unit is one pixel in a 16 by 16 image.
std::string wrap(std::string_view body) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)") +
           std::string(body) + "</svg>";
}

// Points at the red byte, with green, blue and alpha after it. There is no range check, and the
// pointer is good only as long as the image.
const uint8_t* pixel(const Image& img, int x, int y) {
    return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
}

TEST(Svg, RelativeAndAbsolutePathCommandsAgree) {
    std::string absolute =
        "M2 2 L10 2 H14 V6 C14 8 12 10 10 10 S6 8 6 6 Q6 4 4 4 T2 6 A2 2 0 0 1 4 8 Z";
    // The same path with each number taken from the current point: at (14,6), C14 8 12 10 10 10
    // becomes c0 2 -2 4 -4 4.
    std::string relative =
        "m2 2 l8 0 h4 v4 c0 2 -2 4 -4 4 s-4 -2 -4 -4 q0 -2 -2 -2 t-2 2 a2 2 0 0 1 2 2 z";
    SvgIcon a = parse(wrap("<path d=\"" + absolute + "\"/>"));
    SvgIcon r = parse(wrap("<path d=\"" + relative + "\"/>"));
    ASSERT_EQ(a.shapes.size(), 1u);
    ASSERT_EQ(r.shapes.size(), 1u);
    const auto& pa = a.shapes[0].contours;
    const auto& pr = r.shapes[0].contours;
    ASSERT_EQ(pa.size(), 1u);
    ASSERT_EQ(pa[0].size(), pr[0].size());
    for (size_t i = 0; i < pa[0].size(); ++i) {
        EXPECT_NEAR(pa[0][i].x, pr[0][i].x, 1e-3) << i;
        EXPECT_NEAR(pa[0][i].y, pr[0][i].y, 1e-3) << i;
    }
    // A close sets this flag without repeating the first point, which is why the last point below
    // is still the end of the arc.
    EXPECT_TRUE(a.shapes[0].closed[0]);
    // The arc ends where it was asked to.
    EXPECT_NEAR(pa[0].back().x, 4, 1e-3);
    EXPECT_NEAR(pa[0].back().y, 8, 1e-3);
}

TEST(Svg, CompactNumbersAndFlags) {
    // The arc flags run into the next number: "011 1" is flag 0, flag 1, then the offset 1 1,
    // which leads to (2,2). After that "-.5.5" is two numbers, giving (1.5,2.5), and "-1e0,0" ends
    // at (0.5,2.5).
    SvgIcon a = parse(wrap(R"(<path d="M1,1a1 1 0 011 1l-.5.5-1e0,0z"/>)"));
    ASSERT_EQ(a.shapes.size(), 1u);
    const auto& c = a.shapes[0].contours[0];
    EXPECT_NEAR(c.back().x, 0.5f + 1.5f - 1.5f, 1e-3);  // 2 − 0.5 − 1
    EXPECT_NEAR(c.back().y, 2.5f, 1e-3);
}

TEST(Svg, FilledShapesCoverTheirArea) {
    SvgColors colors{Color{10, 20, 30, 255}, {}};
    Image rect =
        renderSvg(parse(wrap(R"(<path d="M0 0H16V16H0Z" fill="currentColor"/>)")), 16, 16, colors);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(pixel(rect, x, y)[3], 255) << x << "," << y;
            ASSERT_EQ(pixel(rect, x, y)[0], 10);
        }
    }
    Image circle = renderSvg(parse(wrap(R"(<circle cx="8" cy="8" r="5.75" fill="#ff0000"/>)")), 32,
                             32, colors);
    EXPECT_EQ(pixel(circle, 16, 16)[3], 255);
    EXPECT_EQ(pixel(circle, 16, 16)[0], 255);
    EXPECT_EQ(pixel(circle, 1, 1)[3], 0);
    // The scale is 2, so the circle's top lies at 16 - 11.5 = 4.5. About two of the four sample
    // rows are covered, near 128; the bounds also admit one or three, 64 and 191.
    uint8_t edge = pixel(circle, 16, 4)[3];  // the top edge, half way down pixel row 4
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);

    Image rounded =
        renderSvg(parse(wrap(R"(<rect x="0" y="0" width="16" height="16" rx="4" fill="black"/>)")),
                  16, 16, colors);
    // The corner circle is centred on (4,4) with radius 4. Even the pixel's nearest corner, (1,1),
    // is about 4.24 away, so nothing of it is covered.
    EXPECT_EQ(pixel(rounded, 0, 0)[3], 0);
    EXPECT_EQ(pixel(rounded, 8, 0)[3], 255);
    EXPECT_EQ(pixel(rounded, 8, 8)[3], 255);
}

TEST(Svg, EvenOddLeavesAHole) {
    // Both squares run the same way round, so the winding in the middle is 2: even, hence a hole
    // here, but not zero, hence filled under the default rule below.
    auto body = R"(<path fill-rule="evenodd" d="M0 0H16V16H0Z M4 4H12V12H4Z"/>)";
    Image img = renderSvg(parse(wrap(body)), 16, 16, {});
    EXPECT_EQ(pixel(img, 1, 1)[3], 255);
    EXPECT_EQ(pixel(img, 8, 8)[3], 0);
    Image nonzero =
        renderSvg(parse(wrap(R"(<path d="M0 0H16V16H0Z M4 4H12V12H4Z"/>)")), 16, 16, {});
    EXPECT_EQ(pixel(nonzero, 8, 8)[3], 255);
}

TEST(Svg, StrokesWithRoundCaps) {
    // The paint and the cap are set on the group, so this also checks that the line inherits them.
    // The stroke covers y 7 to 9, which fills pixel rows 7 and 8 completely.
    auto body = R"(<g fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round">
        <line x1="4" y1="8" x2="12" y2="8"/></g>)";
    SvgIcon icon = parse(wrap(body));
    ASSERT_EQ(icon.shapes.size(), 1u);
    EXPECT_EQ(icon.shapes[0].fill.kind, SvgPaint::Kind::None);
    Image img = renderSvg(icon, 16, 16, {Color{0, 0, 255, 255}, {}});
    EXPECT_EQ(pixel(img, 8, 7)[3], 255);
    EXPECT_EQ(pixel(img, 8, 7)[2], 255);
    EXPECT_EQ(pixel(img, 8, 4)[3], 0);
    // A quarter of the cap's disc falls in this pixel, about three quarters of its area.
    EXPECT_GT(pixel(img, 3, 7)[3], 100);  // the cap reaches one unit past the end
    EXPECT_EQ(pixel(img, 1, 7)[3], 0);
}

TEST(Svg, ClassLayersTakeTheirOwnColour) {
    auto body = R"(<path class="bg" opacity=".4" d="M0 0H8V16H0Z" fill="currentColor"/>
        <path class="fg" d="M8 0H16V16H8Z" fill="currentColor"/>)";
    SvgIcon icon = parse(wrap(body));
    ASSERT_EQ(icon.shapes.size(), 2u);
    EXPECT_EQ(icon.shapes[0].className, "bg");
    // The class colour replaces currentColor for "bg" alone; "fg" has no entry and stays black.
    SvgColors colors{Color{0, 0, 0, 255}, {{"bg", Color{255, 0, 0, 255}}}};
    Image img = renderSvg(icon, 16, 16, colors);
    EXPECT_EQ(pixel(img, 2, 8)[0], 255);
    // 0.4 × 255 = 102. The red above stays at 255 because the result is not premultiplied.
    EXPECT_EQ(pixel(img, 2, 8)[3], 102);
    EXPECT_EQ(pixel(img, 12, 8)[0], 0);
    EXPECT_EQ(pixel(img, 12, 8)[3], 255);
}

TEST(Svg, GroupsTransformsStylesAndHiddenParts) {
    // The path in defs must not be drawn, which leaves one shape. The rectangle is moved 8 units
    // right and fills only the right half.
    auto body = R"x(<!-- a comment --><defs><path d="M0 0H16V16H0Z"/></defs>
        <g transform="translate(8 0)" style="fill: #00ff00"><rect width="8" height="16"/></g>)x";
    SvgIcon icon = parse(wrap(body));
    ASSERT_EQ(icon.shapes.size(), 1u);
    Image img = renderSvg(icon, 16, 16, {});
    EXPECT_EQ(pixel(img, 4, 8)[3], 0);
    EXPECT_EQ(pixel(img, 12, 8)[1], 255);
    EXPECT_EQ(pixel(img, 12, 8)[3], 255);
}

TEST(Svg, ScalesTheViewBoxToTheImage) {
    SvgIcon icon = parse(wrap(R"(<rect x="8" y="8" width="8" height="8"/>)"));
    // The scale is 64 / 16 = 4, so the rectangle covers pixels 32 to 63 both ways.
    Image img = renderSvg(icon, 64, 64, {});
    EXPECT_EQ(pixel(img, 16, 16)[3], 0);
    EXPECT_EQ(pixel(img, 48, 48)[3], 255);
    // The side is clamped to the renderer's limit instead of allocating what was asked for.
    EXPECT_EQ(renderSvg(icon, 100000, 3, {}).width, 1024);
}

TEST(Svg, RefusesWhatIsNotSvg) {
    EXPECT_FALSE(parseSvg("").has_value());
    EXPECT_FALSE(parseSvg("<html></html>").has_value());
    EXPECT_FALSE(parseSvg("<svg viewBox=\"0 0 16 16\"><path d=\"M0 0\"").has_value());
    std::string deep = "<svg viewBox=\"0 0 16 16\">";
    for (int i = 0; i < 1000; ++i)
        deep += "<g>";
    EXPECT_FALSE(parseSvg(deep).has_value());
    // A malformed path keeps what it read before the fault.
    SvgIcon icon = parse(wrap(R"(<path d="M0 0 L16 0 L16 16 X 3"/>)"));
    ASSERT_EQ(icon.shapes.size(), 1u);
    EXPECT_EQ(icon.shapes[0].contours[0].size(), 3u);
}

TEST(Svg, PathGrammarEdgeCases) {
    struct Contour {
        std::vector<SvgPoint> points;
        bool closed;
    };
    // Number pairs after M or m go on as lines. After a close the current point is back at the
    // contour's start, so "z L2 2" begins a new contour at (0,0) and "z m0 2" moves from there. An
    // empty list expects no contour: a lone move draws nothing.
    struct Case {
        const char* d;
        std::vector<Contour> want;
    } cases[] = {
        {"M0 0 L1 0 2 0 3 0", {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false}}},
        {"M0 0 1 0 1 1", {{{{0, 0}, {1, 0}, {1, 1}}, false}}},
        {"m1 1 1 0 0 1", {{{{1, 1}, {2, 1}, {2, 2}}, false}}},
        // A close takes no numbers: those after it end the path.
        {"M0 0 L1 0 L1 1 z 1 2", {{{{0, 0}, {1, 0}, {1, 1}}, true}}},
        {"M0 0L1 1z1", {{{{0, 0}, {1, 1}}, true}}},
        {"M0 0 L1 1 z L2 2", {{{{0, 0}, {1, 1}}, true}, {{{0, 0}, {2, 2}}, false}}},
        {"M0 0 H2 V2 H0 Z Z", {{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true}}},
        {"M0 0 h1 v1 z m0 2 h2", {{{{0, 0}, {1, 0}, {1, 1}}, true}, {{{0, 2}, {2, 2}}, false}}},
        {"M0 0 L4 0 M5 5 L6 5", {{{{0, 0}, {4, 0}}, false}, {{{5, 5}, {6, 5}}, false}}},
        // An arc to where it starts draws nothing; one without a radius is a line.
        {"M0 0 A1 1 0 0 1 0 0", {}},
        {"M0 0 A0 1 0 0 1 2 0", {{{{0, 0}, {2, 0}}, false}}},
        {"M0 0 A1 1 0 0 1 1e-45 0", {{{{0, 0}, {1e-45f, 0}}, false}}},
        {"M0 0 A3e38 3e38 0 0 1 1 0", {}},  // endpoint checked below, not the steps
        {"M0 0 L", {}},
        {"M0 0 L1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        SvgIcon icon = parse(wrap(std::string("<path d=\"") + c.d + "\"/>"));
        // Contours of all shapes go into one list, so a path that gives no shape compares as
        // empty.
        std::vector<Contour> got;
        for (const SvgShape& shape : icon.shapes) {
            for (size_t k = 0; k < shape.contours.size(); ++k)
                got.push_back({shape.contours[k], shape.closed[k]});
        }
        for (const Contour& contour : got) {
            for (SvgPoint p : contour.points)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
        if (std::string_view(c.d).starts_with("M0 0 A3e38")) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].points.back().x, 1);
            continue;
        }
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].closed, c.want[k].closed) << k;
            ASSERT_EQ(got[k].points.size(), c.want[k].points.size()) << k;
            for (size_t i = 0; i < got[k].points.size(); ++i) {
                // Compared exactly: these points need no rounding, and a tolerance would hide the
                // loss of the 1e-45 step.
                EXPECT_EQ(got[k].points[i].x, c.want[k].points[i].x) << k << ":" << i;
                EXPECT_EQ(got[k].points[i].y, c.want[k].points[i].y) << k << ":" << i;
            }
        }
    }
}

// Files that once hung the parser or made it turn NaN into an integer.
TEST(Svg, HostileFilesParseAndRender) {
    for (const char* file : {"svg_z_hang.svg", "svg_arc_nan.svg"}) {
        SCOPED_TRACE(file);
        std::ifstream in(
            std::filesystem::path(::tolva::testing::besideExecutable(TOLVA_GFX_TESTDATA)) /
            "hostile" / file);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        // A file that cannot be opened reads as empty text, so this stops the test with a clear
        // cause.
        ASSERT_FALSE(text.empty());
        SvgIcon icon = parse(text);
        ASSERT_EQ(icon.shapes.size(), 1u);
        for (const auto& contour : icon.shapes[0].contours) {
            for (SvgPoint p : contour)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
        Image img = renderSvg(icon, 32, 32, {});
        EXPECT_EQ(img.rgba.size(), 32u * 32 * 4);
    }
    // Coordinates so far apart that their differences overflow a float still render.
    SvgIcon far = parse(wrap(R"(<path d="M-3e38 -3e38 L3e38 3e38 L-3e38 3e38Z" stroke="black"/>)"));
    Image img = renderSvg(far, 16, 16, {});
    EXPECT_EQ(img.rgba.size(), 16u * 16 * 4);
}

TEST(SvgCache, RendersOncePerSizeScaleAndColour) {
    SvgIcon icon = parse(wrap(R"(<rect width="16" height="16" fill="currentColor"/>)"));
    // Room for three images: the first, the one at double scale and the black one.
    SvgCache cache(3);
    SvgColors red{Color{255, 0, 0, 255}, {}};
    auto a = cache.get("box", icon, 16, 1, red);
    // Compares pointers: a hit returns the very same image, not an equal one.
    EXPECT_EQ(cache.get("box", icon, 16, 1, red), a);
    EXPECT_EQ(a->width, 16);
    auto b = cache.get("box", icon, 16, 2, red);
    EXPECT_EQ(b->width, 32);
    auto c = cache.get("box", icon, 16, 1, {kBlack, {}});
    EXPECT_NE(c, a);
    EXPECT_EQ(pixel(*c, 3, 3)[0], 0);
    EXPECT_EQ(cache.size(), 3u);
    // A fourth key finds the cache full, so all three are dropped before this one is stored.
    cache.get("other", icon, 16, 1, red);
    EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace tolva::platform::gfx
