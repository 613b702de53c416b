// A warm frame allocates nothing: every heap allocation of the test's thread
// is counted while frames are drawn (base/alloc_testing.h).
#include <gtest/gtest.h>

#include "base/alloc_testing.h"
#include "base/clock.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/widgets/sample_app.h"

namespace tolva::platform::ui::widgets {
namespace {

// Allocations while `f` runs on this thread; the first few print where they
// come from.
long allocationsIn(auto&& f) {
    return tolva::testing::allocationsIn(f, 3);
}

// The sample application's window, warmed by a few rebuilt frames (and
// their accessibility trees).
struct WarmWindow {
    text::FakeTextSystem text;
    ManualClock clock;
    SampleApp app{text};
    Window w{[this](Context& c) { return buildSampleApp(c, app); }, clock, text};
    const Size size{1920, 1080};

    WarmWindow() {
        for (int i = 0; i < 5; ++i) {
            w.rebuild();
            w.frame(size);
            (void)w.accessibility();
        }
    }
};

TEST(WarmFrames, NeitherARebuildNorARepaintAllocates) {
    WarmWindow warm;
    Window& w = warm.w;
    SampleApp& app = warm.app;
    const Size size = warm.size;
    ASSERT_GT(w.displayList().ops().size(), 500u);
    EXPECT_EQ(allocationsIn([&] {
                  for (int i = 0; i < 3; ++i) {
                      w.rebuild();
                      w.frame(size);
                  }
              }),
              0)
        << "a rebuilt frame";
    EXPECT_EQ(allocationsIn([&] {
                  for (int i = 0; i < 3; ++i)
                      w.frame(size);
              }),
              0)
        << "an idle repaint";
    // The counter sees what it should: a frame that has to grow does allocate.
    app.titles.resize(600, "a title long enough to need the heap");
    EXPECT_GT(allocationsIn([&] {
                  w.rebuild();
                  w.frame(size);
              }),
              0);
}

TEST(WarmFrames, TheAccessibilityTreeOfARebuiltFrameAllocatesNothing) {
    // Screen readers take the tree after every layout: built again over the
    // last one's storage, a tree like it costs no allocation.
    WarmWindow warm;
    Window& w = warm.w;
    const Size size = warm.size;
    ASSERT_GT(w.accessibility().nodes.size(), 50u);
    EXPECT_EQ(allocationsIn([&] {
                  for (int i = 0; i < 3; ++i) {
                      w.rebuild();
                      w.frame(size);
                      (void)w.accessibility();
                  }
              }),
              0);
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
