/*
 * Runs switchWorktree on a fake host that starts in worktree "/w/a" and moves to "/w/b". Each case
 * opens documents in order, then checks which one is active, that the project was replaced and
 * that the git state was read last. The expected document is given as an index into the opened
 * ones, so the table depends on the opening order.
 */
#include "app/services/git/worktree_switch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/services/git/branch_testing.h"

namespace tolva::app::git {
namespace {

using testing::FakeBranchHost;

class CommitTitle : public AttachedView {
public:
    std::string title() const override { return "commit"; }
};

// One document opened before the switch: a file, or a commit view of a root.
struct Opened {
    std::string path;
    std::string commitRoot;
};

TEST(SwitchWorktreeTest, AForeignCommitViewGivesWayToTheNewestDocumentOfTheWorktree) {
    const std::string a = "/w/a", b = "/w/b";
    struct Case {
        const char* name;
        // Opened in order, so the last is active and the first least recent.
        std::vector<Opened> docs;
        // The index of the document active afterwards; -1 for a new empty one.
        int active;
    };
    // Paths match by whole folder names: "/w/b2/z.txt" and the parent "/w" are outside "/w/b",
    // while the commit root "/w/b/" is cleaned and counts as "/w/b". In the first case x.txt wins
    // over old.txt because it was opened later.
    const Case cases[] = {
        {"the newest file of the worktree",
         {{b + "/old.txt", ""}, {b + "/x.txt", ""}, {a + "/y.txt", ""}, {"", a}},
         1},
        {"a commit view of the worktree counts", {{b + "/x.txt", ""}, {"", b + "/"}, {"", a}}, 1},
        {"nothing of the worktree: a new empty document",
         {{a + "/y.txt", ""}, {"/w/b2/z.txt", ""}, {"/w", ""}, {"", a}},
         -1},
        {"the worktree folder itself is a document of it", {{b, ""}, {"", a}}, 0},
        {"a commit view of the worktree stays", {{b + "/x.txt", ""}, {"", b}}, 1},
        {"any other document stays", {{b + "/x.txt", ""}, {a + "/y.txt", ""}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<FakeBranchHost>();
        App& w = *host->workspace.w;
        std::vector<std::shared_ptr<Doc>> docs;
        for (const Opened& o : c.docs) {
            docs.push_back(host->workspace.open(o.path));
            // With no commit root the document stays a plain file; the rest makes it a commit
            // view.
            if (o.commitRoot.empty()) continue;
            docs.back()->kind = DocKind::commit;
            docs.back()->commit = std::make_shared<CommitTitle>();
            // Keyed by raw pointer; `docs` keeps the document alive for the whole case.
            host->commitRoots[docs.back().get()] = o.commitRoot;
        }
        host->project->proj.folders = {a};
        // A nonzero start shows that the generation goes on rising instead of starting over.
        host->project->proj.gen = 7;
        const size_t tabs = w.allDocs().size();

        switchWorktree(host, b);

        EXPECT_EQ(host->project->proj.folders, std::vector<std::string>{b});
        EXPECT_GT(host->project->proj.gen, 7u) << "a new project, whose index raised it again";
        EXPECT_TRUE(host->project->proj.jump);
        EXPECT_EQ(host->log.back(), "readGit");
        if (c.active >= 0) {
            EXPECT_EQ(w.current(), docs[size_t(c.active)]);
            // Switching to an open document must not add one; only the fallback below adds exactly
            // one.
            EXPECT_EQ(w.allDocs().size(), tabs);
        } else {
            ASSERT_NE(w.current(), nullptr);
            EXPECT_TRUE(w.current()->path.empty());
            EXPECT_EQ(w.current()->kind, DocKind::text);
            EXPECT_EQ(w.allDocs().size(), tabs + 1);
        }
    }
}

}  // namespace
}  // namespace tolva::app::git
