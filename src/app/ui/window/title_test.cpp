/*
 * Follows the title through a chain of changes to one fake window, recording each text handed to
 * the setter. The steps build on one another, so their order matters: later ones edit, move or
 * show documents that earlier ones made.
 */
#include "app/ui/window/title.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"

namespace tolva::app::window {
namespace {

// The file opened below must lie in the folder that the title shortens to "~", so an unset or
// empty HOME falls back to /root.
std::string home() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/root";
}

TEST(Title, FollowsTheActiveDocument) {
    fake::Workspace ws;
    // `syncTitle` does nothing while the model has no native window.
    ws.w->win = std::make_shared<NativeWindow>();
    std::vector<std::string> set;
    auto setTitle = [&](std::string_view t) { set.emplace_back(t); };
    TitleCache cache;
    auto sync = [&] { syncTitle(*ws.w, cache, setTitle); };

    struct Step {
        const char* name;
        std::function<void()> act;
        std::string want;
    };
    // Outside the steps, because one step fills them and a later one uses them.
    std::shared_ptr<Doc> untitled, file;
    const Step steps[] = {
        {"no document", [] {}, "Tolva"},
        {"an untitled document", [&] { untitled = ws.w->newFile(); }, "untitled"},
        {"modified", [&] { untitled->state.Document->Set("x"); }, "untitled \u2022"},
        {"a file under home", [&] { file = ws.open(home() + "/src/a.go", "a"); }, "~/src/a.go"},
        {"modified file", [&] { file->state.Document->Set("b"); }, "~/src/a.go \u2022"},
        {"outside home", [&] { file->path = "/etc/hosts"; }, "/etc/hosts \u2022"},
        {"back to the untitled one", [&] { ws.w->show(untitled); }, "untitled \u2022"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        sync();
        EXPECT_EQ(cache.title, s.want);
        ASSERT_FALSE(set.empty());
        // Checks the text the window was given as well as the cached one, since the two could
        // part.
        EXPECT_EQ(set.back(), s.want);
    }
    // Nothing changes from here on, so two more calls must add none.
    const std::size_t calls = set.size();
    sync();
    sync();
    EXPECT_EQ(set.size(), calls) << "setTitle only on a change";
}

TEST(Title, WaitsForTheNativeWindow) {
    fake::Workspace ws;
    TitleCache cache;
    int calls = 0;
    syncTitle(*ws.w, cache, [&](std::string_view) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(titleText(nullptr), "Tolva");
}

}  // namespace
}  // namespace tolva::app::window
