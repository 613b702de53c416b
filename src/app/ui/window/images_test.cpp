/*
 * Checks that equal icon requests share an image number while a change of size, scale or colour
 * gives a new one, and that the store finds an image until it is removed.
 */
#include "app/ui/window/images.h"

#include <gtest/gtest.h>

namespace tolva::app::window {
namespace {

namespace gfx = platform::gfx;

// The square behind has a class and the shape on it uses the current colour, so both ways of
// colouring an icon are present.
constexpr const char* kSquare =
    "<svg viewBox=\"0 0 16 16\"><rect class=\"bg\" x=\"0\" y=\"0\" width=\"16\" height=\"16\" "
    "fill=\"#000\"/><path d=\"M4 4h8v8H4z\" fill=\"currentColor\"/></svg>";

TEST(Icons, OneImagePerSvgSizeScaleAndColour) {
    ImageStore store;
    IconCache icons(store);
    const gfx::SvgColors red{gfx::Color{255, 0, 0, 255}, {}};
    const gfx::SvgColors blue{gfx::Color{0, 0, 255, 255}, {}};
    // The current colour is the same as in red, so only the class fill tells the two apart.
    const gfx::SvgColors twoTone{gfx::Color{255, 0, 0, 255}, {{"bg", gfx::Color{0, 255, 0, 255}}}};
    const std::uint64_t first = icons.icon(kSquare, 16, 1, red);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(icons.icon(kSquare, 16, 1, red), first) << "drawn once";
    const std::uint64_t others[] = {
        icons.icon(kSquare, 20, 1, red),
        icons.icon(kSquare, 16, 2, red),
        icons.icon(kSquare, 16, 1, blue),
        icons.icon(kSquare, 16, 1, twoTone),
    };
    for (std::uint64_t id : others)
        EXPECT_NE(id, first);
    // One first request and four variants; the repeated one adds nothing.
    EXPECT_EQ(icons.size(), 5u);
    ASSERT_NE(store.get(others[1]), nullptr);
    EXPECT_EQ(store.get(others[1])->width, 32) << "size × scale device pixels";
    EXPECT_EQ(store.source()(first), store.get(first));
    EXPECT_EQ(icons.icon("<not svg", 16, 1, red), 0u);
}

TEST(Images, TheStoreKeepsImagesByNumber) {
    ImageStore store;
    auto image = std::make_shared<gfx::Image>();
    image->width = 3;
    const std::uint64_t id = store.add(image);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(store.get(id)->width, 3);
    store.remove(id);
    EXPECT_EQ(store.get(id), nullptr);
    EXPECT_EQ(store.source()(id), nullptr);
}

}  // namespace
}  // namespace tolva::app::window
