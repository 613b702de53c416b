#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/file_dialogs.h"
#include "platform/shell/test_dir.h"

// The real zenity under the virtual X server: its save dialog opens with the
// suggested path and Enter, pressed by xdotool as a user would, answers it.
namespace tolva::platform::shell {
namespace {

TEST(RealZenity, TheSaveDialogAnswersTheSuggestedPath) {
    const char* searchPath = std::getenv("PATH");
    const std::string path = searchPath != nullptr ? searchPath : "";
    if (findProgram("zenity", path).empty() || findProgram("xdotool", path).empty()) {
        GTEST_SKIP() << "zenity or xdotool is not installed";
    }
    TestDir dir;
    const std::string suggested = (dir.path() / "a new file.txt").string();
    // Enter once zenity's window shows; the dialog belongs to no window of ours.
    std::thread user([] {
        (void)std::system(
            "w=$(timeout 20 xdotool search --sync --onlyvisible --class zenity | head -1) && "
            "sleep 0.5 && (xdotool windowactivate --sync \"$w\" 2>/dev/null || "
            "xdotool windowfocus --sync \"$w\") && xdotool key --window \"$w\" Return");
    });
    std::optional<Result<std::vector<std::string>>> answer;
    pickSave(Poster(), "", suggested, PickOptions{}, path,
             [&](Result<std::vector<std::string>> got) { answer = std::move(got); });
    user.join();
    ASSERT_TRUE(answer) << "without a window the answer comes at once";
    ASSERT_TRUE(*answer) << answer->error().message;
    EXPECT_EQ(**answer, std::vector<std::string>{suggested});
}

}  // namespace
}  // namespace tolva::platform::shell
