#pragma once

#include <string_view>
#include <vector>

#include "app/services/git/status.h"

// The files one commit changed against its first parent, as the commit view
// lists them and file histories open them.
namespace tolva::app::git {

// The changed paths of `hash` in the repository of `dir` (`git diff-tree -r
// -z -M --name-status --root --diff-merges=first-parent`): a root commit
// against nothing, a merge against its first parent; empty when git fails.
// Runs git: never on the UI thread.
std::vector<GitChange> commitChanges(std::string_view dir, std::string_view hash);

// The changes of one NUL-separated `--name-status -z` answer: a rename or
// copy ("R…", "C…") takes an old and a new path and becomes status 'R'; any
// other status takes one path with its first letter. An empty status, or
// one without all of its paths, ends the list.
std::vector<GitChange> parseCommitChanges(std::string_view output);

}  // namespace tolva::app::git
