// The editor's accessibility node, built again for a frame that changed
// nothing, allocates nothing: screen readers ask for the tree after every
// layout, a caret blink's too. Every heap allocation of the test's thread is
// counted (base/alloc_testing.h).
#include <gtest/gtest.h>

#include <string>

#include "base/alloc_testing.h"
#include "editor/view/widget_testing.h"

namespace tolva::editor {
namespace {

TEST(AccessAlloc, TheTreeOfARebuiltEditorAllocatesNothing) {
    std::string text;
    for (int i = 0; i < 400; i++)
        text += "line " + std::to_string(i) + " of some text\n";
    testing::EditorWindow w(text);
    w.focus();
    auto& window = w.h->window();
    for (int i = 0; i < 5; i++) {
        window.rebuild();
        w.h->frame();
        (void)window.accessibility();
    }
    const platform::ui::AccessTree& tree = window.accessibility();
    const auto docs = tree.findByRole(platform::ui::Role::Document);
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0]->value, text);
    ASSERT_GT(docs[0]->lineBoxes.size(), 10u);
    window.rebuild();
    w.h->frame();
    EXPECT_EQ(tolva::testing::allocationsIn([&] { (void)window.accessibility(); }, 3), 0);
}

}  // namespace
}  // namespace tolva::editor
