/*
 * Runs mapSel and mapLine over hand-made lists of changes, with tables that concentrate on the
 * edges, where an offset or line touches a change.
 */
#include "editor/document/sel_map.h"

#include <gtest/gtest.h>

namespace tolva::editor {
namespace {

// One change replacing old [os, oe) with new [ns, ne); lines left 0.
AppliedChange replaced(int64_t os, int64_t oe, int64_t ns, int64_t ne) {
    return {os, oe, ns, ne, 0, 0, 0, 0, false, false};
}

TEST(MapSel, Table) {
    // "abcdef": insert "XY" at 2, delete [4, 5).
    const std::vector<AppliedChange> edits = {replaced(2, 2, 2, 4), replaced(4, 5, 6, 6)};
    struct Case {
        const char* name;
        Sel in, want;
    };
    // The backward range has its anchor at 6 and its head at 2. The head goes behind "XY" to 4;
    // the anchor gains two bytes and loses one, giving 7.
    const Case cases[] = {
        {"caret before", {1, 1, 5, 7}, {1, 1, 5, 7}},
        {"caret at the insertion goes behind it", {2, 2, -1, 3}, {4, 4, -1, 3}},
        {"caret after moves", {3, 3, -1, 2}, {5, 5, -1, 2}},
        {"caret at the end of a deletion", {5, 5, -1, 2}, {6, 6, -1, 2}},
        {"range keeps insertion at its end outside", {0, 2, -1, 2}, {0, 2, -1, 2}},
        {"range keeps insertion at its start outside", {2, 3, -1, 2}, {4, 5, -1, 2}},
        {"backward range stays backward", {6, 2, 9, 4}, {7, 4, 9, 4}},
        {"range deleted whole collapses", {4, 5, -1, 2}, {6, 6, -1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapSel(c.in, edits), c.want);
    }
}

TEST(MapLine, Table) {
    // Lines 2..4 replaced by lines 2..3; line 8 gains one line below its start.
    AppliedChange shrink{10, 30, 10, 20, 2, 4, 2, 3, false, false};
    AppliedChange grow{50, 50, 40, 45, 8, 8, 7, 8, false, false};
    AppliedChange atLineStart{60, 70, 55, 57, 10, 11, 9, 10, false, true};
    const std::vector<AppliedChange> edits = {shrink, grow, atLineStart};
    struct Case {
        int64_t line, want;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2},  {3, 3},   {4, 3},  {5, 4},
                          {8, 7}, {9, 9}, {10, 9}, {11, 10}, {12, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(mapLine(c.line, edits), c.want);
    }
    EXPECT_EQ(mapLine(7, {}), 7);
}

}  // namespace
}  // namespace tolva::editor
