#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/git/git_testing.h"
#include "app/ui/git_views/staging.h"

namespace tolva::app::git::testing {

// A repository "r" in the fixture's folder with a window and a Changes tab
// on it; the window runs background work at once unless given a queue.
class StagingFixture : public GitFixture {
protected:
    void SetUp() override {
        GitFixture::SetUp();
        repo = initRepo("r");
        host->root_ = repo;
        changes->root = repo;
    }

    GitPanel panel() const { return {host, changes}; }

    // The status of the repository, into the tab as a read would put it.
    void readTab() {
        changes->files = readStatus(repo);
        changes->dataGen++;
        changes->layRows(false);
    }

    // The NUL-separated names of a `-z` output.
    static std::vector<std::string> nulSplit(std::string_view text) {
        std::vector<std::string> out;
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\0', at), text.size());
            out.emplace_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    }

    // The paths whose index differs from HEAD (from the empty tree before
    // the first commit).
    std::vector<std::string> stagedPaths() {
        const bool born = gitWith(repo, {}, {"rev-parse", "-q", "--verify", "HEAD"}).has_value();
        return nulSplit(git(repo, {"diff", "--cached", "--name-only", "--no-renames", "-z",
                                   born ? "HEAD" : "4b825dc642cb6eb9a060e54bf8d69288fbee4904"}));
    }

    // The message of HEAD, byte for byte.
    std::string headMessage() {
        const std::string raw = git(repo, {"cat-file", "commit", "HEAD"});
        const size_t blank = raw.find("\n\n");
        return blank == std::string::npos ? std::string() : raw.substr(blank + 2);
    }

    std::string repo;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<Changes> changes = std::make_shared<Changes>();
};

}  // namespace tolva::app::git::testing
