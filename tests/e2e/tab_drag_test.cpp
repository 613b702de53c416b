// Tabs dragged between real windows of the real `tolva` under the virtual X
// server, by xdotool: a tab dropped beside every bar opens alone in a new
// window of the same size under the pointer; a tab dropped on the other
// window's bar moves there and that window takes the focus; the only tab
// of a window moves the window with the pointer and, dropped on the other
// window's bar, merges there as the emptied window closes. A picture of the
// floating copy mid-drag stays in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "e2e_testing.h"

namespace {

using namespace tolva::e2e;

// Where the tabs lie in a new window: the side bar's 220 pixels, then
// tabs 200 wide while they fit; their row's centre line.
constexpr int kBarX = 220;
constexpr int kTabY = 45;
int tabX(int i) {
    return kBarX + 100 + 200 * i;
}

std::string output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(command.c_str(), "r"), ::pclose);
    if (!p) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p.get()))
        out += buf;
    return out;
}

std::vector<std::string> windowsNamed(const std::string& pattern) {
    std::vector<std::string> ids;
    std::istringstream in(
        output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null"));
    for (std::string id; in >> id;)
        ids.push_back(id);
    return ids;
}

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};

std::optional<Geometry> geometryOf(const std::string& id) {
    const std::string out = output("xdotool getwindowgeometry --shell " + id);
    Geometry g;
    if (std::sscanf(out.c_str(), "WINDOW=%*d\nX=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &g.x, &g.y, &g.w,
                    &g.h) != 4)
        return std::nullopt;
    return g;
}

// Presses at `from`, moves to `to` in small steps with the program given
// time to draw, then releases; `midway` runs before the last step.
void drag(int fx, int fy, int tx, int ty, const std::function<void()>& midway = {}) {
    sh("xdotool mousemove " + std::to_string(fx) + " " + std::to_string(fy) + " mousedown 1");
    std::this_thread::sleep_for(150ms);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
        const int x = fx + (tx - fx) * i / steps, y = fy + (ty - fy) * i / steps;
        if (i == steps && midway) midway();
        sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(40ms);
    }
    std::this_thread::sleep_for(200ms);
    sh("xdotool mouseup 1");
    std::this_thread::sleep_for(500ms);
}

TEST(TabDragReal, TearOffDropOnAnotherWindowAndMergeASingleTabWindow) {
    Sandbox box;
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"})
        writeAll(box.work() / name, std::string(name) + "\n");
    const pid_t pid = box.start({"alpha.txt", "beta.txt", "gamma.txt"});
    ASSERT_TRUE(sh("timeout 60 xdotool search --sync --name 'gamma.txt' > /dev/null"));
    const std::vector<std::string> first = windowsNamed("gamma.txt");
    ASSERT_EQ(first.size(), 1u);
    const std::string one = first[0];
    sh("xdotool windowmove --sync " + one + " 0 0");
    std::this_thread::sleep_for(500ms);
    const std::optional<Geometry> g1 = geometryOf(one);
    ASSERT_TRUE(g1);

    // Gamma, the third tab, dropped well below every bar: its own window.
    const std::string shot = std::string(TOLVA_ARTIFACT_DIR) + "/e2e-tab-drag-floating.png";
    drag(g1->x + tabX(2), g1->y + kTabY, 800, 420,
         [&] { sh("import -window root '" + shot + "'"); });
    ASSERT_TRUE(eventually([&] { return windowsNamed("\\.txt").size() == 2; }))
        << "no window of its own for the torn-off tab";
    ASSERT_TRUE(eventually([&] { return windowsNamed("gamma.txt").size() == 1; }));
    const std::string two = windowsNamed("gamma.txt")[0];
    EXPECT_NE(two, one);
    const std::optional<Geometry> g2 = geometryOf(two);
    ASSERT_TRUE(g2);
    EXPECT_EQ(g2->w, g1->w);
    EXPECT_EQ(g2->h, g1->h);
    // The tab lies under the pointer where it was held.
    const int grabX = tabX(2) - (kBarX + 400);
    EXPECT_NEAR(g2->x + kBarX + grabX, 800, 3);
    EXPECT_NEAR(g2->y + kTabY, 420, 3);

    // Beta dropped on the other window's bar, beyond its tab: moved there,
    // shown, and that window focused.
    drag(g1->x + tabX(1), g1->y + kTabY, g2->x + 800, g2->y + kTabY);
    EXPECT_TRUE(eventually([&] { return windowsNamed("beta.txt") == std::vector{two}; }))
        << "beta is not the other window's current tab";
    EXPECT_TRUE(eventually([&] { return output("xdotool getwindowfocus").starts_with(two); }))
        << "the other window has not taken the focus";
    EXPECT_TRUE(eventually([&] { return windowsNamed("alpha.txt") == std::vector{one}; }));

    // Alpha, the first window's only tab: the window follows the pointer,
    // and dropped on the other bar it merges, the emptied window closing.
    drag(g1->x + tabX(0), g1->y + kTabY, g2->x + 900, g2->y + kTabY);
    EXPECT_TRUE(eventually([&] { return windowsNamed("\\.txt").size() == 1; }))
        << "the emptied window is still open";
    EXPECT_TRUE(eventually([&] { return windowsNamed("alpha.txt") == std::vector{two}; }));

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(waitFor(pid, 20s), 0);
}

}  // namespace
