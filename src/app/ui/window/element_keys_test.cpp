/*
 * Checks that element numbers are drawn once, survive moves between groups and windows and differ
 * between kinds of objects, and that address keys tell values apart.
 */
#include "app/ui/window/element_keys.h"

#include <gtest/gtest.h>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/ui/terminal/dock.h"

namespace tolva::app::window {
namespace {

TEST(ElementKeys, ADocumentKeepsItsIdentityWhereverItGoes) {
    fake::Workspace ws;
    ws.w->setLayout(*layoutNamed("Columns: 2"));
    auto d = ws.open("/tmp/a.txt", "a");
    const DocElemKey before = key(*d);
    // One move inside the window and one into another window: neither may draw a new number.
    ws.w->moveTab(d, 1, 0);
    EXPECT_EQ(key(*d), before);
    auto other = ws.tolva->newWindow();
    other->moveTab(d, 0, 0);
    EXPECT_EQ(key(*d), before);

    // A new document starts at 0, and only asking for its key draws a number.
    Doc fresh;
    EXPECT_EQ(fresh.keyAny, 0u);
    const DocElemKey drawn = key(fresh);
    EXPECT_NE(static_cast<std::uint64_t>(drawn), 0u);
    EXPECT_EQ(key(fresh), drawn);
    terminal::TermTab t;
    Group g;
    EXPECT_NE(static_cast<std::uint64_t>(key(t)), static_cast<std::uint64_t>(key(g)))
        << "one counter for all three";
    EXPECT_NE(elementKey(key(t)), elementKey(drawn));
}

TEST(ElementKeys, OtherValuesByAddress) {
    int a = 0, b = 0;
    EXPECT_EQ(addressKey(&a), addressKey(&a));
    EXPECT_NE(addressKey(&a), addressKey(&b));
    // With start position 0, rfind tests the prefix alone.
    EXPECT_EQ(addressKey(&a).rfind("0x", 0), 0u);
}

}  // namespace
}  // namespace tolva::app::window
