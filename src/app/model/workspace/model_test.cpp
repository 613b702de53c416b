/*
 * Runs random tab, pane, focus, cycle and jump operations on two windows and checks the model's
 * rules after every step. The test keeps its own count of the documents that should exist;
 * checkAll compares it with what the windows hold and calls checkWindow for the rules inside each
 * window. The seed and the step number are reported on failure, so a broken sequence can be run
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/model/workspace/workspace_testing.h"
#include "base/random_testing.h"

namespace tolva::app {
namespace {

// A null document counts as not held, so an empty entry in a checked list fails too.
bool holds(const App& w, const std::shared_ptr<Doc>& d) {
    return d && w.groupOf(d.get()) != nullptr;
}

// The rules every window keeps after every operation.
void checkWindow(const App& w) {
    ASSERT_NE(w.layout, nullptr);
    ASSERT_EQ(int(w.groups.size()), w.layout->cols * w.layout->rows);
    ASSERT_GE(w.focus, 0);
    ASSERT_LT(w.focus, int(w.groups.size()));
    for (const auto& g : w.groups) {
        ASSERT_GE(g->active, -1);
        // The cast keeps the comparison signed: against an unsigned size, -1 would turn into the
        // largest value and fail for an empty pane.
        ASSERT_LT(g->active, int(g->docs.size()));
        // Stricter than a range check: a pane with tabs must have one of them active, and only an
        // empty pane may have -1.
        ASSERT_EQ(g->docs.empty(), g->active == -1);
        if (g->blank) {
            ASSERT_EQ(g->indexOf(g->blank.get()), -1);
        }
    }
    // The check runs one way: each entry must be in some pane and appear once, but a document in a
    // pane need not be listed.
    std::set<const Doc*> seen;
    for (const auto& d : w.mru) {
        ASSERT_TRUE(holds(w, d)) << "stray in mru";
        ASSERT_TRUE(seen.insert(d.get()).second) << "twice in mru";
    }
    if (w.cycle) {
        // A cycle over fewer than two documents would have nowhere to go, so none may exist.
        ASSERT_GE(w.cycle->size(), 2u);
        ASSERT_GE(w.cycleAt, 0);
        ASSERT_LT(w.cycleAt, int(w.cycle->size()));
        std::set<const Doc*> inCycle;
        for (const auto& d : *w.cycle) {
            ASSERT_TRUE(holds(w, d)) << "stray in cycle";
            ASSERT_TRUE(inCycle.insert(d.get()).second);
        }
    }
    if (w.cycleFrom) {
        ASSERT_TRUE(holds(w, w.cycleFrom));
    }
    if (w.focused.doc) {
        ASSERT_GE(w.groupIndex(w.focused.group.get()), 0);
        // The focused document may be the pane's placeholder, which is not among its tabs.
        ASSERT_TRUE(w.focused.group->indexOf(w.focused.doc.get()) >= 0 ||
                    w.focused.group->blank == w.focused.doc);
    }
    for (const auto* list : {&w.jumps.back, &w.jumps.forward}) {
        for (const auto& s : *list)
            ASSERT_TRUE(holds(w, s.doc)) << "stray jump";
    }
    if (w.jumps.last.doc) {
        ASSERT_TRUE(holds(w, w.jumps.last.doc));
    }
}

void checkAll(const Tolva& t, size_t wantDocs) {
    std::set<const Doc*> all;
    size_t count = 0;
    for (const auto& w : t.wins) {
        // A failed ASSERT only returns from the helper it is in; this wrapper makes the caller
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(checkWindow(*w));
        for (const auto& d : w->allDocs()) {
            ++count;
            all.insert(d.get());
        }
    }
    // A document listed twice raises the count but not the set, so the two sizes differ.
    ASSERT_EQ(count, all.size()) << "a document in two groups";
    ASSERT_EQ(count, wantDocs);
}

TEST(WorkspaceModel, RandomTabPaneAndCycleOperations) {
    for (uint64_t seed : tolva::testing::seeds(1, 30)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        fake::Workspace ws;
        auto second = ws.w->openWindow();
        std::vector<std::shared_ptr<App>> wins{ws.w, second};
        // The expected total over both windows, which start with one document between them.
        size_t docs = 1;
        int64_t steps = tolva::testing::steps(300);
        for (int64_t step = 0; step < steps; ++step) {
            // Each step acts through one window, but both are checked afterwards, since a tab move
            // can change the other.
            auto& w = *wins[size_t(rng.below(2))];
            auto all = w.allDocs();
            auto anyDoc = [&]() -> std::shared_ptr<Doc> {
                auto everything = wins[0]->allDocs();
                auto more = wins[1]->allDocs();
                everything.insert(everything.end(), more.begin(), more.end());
                if (everything.empty()) return nullptr;
                return everything[size_t(rng.below(int64_t(everything.size())))];
            };
            // Gives -1 up to the last index: with three documents, -1 to 2. A pick of -1 leaves no
            // document, which is also the only result for an empty window.
            int pick = int(rng.below(int64_t(all.size()) + 1)) - 1;
            auto some = pick >= 0 ? all[size_t(pick)] : nullptr;
            int groupCount = int(w.groups.size());
            switch (rng.below(15)) {
                case 0:
                    w.add(rng.chance(0.5) ? "/f" + std::to_string(step) : "",
                          rng.chance(0.3) ? "x" : "");
                    // Recounted from the windows instead of raised by one, so this step tests the
                    // window rules and not how many documents add creates.
                    docs = 0;
                    for (const auto& x : wins)
                        docs += x->allDocs().size();
                    break;
                case 1:
                    // The expected total drops only when take reports success.
                    if (some && w.take(some)) --docs;
                    break;
                case 2:
                    if (some) w.show(some);
                    break;
                case 3:
                    w.selectTab(int(rng.between(-5, 5)));
                    break;
                case 4:
                    // -1 is no pane index, so the call must cope with a target outside the window
                    // and still keep every rule.
                    w.moveToGroup(int(rng.between(-1, groupCount)));
                    break;
                case 5:
                    w.setLayout(layouts()[size_t(rng.below(int64_t(layouts().size())))]);
                    break;
                case 6:
                    w.newPane();
                    break;
                case 7:
                    w.closePane();
                    break;
                case 8:
                    w.focusGroup(int(rng.between(-1, groupCount)));
                    break;
                case 9:
                    w.cycleTabs(rng.chance(0.5) ? 1 : -1);
                    break;
                case 10:
                    rng.chance(0.5) ? w.commitCycle() : w.cancelCycle();
                    break;
                case 11:
                    w.syncFocus(rng.chance(0.5));
                    break;
                case 12:
                    if (auto d = anyDoc()) {
                        // The document may come from either window, so this can move a tab across
                        // windows; the total must stay the same.
                        w.moveTab(d, int(rng.between(-1, groupCount)), int(rng.between(-1, 6)));
                    }
                    break;
                case 13: {
                    auto& g = *w.groups[size_t(rng.below(groupCount))];
                    if (g.blank && rng.chance(0.5)) {
                        editor::Edit e{0, 0, "typed"};
                        g.blank->state.Document->Edit(std::span(&e, 1));
                        // Text typed into the placeholder must make adopt turn it into a tab, so
                        // one more document is expected. Without the edit, adopt must leave the
                        // total as it was.
                        ++docs;
                    }
                    w.adopt(g);
                    break;
                }
                case 14:
                    w.trackJumps();
                    break;
            }
            ASSERT_NO_FATAL_FAILURE(checkAll(*ws.tolva, docs)) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace tolva::app
