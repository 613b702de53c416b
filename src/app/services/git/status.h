#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What differs in a work tree, as `git status` reports it.
namespace tolva::app::git {

// One changed path.
struct GitChange {
    // 'M' modified, 'A' added, 'D' deleted, 'R' renamed or copied, 'U'
    // unmerged, '?' untracked (git's 'C' is kept as 'R', 'T' as 'M').
    char status = 'M';
    // The path inside the repository, "/" separated, byte for byte as git
    // prints it.
    std::string path;
    // The path before a rename or copy; empty otherwise.
    std::string oldPath;

    bool operator==(const GitChange&) const = default;
};

// A list of the Changes tab; also the order of the lists on screen.
enum class Section : uint8_t { Conflicts, Staged, Unstaged };

inline constexpr size_t kSections = 3;

// The changes of each section, indexed by `Section`, each in git's order.
using StatusLists = std::array<std::vector<GitChange>, kSections>;

// The lists of `section`.
inline std::vector<GitChange>& listOf(StatusLists& lists, Section section) {
    return lists[static_cast<size_t>(section)];
}
inline const std::vector<GitChange>& listOf(const StatusLists& lists, Section section) {
    return lists[static_cast<size_t>(section)];
}

// The status of the work tree holding `dir` (`git status --porcelain=v2 -z
// --untracked-files=all`); all lists empty when git fails. Any thread but the
// UI thread.
StatusLists readStatus(std::string_view dir);

// The lists of one `git status --porcelain=v2 -z` output. Entries of two bytes
// or fewer and records of other kinds (headers, ignored files) are skipped.
StatusLists parseStatus(std::string_view output);

// The text of `record` after its first `n` spaces (which may hold spaces
// itself); empty when it has fewer than `n`.
std::string_view statusField(std::string_view record, size_t n);

}  // namespace tolva::app::git
