/*
 * Pins the text format of the frame log and the way it reaches disk. Small accessibility trees
 * made by logNode and logTree go through formatTreeLines, and the resulting node lines are then
 * framed by formatFrameBlock with a frame's numbers. The results are compared as whole strings, so
 * a changed separator, field order or rounding fails a case. The remaining tests cover the
 * argument that names the log's folder, and FrameLog itself, whose file is read back with readLog
 * from a test directory.
 */
#include "app/program/startup/frame_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/shell/test_dir.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;

// With the defaults a node prints four 0 bounds, "-" for its states and an empty last field.
ui::AccessNode logNode(ui::Role role, std::string label, ui::Rect bounds = {},
                       ui::AccessStates states = ui::states::None, std::string value = {}) {
    ui::AccessNode n;
    n.role = role;
    n.label = std::move(label);
    n.bounds = bounds;
    n.states = states;
    n.value = std::move(value);
    return n;
}

// Nodes joined as `parents` says (-1: the root), in the order given.
ui::AccessTree logTree(std::vector<ui::AccessNode> nodes, std::vector<int> parents) {
    ui::AccessTree t;
    t.nodes = std::move(nodes);
    for (std::size_t i = 0; i < parents.size(); ++i) {
        t.nodes[i].parent = parents[i];
        // Links both ways, in index order: parents {-1, 0, 0, 2} give node 0 the children 1 and 2,
        // and node 2 the child 3. A parent has to be an index into the nodes given.
        if (parents[i] >= 0) t.nodes[std::size_t(parents[i])].children.push_back(int(i));
    }
    return t;
}

