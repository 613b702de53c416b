/*
 * Checks the wiring end to end: with the slots filled, opening a real temporary file must record
 * it as recent and watch its folder, and the save slot must reload it over an edit. A second
 * workspace sharing the same services then checks that replacing an untitled tab closes its
 * preview.
 */
#include "app/services/reload/follow.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/opening/open.h"
#include "app/services/reload/docwatch.h"
#include "app/services/saving/save.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;

// Previews a document.
class PreviewFor : public AttachedView {
public:
    explicit PreviewFor(std::shared_ptr<Doc> src) : src_(std::move(src)) {}
    std::string title() const override { return "preview"; }
    bool shows(const Doc& d) const override { return src_.get() == &d; }

private:
    std::shared_ptr<Doc> src_;
};

TEST(FollowFiles, OpeningSavingAndTheModelReachFollowing) {
    std::string tmpl = (fs::temp_directory_path() / "tolva-follow-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string path = tmpl + "/a.txt";
    std::ofstream(path) << "one\n";
    fake::Workspace ws;
    ws.services->docWatch.docWatchEnabled = [](const App&) { return true; };
    // Dropping the task keeps watch work from running, so only the registration in docWatches is
    // tested.
    ws.services->docWatch.newTask = [](std::function<void()>) {};
    followFiles(*ws.tolva);
    open(*ws.w, {path});
    EXPECT_EQ(ws.tolva->recent.Files, std::vector<std::string>{path});
    ASSERT_EQ(ws.tolva->docWatches.size(), 1u);
    EXPECT_EQ(ws.tolva->docWatches.begin()->first, fs::canonical(tmpl).string());

    auto d = ws.w->current();
    ASSERT_TRUE(d);
    // The edit makes the document dirty, so the test also shows that the Reload answer discards
    // unsaved changes.
    d->state.Document->Set("mine\n");
    std::ofstream(path, std::ios::trunc) << "theirs\n";
    ASSERT_TRUE(ws.services->save.reloadFromDisk);
    ws.services->save.reloadFromDisk(*ws.w, d);
    EXPECT_EQ(d->state.Document->String(), "theirs\n");

    // An untitled tab replaced by an opened file closes its previews.
    fake::Workspace other{.services = ws.services};
    followFiles(*other.tolva);
    auto blank = other.w->newFile();
    auto preview = newDoc("", "");
    preview->preview = std::make_shared<PreviewFor>(blank);
    other.w->groups[0]->docs.push_back(preview);
    // The untitled document is shown again so that it, not the preview, is current when the file
    // opens.
    other.w->show(blank);
    open(*other.w, {path});
    EXPECT_EQ(other.w->groupOf(preview.get()), nullptr);

    // Both workspaces may hold watches on the folder, so they are cancelled before it is removed.
    for (auto* t : {ws.tolva.get(), other.tolva.get()}) {
        for (auto& [folder, cancel] : t->docWatches)
            cancel();
    }
    fs::remove_all(tmpl);
}

}  // namespace
}  // namespace tolva::app
