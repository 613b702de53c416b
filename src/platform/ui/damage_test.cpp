#include "platform/ui/damage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

// A window whose pieces the test changes between frames.
struct Scene {
    std::string first = "ab";
    Color caret = Color::rgb(0x000000);
    bool clipped = false;
    Harness h{[this](Context&) {
                  El words = column()
                                 .padding(10)
                                 .gap(20)
                                 .child(text(first).fontSize(10).key("first"))
                                 .child(text("second").fontSize(10).key("second"))
                                 .child(box().key("caret").size(2, 12).background(caret));
                  if (clipped) words.clip();
                  return column().child(words);
              },
              {400, 300}};

    DisplayList frame() {
        h.window().rebuild();
        h.frame();
        return h.displayList();
    }
};

bool covers(Rect outer, Rect inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.right() >= inner.right() &&
           outer.bottom() >= inner.bottom();
}

bool meets(Rect a, Rect b) {
    return !a.intersect(b).empty();
}

TEST(Damage, OnlyTheOperationsThatChangedAreRedrawn) {
    Scene s;
    DisplayList before = s.frame();
    EXPECT_EQ(damageBetween(before, s.frame()), Rect{}) << "the same drawing";

    s.caret = Color::rgb(0xFF0000);
    auto blink = damageBetween(before, s.frame());
    ASSERT_TRUE(blink);
    EXPECT_EQ(*blink, s.h.rect("caret"));

    // A longer first text moves the pooled characters of every later text:
    // only the first is redrawn all the same.
    before = s.frame();
    s.first = "abc";
    auto typed = damageBetween(before, s.frame());
    ASSERT_TRUE(typed);
    Rect first = s.h.rect("first");
    EXPECT_TRUE(covers(*typed, {first.x, first.y, 15, 12})) << *typed;
    EXPECT_FALSE(meets(*typed, s.h.rect("second"))) << *typed;
    EXPECT_FALSE(meets(*typed, s.h.rect("caret"))) << *typed;
    EXPECT_LT(typed->w * typed->h, 400.f * 300 / 20) << *typed;
}

TEST(Damage, AChangedClipOrScaleRedrawsEverything) {
    Scene s;
    DisplayList before = s.frame();
    s.clipped = true;
    EXPECT_FALSE(damageBetween(before, s.frame()));

    DisplayList scaled = before;
    scaled.setScale(2);
    EXPECT_FALSE(damageBetween(before, scaled));
}

}  // namespace
}  // namespace tolva::platform::ui
