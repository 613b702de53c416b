/*
 * Checks which parts of a frame count as changed between two display lists. Most cases render a
 * small scene through the test harness, change one of its fields, render again and compare the two
 * lists, while the scattered-dots case fills bare lists by hand. The expectations run both ways:
 * the reported boxes must cover what changed, and must stay off what did not.
 */
#include "platform/ui/damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

// A window whose pieces the test changes between frames.
struct Scene {
    std::string first = "ab";
    Color caret = Color::rgb(0x000000);
    bool clipped = false;
    bool secondClipped = false;  // a clip of its own between the first and the caret
    // The build lambda captures this and reads the fields above whenever it runs, so a Scene must
    // stay where it was constructed. The harness is declared last so that those fields are
    // initialised before it.
    Harness h{[this](Context&) {
                  El second = text("second").fontSize(10).key("second");
                  if (secondClipped) second = box().clip().child(second);
                  El words = column()
                                 .padding(10)
                                 .gap(20)
                                 .child(text(first).fontSize(10).key("first"))
                                 .child(second)
                                 .child(box().key("caret").size(2, 12).background(caret));
                  if (clipped) words.clip();
                  return column().child(words);
              },
              {400, 300}};

    // Returns a copy, so a list held from an earlier frame stays as it was while later frames are
    // built.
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
    // The bound is a twentieth of the 400 by 300 window, 6000 square pixels.
    EXPECT_LT(typed->w * typed->h, 400.f * 300 / 20) << *typed;
}

// The clip around the second text is the same in both lists, so the operations before and after it
// are compared as separate runs. Without it all three pieces would form one run, and the unchanged
// second text, lying between two changes, would be counted as well.
TEST(Damage, ChangesOnBothSidesOfAClipThatStaysAreBoxedApart) {
    Scene s;
    s.secondClipped = true;
    DisplayList before = s.frame();
    s.first = "abc";
    s.caret = Color::rgb(0xFF0000);
    auto rects = damageRectsBetween(before, s.frame());
    ASSERT_TRUE(rects);
    ASSERT_EQ(rects->size(), 2u);
    Rect first = s.h.rect("first");
    EXPECT_TRUE(covers((*rects)[0], {first.x, first.y, 15, 12})) << (*rects)[0];
    EXPECT_TRUE(covers((*rects)[1], s.h.rect("caret"))) << (*rects)[1];
    for (const Rect& r : *rects)
        EXPECT_FALSE(meets(r, s.h.rect("second"))) << r;
    EXPECT_EQ(damageBetween(before, s.frame()), boundsOf(*rects));
}

// The dots are 4 wide and 40 apart, which leaves gaps of 36, too wide for any two to be joined for
// being near. Only the cap on the number of boxes forces the 50 of them together.
TEST(Damage, ManyScatteredChangesStayAFewBoxesThatCoverThemAll) {
    DisplayList before, after;
    for (int i = 0; i < 50; ++i) {
        float x = float(i % 10) * 40, y = float(i / 10) * 40;
        before.add(DrawRect{{x, y, 4, 4}, {}, Color::rgb(0x000000)});
        after.add(DrawRect{{x, y, 4, 4}, {}, Color::rgb(0xFFFFFF)});
    }
    auto rects = damageRectsBetween(before, after);
    ASSERT_TRUE(rects);
    EXPECT_LE(rects->size(), kDamageRects);
    for (int i = 0; i < 50; ++i) {
        Rect dot{float(i % 10) * 40, float(i / 10) * 40, 4, 4};
        EXPECT_TRUE(std::ranges::any_of(*rects, [&](Rect r) { return covers(r, dot); })) << dot;
    }
    for (std::size_t a = 0; a < rects->size(); ++a)
        for (std::size_t b = a + 1; b < rects->size(); ++b)
            EXPECT_FALSE(meets((*rects)[a], (*rects)[b])) << (*rects)[a] << " " << (*rects)[b];
}

TEST(Damage, AChangedClipOrScaleRedrawsEverything) {
    Scene s;
    DisplayList before = s.frame();
    s.clipped = true;
    EXPECT_FALSE(damageBetween(before, s.frame()));

    // The operations are identical here, so the scale alone must rule out a partial redraw.
    DisplayList scaled = before;
    scaled.setScale(2);
    EXPECT_FALSE(damageBetween(before, scaled));
}

}  // namespace
}  // namespace tolva::platform::ui
