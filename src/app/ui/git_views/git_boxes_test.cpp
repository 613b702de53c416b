/*
 * Checks each field of the two git message boxes, so a change to the button order or to an index
 * shows up here. The expected strings are written out as literals.
 */
#include "app/ui/git_views/git_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolva::app::git {
namespace {

namespace widgets = platform::ui::widgets;

TEST(GitBoxesTest, AConfirmationIsAWarningWhoseCommandIsDestructive) {
    const widgets::MessageBox box = confirmBox({.message = "Discard changes?",
                                                .detail = "They cannot be restored.",
                                                .okLabel = "Discard"});
    EXPECT_EQ(box.type, widgets::MessageType::Warning);
    EXPECT_EQ(box.title, "");
    EXPECT_EQ(box.message, "Discard changes?");
    EXPECT_EQ(box.detail, "They cannot be restored.");
    // The order matters as much as the labels: the indexes checked below point into this list, 0
    // at Discard and 1 at Cancel.
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Discard", "Cancel"}));
    EXPECT_EQ(box.defaultButton, 0);
    EXPECT_EQ(box.cancelButton, 1);
    EXPECT_EQ(box.destructive, std::vector<int>{0});
}

TEST(GitBoxesTest, AFailureIsAnErrorWithOneButton) {
    const widgets::MessageBox box =
        failureBox({.title = "git pull failed", .message = {}, .detail = "CONFLICT"});
    EXPECT_EQ(box.type, widgets::MessageType::Error);
    EXPECT_EQ(box.title, "git pull failed");
    EXPECT_EQ(box.message, "");
    EXPECT_EQ(box.detail, "CONFLICT");
    // With an empty list, index 0 as both default and cancel stands for the single OK button.
    EXPECT_TRUE(box.buttons.empty()) << "one OK";
    EXPECT_EQ(box.defaultButton, 0);
    EXPECT_EQ(box.cancelButton, 0);
    EXPECT_TRUE(box.destructive.empty());
}

}  // namespace
}  // namespace tolva::app::git
