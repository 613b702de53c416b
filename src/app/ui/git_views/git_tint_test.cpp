#include "app/ui/git_views/git_tint.h"

#include <gtest/gtest.h>

#include "app/model/theme/derive.h"
#include "app/model/theme/scheme.h"

namespace tolva::app::git {
namespace {

using M = GitMark;

TEST(GitTintTest, ContrastingTints) {
    using theme::Color;
    const Color white = Color::rgb(0xFFFFFF), black = Color::rgb(0x000000);
    EXPECT_NEAR(contrast(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrast(white, white), 1.0, 1e-9);
    // Kept when it already reads.
    EXPECT_EQ(contrastingTint(Color::rgb(0x1A7F37), white, black), Color::rgb(0x1A7F37));
    // A pale green on white is darkened to the first step that reads.
    const Color pale = Color::rgb(0x7EE787);
    const Color dark = contrastingTint(pale, white, black);
    EXPECT_GE(contrast(dark, white), 4.5);
    int step = 1;
    while (step < 19 && platform::ui::mix(pale, black, 0.05f * float(step)) != dark)
        ++step;
    ASSERT_LT(step, 19);
    EXPECT_LT(contrast(platform::ui::mix(pale, black, 0.05f * float(step - 1)), white), 4.5);
    // Alpha moves toward the target's too.
    const Color faint = contrastingTint(Color::rgb(0x7EE787, 0x80), white, black);
    EXPECT_GT(faint.a, 0x80);
    // Never reaching 4.5, it stops after 19 steps, short of the target.
    const Color gray = Color::rgb(0x777777);
    ASSERT_LT(contrast(gray, white), 4.5);
    const Color last = contrastingTint(white, white, gray);
    EXPECT_NE(last, gray);
    EXPECT_EQ(last, platform::ui::mix(white, gray, 0.95f));
}

TEST(GitTintTest, EveryBuiltInSchemeReads) {
    for (const theme::Scheme& s : theme::schemes()) {
        for (const M m : {M::added, M::deleted, M::modified, M::conflict}) {
            const theme::Color tint = gitTint(s, m);
            EXPECT_GE(contrast(tint, theme::chrome(s).bg), 4.5) << s.name << " " << int(m);
            EXPECT_EQ(gitTint(s, m), tint);
        }
        EXPECT_EQ(gitTint(s, M::conflict), gitTint(s, M::deleted));
    }
}

// A window's tints follow its scheme across a switch and back.
TEST(GitTintTest, AWindowsTintsFollowItsScheme) {
    GitTints tints;
    for (int round = 0; round < 2; ++round) {
        for (const theme::Scheme& s : theme::schemes()) {
            for (const M m : {M::added, M::deleted, M::modified, M::conflict})
                EXPECT_EQ(tints.of(s, m), gitTint(s, m)) << s.name << " " << int(m);
        }
    }
}

}  // namespace
}  // namespace tolva::app::git
