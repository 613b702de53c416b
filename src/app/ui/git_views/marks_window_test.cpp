/*
 * Checks when marks are read and what the side bar slots answer meanwhile. The fixture ties a
 * window to a project host whose background work sits in a queue, so a test can look at the state
 * while a read is pending and then let it finish with `queue.finish`. Most checks go through the
 * slots, as the tree rows would, and the rest look at the flags of `GitMarks`.
 */
#include "app/ui/git_views/marks_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/model/theme/scheme.h"
#include "app/services/git/git_testing.h"
#include "app/services/project/project_testing.h"
#include "app/ui/git_views/git_tint.h"

namespace tolva::app::git {
namespace {

// A project host whose background work waits in a queue the test drains.
class QueuedHost : public project::fake::Host {
public:
    platform::shell::Poster poster() const override { return queue.poster(); }
    testing::TestQueue queue;
};

class MarksWindowTest : public testing::GitFixture {
protected:
    void SetUp() override {
        GitFixture::SetUp();
        // Registers the host for this window before any read, since `readMarks` does nothing but
        // clear the folders when it finds no host.
        slots_.hosts[ws_.w.get()] = host_;
        view_ = std::make_unique<window::WindowView>(ws_.w);
        view_->scheme = &theme::schemes().front();
        installMarks(ws_.w, *view_, sideBarSlots_);
    }

    App& window() { return *ws_.w; }
    project::Project& project() { return host_->proj; }

    fake::Workspace ws_;
    project::fake::RecordingSlots slots_{*ws_.services};
    std::shared_ptr<QueuedHost> host_ = std::make_shared<QueuedHost>();
    std::unique_ptr<window::WindowView> view_;
    // Declared after `view_`, so it is destroyed first: its tint slot refers to the view.
    sidebar::SideBarSlots sideBarSlots_;
};

TEST_F(MarksWindowTest, ReadsWhileTheFilesPanelShowsOneAtATime) {
    const std::string repo = initRepo("r");
    write("r/f", "1\n");
    project().folders = {repo};
    GitMarks& marks = *marksOf(window());

    // With another panel showing, the request starts no read even though the project has a folder.
    window().side = SidePanel::git;
    readMarks(window());
    EXPECT_FALSE(marks.reading);
    EXPECT_TRUE(sideBarSlots_.markFolders().empty());

    window().side = SidePanel::files;
    readMarks(window());
    EXPECT_TRUE(marks.reading);
    EXPECT_EQ(sideBarSlots_.markFolders(), project().folders);
    // Two more requests while the first read is pending only set `again`; together the three calls
    // lead to two reads.
    readMarks(window());
    readMarks(window());
    EXPECT_TRUE(marks.again);
    // The file is untracked, but its mark is unknown until the first read has been delivered.
    EXPECT_EQ(sideBarSlots_.mark(repo + "/f"), GitMark::none);

    host_->queue.finish(1);
    EXPECT_EQ(sideBarSlots_.mark(repo + "/f"), GitMark::added);
    // The requests during the read made one more.
    EXPECT_TRUE(marks.reading);
    EXPECT_FALSE(marks.again);
    host_->queue.finish(1);
    EXPECT_FALSE(marks.reading);
    // A new read replaces the marks.
    commitAll(repo, "one");
    // After the commit the file equals the committed one, so the fresh read has to take the
    // "added" mark away.
    readMarks(window());
    host_->queue.finish(1);
    EXPECT_EQ(sideBarSlots_.mark(repo + "/f"), GitMark::none);

    // Hiding the panel forgets the folders and keeps the marks.
    write("r/f", "2\n");
    host_->queue.finish(0);
    window().side = SidePanel::none;
    readMarks(window());
    EXPECT_TRUE(sideBarSlots_.markFolders().empty());
    EXPECT_FALSE(marks.reading);
    // The bases survive, so the marks can be answered again as soon as the panel returns.
    EXPECT_FALSE(marks.bases().empty());
}

TEST_F(MarksWindowTest, TintsComeFromTheWindowsScheme) {
    const theme::Scheme& s = *view_->scheme;
    for (const GitMark m : {GitMark::added, GitMark::deleted, GitMark::modified, GitMark::conflict})
        EXPECT_EQ(sideBarSlots_.tint(m), gitTint(s, m));
    // Guards against a slot that gives every mark the same colour.
    EXPECT_NE(sideBarSlots_.tint(GitMark::added), sideBarSlots_.tint(GitMark::deleted));
}

}  // namespace
}  // namespace tolva::app::git
