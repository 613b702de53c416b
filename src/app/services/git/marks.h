#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The git state of the file tree: which files and folders of a window's
// project folders (and of repositories nested in them) are added, deleted,
// modified, in conflict or ignored.
namespace tolva::app::git {

// Ordered by weight: a folder takes the heaviest mark found below it.
enum class GitMark : uint8_t { none, ignored, added, deleted, modified, conflict };

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using MarkMap = std::unordered_map<std::string, GitMark, StringHash, std::equal_to<>>;

// One scanned folder: the marks of its repository by repository-relative path
// ("/" separators, no trailing "/", "" for the top folder; shared by every
// folder of one repository) and the folder's path inside the repository as
// git prints it ("sub/dir/", empty at the top).
struct GitBase {
    std::shared_ptr<const MarkMap> marks;
    std::string prefix;

    // The mark of a repository-relative key: its own, else ignored when a
    // folder above it is ignored, else none.
    GitMark mark(std::string_view key) const;
};

using GitBases = std::map<std::string, GitBase, std::less<>>;

// What one status read of a repository gives: the marks, and the
// repository-relative paths of nested repositories to read as well.
struct TreeStatus {
    MarkMap marks;
    std::vector<std::string> repos;
};

// Parses `git status --porcelain=v2 -z --untracked-files=all
// --ignored=matching`. Changed, renamed, untracked and unmerged paths raise
// their folders up to the top (""); ignored ones do not.
TreeStatus parseTreeStatus(std::string_view output);

// The status of the repository whose top folder is `top`; a failure reads
// as no marks. Runs git.
TreeStatus readTreeStatus(const std::string& top);

// The bases of `folders`: every folder inside a repository and every nested
// repository below one, each repository read once, repositories of one pass
// in parallel. Folders outside any repository are left out. Runs git: never
// on the UI thread.
GitBases readGitBases(const std::vector<std::string>& folders);

// A window's marks. UI thread only.
class GitMarks {
public:
    // The project folders of the last request; empty while the files panel
    // is hidden.
    std::vector<std::string> folders;
    bool reading = false;
    // A request came during the read: one more read follows it.
    bool again = false;

    // Replaces the bases and forgets every answer.
    void setBases(GitBases bases);
    const GitBases& bases() const { return bases_; }
    // The mark of an absolute path (none outside every base), cached until
    // the bases change.
    GitMark mark(std::string_view path);

private:
    GitMark computeMark(const std::string& path) const;

    GitBases bases_;
    MarkMap cache_;
};

}  // namespace tolva::app::git