TEST(FrameLog, NodeLines) {
    const std::string longValue(300, 'x');
    // "中" takes bytes 199 to 201: the cut falls inside it.
    const std::string wideValue = std::string(199, 'a') + "中" + "tail";
    // `scale` multiplies the bounds before they are rounded: at 2, the bounds 10.3, 0.2, 99.75 and
    // 20 become 20.6, 0.4, 199.5 and 40, printed as 21, 0, 200 and 40.
    struct Case {
        const char* name;
        ui::AccessTree tree;
        float scale;
        std::string want;
    };
    // A line holds the depth, role, four bounds, states, label and value, separated by tabs. That
    // is why tabs, line breaks and backslashes inside a text have to come out escaped.
    const Case cases[] = {
        {"empty", {}, 1, ""},
        {"escapes",
         logTree(
             {logNode(ui::Role::Button, "a\tb\nc\\d\re", {1, 2, 3, 4}, ui::states::None, "v\tw")},
             {-1}),
         1, "node\t0\tbutton\t1\t2\t3\t4\t-\ta\\tb\\nc\\\\d\\re\tv\\tw\n"},
        {"states in bit order",
         logTree({logNode(ui::Role::Checkbox, "Wrap", {},
                          ui::states::Focused | ui::states::Checked | ui::states::MultiLine)},
                 {-1}),
         1, "node\t0\tcheckbox\t0\t0\t0\t0\tmultiline,checked,focused\tWrap\t\n"},
        {"every state", logTree({logNode(ui::Role::Pane, "", {}, 0xFF)}, {-1}), 1,
         "node\t0\tpane\t0\t0\t0\t0\t"
         "multiline,readonly,checked,selected,disabled,expanded,invalid,focused\t\t\n"},
        {"value cut to 200 bytes",
         logTree({logNode(ui::Role::Document, "a.txt", {}, ui::states::None, longValue)}, {-1}), 1,
         "node\t0\tdocument\t0\t0\t0\t0\t-\ta.txt\t" + std::string(200, 'x') + "\n"},
        {"value cut at a character start",
         logTree({logNode(ui::Role::Document, "", {}, ui::states::None, wideValue)}, {-1}), 1,
         "node\t0\tdocument\t0\t0\t0\t0\t-\t\t" + std::string(199, 'a') + "\n"},
        {"bounds scaled and rounded",
         logTree({logNode(ui::Role::Tab, "标签", {10.3f, 0.2f, 99.75f, 20})}, {-1}), 2,
         "node\t0\ttab\t21\t0\t200\t40\t-\t标签\t\n"},
        // Tree order follows the children, whatever the order of the nodes.
        {"depth first",
         logTree({logNode(ui::Role::Pane, "root"), logNode(ui::Role::Group, "late"),
                  logNode(ui::Role::Group, "first"), logNode(ui::Role::Text, "deep")},
                 {-1, 0, 0, 2}),
         1,
         "node\t0\tpane\t0\t0\t0\t0\t-\troot\t\n"
         "node\t1\tgroup\t0\t0\t0\t0\t-\tlate\t\n"
         "node\t1\tgroup\t0\t0\t0\t0\t-\tfirst\t\n"
         "node\t2\ttext\t0\t0\t0\t0\t-\tdeep\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatTreeLines(c.tree, c.scale), c.want);
    }
}

TEST(FrameLog, ChildrenOutOfRangeOrRepeatedAreSkipped) {
    ui::AccessTree t =
        logTree({logNode(ui::Role::Pane, "root"), logNode(ui::Role::Text, "a")}, {-1, 0});
    // With two nodes, 7 and -3 are no indexes, the second 1 is a repeat, and 0 is the root itself,
    // which would make the walk circle. What remains is one line for each node.
    t.nodes[0].children = {1, 7, -3, 1, 0};
    EXPECT_EQ(formatTreeLines(t, 1),
              "node\t0\tpane\t0\t0\t0\t0\t-\troot\t\n"
              "node\t1\ttext\t0\t0\t0\t0\t-\ta\t\n");
}

TEST(FrameLog, Blocks) {
    // The three durations are printed as plain microsecond counts, so 1500us becomes 1500.
    FrameStamp s{12, 4194313, 1765900000123, 1100, 760, {1500us, 230us, 4us}};
    const std::string head =
        "frame\t12\twindow\t4194313\tat\t1765900000123\tsize\t1100\t760\t"
        "build\t1500\tlayout\t230\tpaint\t4\ttree\t";
    const std::string lines = "node\t0\tpane\t0\t0\t1100\t760\t-\t\t\n";
    EXPECT_EQ(formatFrameBlock(s, lines, false), head + "new\n" + lines + "end\n");
    // With the flag set, the node lines are left out although they are passed in.
    EXPECT_EQ(formatFrameBlock(s, lines, true), head + "same\nend\n");
}

TEST(FrameLog, Option) {
    struct Case {
        std::vector<std::string> args;
        // An absent folder and a bad argument are different results: without the option the call
        // succeeds with nullopt, while `error` expects the call itself to fail, as for "--e2e="
        // with no path after it.
        std::optional<std::filesystem::path> want;
        bool error = false;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"a.txt", "-n"}, std::nullopt},
        {{"--e2e=/tmp/run", "a.txt"}, "/tmp/run"},
        {{"--e2e=one", "--e2e=two"}, "two"},
        // After "--" it is a path.
        {{"--", "--e2e=x"}, std::nullopt},
        {{"--e2e"}, std::nullopt},
        {{"--e2e="}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto got = frameLogFolder(c.args);
        ASSERT_EQ(got.has_value(), !c.error);
        if (got) {
            EXPECT_EQ(*got, c.want);
        }
    }
}

std::string readLog(const std::filesystem::path& p) {
    // Binary mode keeps the line ends as they were written, so the comparison sees the file's own
    // bytes.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FrameLog, AppendsToAFolderItMakes) {
    platform::shell::TestDir dir;
    const auto folder = dir.path() / "run" / "e2e";
    {
        // The inner scope lets go of this log before the folder is opened again, so the second
        // open meets an existing file and has to add to it.
        auto log = FrameLog::open(folder);
        ASSERT_TRUE(log) << log.error().message;
        (*log)->append("frame\t1\nend\n");
        (*log)->append("frame\t2\nend\n");
    }
    auto again = FrameLog::open(folder);
    ASSERT_TRUE(again);
    (*again)->append("frame\t3\nend\n");
    // `again` is still open here, so an appended block must be readable without closing the log.
    EXPECT_EQ(readLog(folder / "frames.log"), "frame\t1\nend\nframe\t2\nend\nframe\t3\nend\n");
}

TEST(FrameLog, AFolderThatCannotBeMadeIsAnError) {
    platform::shell::TestDir dir;
    // An ordinary file takes the place of a parent folder, so the folder below it cannot be
    // created.
    std::ofstream(dir.path() / "file") << "x";
    auto log = FrameLog::open(dir.path() / "file" / "e2e");
    ASSERT_FALSE(log);
    EXPECT_NE(log.error().message.find("file"), std::string::npos);
}

}  // namespace
}  // namespace tolva::app
