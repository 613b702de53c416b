#include "platform/ui/display_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tolva::platform::ui {
namespace {

TEST(DisplayScale, FromXftDpiOrGdkScale) {
    struct Case {
        std::string_view resources;
        std::optional<std::string_view> gdk;
        float expect;
    };
    const Case cases[] = {
        {"", std::nullopt, 1},
        {"Xft.dpi:\t96\n", std::nullopt, 1},
        {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", std::nullopt, 1.25f},
        {"Xft.dpi:\t192\n", std::nullopt, 2},
        {"Xft.dpi:\t144", std::nullopt, 1.5f},                // no line break at the end
        {"Xft.dpi: 110\n", std::nullopt, 1.25f},              // rounded to a quarter
        {"Xft.dpi:\t72\n", std::nullopt, 1},                  // never below 1
        {"Xft.dpi:\t9600\n", std::nullopt, 8},                // nor above 8
        {"Xft.dpi:\tlots\n", std::nullopt, 1},                // not a number
        {"Xft.dpiX:\t192\n", std::nullopt, 1},                // another resource
        {"Xft.dpi:\t120\nXft.dpi:\t192\n", std::nullopt, 2},  // the last wins
        {"Xft.dpi:\t120\n", "2", 2},                          // GDK_SCALE first
        {"Xft.dpi:\t120\n", "1.5", 1.25f},                    // only whole numbers
        {"Xft.dpi:\t192\n", "0", 2},
        {"", "abc", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayScale(c.resources, c.gdk), c.expect)
            << "'" << c.resources << "' GDK_SCALE " << c.gdk.value_or("(unset)");
}

}  // namespace
}  // namespace tolva::platform::ui
