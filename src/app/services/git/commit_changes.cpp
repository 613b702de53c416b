/*
 * Asks git diff-tree for the paths a commit changed and turns its NUL-separated answer into
 * GitChange entries, reading each status and its paths as successive fields of one text.
 */
#include "app/services/git/commit_changes.h"

#include <string>

#include "app/services/git/git.h"

namespace tolva::app::git {
namespace {

// The NUL-separated fields of an answer, one at a time; none once a field
// lacks its NUL (git ends every field with one).
class Fields {
public:
    explicit Fields(std::string_view text) : rest_(text) {}

    bool next(std::string_view& field) {
        const size_t end = rest_.find('\0');
        if (end == std::string_view::npos) {
            if (rest_.empty()) return false;
            field = rest_;
            rest_ = {};
            return true;
        }
        // The NUL is skipped with its field, so two NULs in a row give an empty field, which the
        // parser takes as the end.
        field = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }

private:
    std::string_view rest_;
};

}  // namespace

std::vector<GitChange> commitChanges(std::string_view dir, std::string_view hash) {
    auto out = runGit(dir, {"diff-tree", "-r", "-z", "-M", "--name-status", "--root",
                            "--no-commit-id", "--no-ext-diff", "--no-textconv",
                            "--diff-merges=first-parent", "--end-of-options", std::string(hash)});
    return out ? parseCommitChanges(*out) : std::vector<GitChange>{};
}

std::vector<GitChange> parseCommitChanges(std::string_view output) {
    std::vector<GitChange> changes;
    Fields fields(output);
    std::string_view status, path, oldPath;
    while (fields.next(status) && !status.empty()) {
        if (status[0] == 'R' || status[0] == 'C') {
            // Git prints the old path first, while GitChange takes the new one first: "C100", "x",
            // "y" becomes {'R', "y", "x"}, and the similarity score is dropped.
            if (!fields.next(oldPath) || !fields.next(path)) break;
            changes.push_back({'R', std::string(path), std::string(oldPath)});
            continue;
        }
        if (!fields.next(path)) break;
        changes.push_back({status[0], std::string(path), {}});
    }
    return changes;
}

}  // namespace tolva::app::git
