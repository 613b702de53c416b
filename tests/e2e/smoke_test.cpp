// The real `tolva` under the virtual X server with a home, data and runtime
// folder of its own: it opens a CRLF file from its command line, takes a key
// and Ctrl+S (the file keeps its CRLF endings), a second launch hands its
// file over and ends with status 0, and a SIGTERM ends the first with status
// 0 and a session that lists both files. A screenshot of the window stays
// in the build folder for review.
#include <gtest/gtest.h>

#include "e2e_testing.h"

namespace {

using namespace tolva::e2e;

TEST(Tolva, OpensTypesSavesAndKeepsItsSession) {
    Sandbox box;
    const fs::path file = box.work() / "crlf.txt";
    writeAll(file, "one\r\ntwo\r\n");

    const pid_t first = box.start({"crlf.txt"});
    ASSERT_TRUE(sh("timeout 60 xdotool search --sync --name 'crlf.txt' windowfocus --sync %1"))
        << "no window titled after the file";
    ASSERT_TRUE(sh("xdotool type --delay 50 x && xdotool key --delay 50 ctrl+s"));
    EXPECT_TRUE(eventually([&] { return readAll(file) == "xone\r\ntwo\r\n"; }))
        << "saved: " << readAll(file);

    // A second launch hands its file over and ends; the first window shows it.
    writeAll(box.work() / "second.txt", "from the second launch\n");
    const pid_t second = box.start({"second.txt:1:6"});
    EXPECT_EQ(waitFor(second, 20s), 0);
    EXPECT_TRUE(sh("timeout 20 xdotool search --sync --name 'second.txt' > /dev/null"))
        << "the first window does not show the handed-over file";

    std::this_thread::sleep_for(500ms);
    const std::string shot = std::string(TOLVA_ARTIFACT_DIR) + "/e2e-smoke.png";
    EXPECT_TRUE(sh("import -window root '" + shot + "'"));

    ASSERT_EQ(::kill(first, SIGTERM), 0);
    EXPECT_EQ(waitFor(first, 20s), 0);
    const std::string session = readAll(box.session());
    EXPECT_NE(session.find(file.string()), std::string::npos) << session;
    EXPECT_NE(session.find((box.work() / "second.txt").string()), std::string::npos) << session;
}

}  // namespace
