#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/git/status.h"
#include "platform/shell/background.h"

// The Changes tab's model: the status lists of the window's repository, laid
// out as rows (flat or as a folder tree), with a selection kept by key.
namespace tolva::app::git {

// A row's identity, stable across layouts: the file's path for a file row,
// the folder's path and "/" for a folder row, empty for a section header.
struct ChangeKey {
    Section sec = Section::Conflicts;
    std::string path;

    friend auto operator<=>(const ChangeKey&, const ChangeKey&) = default;
};

// One row of the list. A file row names its change by index, so laying out
// tens of thousands of rows copies no paths; the rows are read together with
// the `files` they were laid out from (`Changes::keyOf`, `Changes::changeOf`).
struct ChangeRow {
    Section sec = Section::Conflicts;
    // A file row's index in its section's list; -1 for other rows.
    int32_t change = -1;
    // A folder row's folder, without the final "/"; else empty.
    std::string dir;
    // Indent level, 0 at the top.
    int depth = 0;

    // A row with neither file nor folder heads a section.
    bool header() const { return change < 0 && dir.empty(); }
};

// Orders paths as the tree shows them: component by component, folders
// before files at each level (also before a file of the same name), then
// bytewise. A strict weak order; negative, 0 or positive.
int treeCompare(std::string_view a, std::string_view b);

// A window's Changes tab. UI thread.
struct Changes {
    // The repository root shown.
    std::string root;
    StatusLists files;
    // Generation of status reads.
    uint64_t gen = 0;
    // The selected rows, by key.
    std::set<ChangeKey> sel;
    // The current row's index in `rows`; -1 for none. Not moved when the rows
    // change.
    int64_t cur = -1;
    std::vector<ChangeRow> rows;
    // The `dataGen` the rows were laid out for; 0 before the first layout.
    uint64_t rowsGen = 0;
    // Raised when `files` are replaced or a folder is collapsed or expanded.
    uint64_t dataGen = 0;
    // Whether `rows` are the tree form.
    bool rowsTree = false;
    // Folder rows the user collapsed (true) or expanded again (false).
    std::map<ChangeKey, bool> closed;
    // The commit box.
    std::string message;
    bool amend = false;
    std::string draft;
    uint64_t amendGen = 0;
    bool amendLoaded = false;
    bool committing = false;

    // Lays `rows` out again: per non-empty section a header, then its files in
    // git's order (flat) or sorted by `treeCompare` under their folders, the
    // rows below a collapsed folder left out (tree).
    void layRows(bool tree);
    // `layRows(tree)` when the rows were never laid out, are older than the
    // data, or of the other form.
    void ensureRows(bool tree);
    // The changes of `sec` the selection covers: selected themselves or under
    // a selected folder. Always empty for the conflicts.
    std::vector<GitChange> chosen(Section sec) const;
    // `chosen` that also covers the conflicts.
    std::vector<GitChange> covered(Section sec) const;
    // The identity of `row`: a file's path, a folder's path and "/", or empty
    // for a header.
    ChangeKey keyOf(const ChangeRow& row) const;
    // The change a file row shows; none for other rows and for an index the
    // lists no longer hold.
    const GitChange* changeOf(const ChangeRow& row) const;
    // Whether the folder row of `key` is collapsed.
    bool isClosed(const ChangeKey& key) const;
    // Collapses or expands the folder row of `key`, raising `dataGen`.
    void setClosed(const ChangeKey& key, bool value);
    // Empties everything for the repository `newRoot`, keeping `gen`, raising
    // `amendGen`, with no current row.
    void reset(std::string newRoot);
};

// How `readChanges` reads a root's status (a double in tests).
using StatusRead = std::function<StatusLists(const std::string& root)>;

// Reads the status of `root` in the background into `changes` (held
// weakly). A root other than the panel's resets the panel first; an empty
// root reads nothing. Only the newest read's result is applied, raising
// `dataGen`. UI thread.
void readChanges(const std::shared_ptr<Changes>& changes, const std::string& root,
                 const platform::shell::Poster& poster, StatusRead read = {});

// What a save or a git command calls to bring the worktree views up to date:
// the Changes tab of `root` is read again when the git panel shows, and the
// window reloads its open "staged" and "unstaged" views of `root`. UI thread.
void readWorktree(const std::shared_ptr<Changes>& changes, const std::string& root, bool panelShows,
                  const platform::shell::Poster& poster,
                  const std::function<void(const std::string& root)>& reloadViews,
                  StatusRead read = {});

}  // namespace tolva::app::git
