/*
 * Turns git's porcelain v2 output into the three lists of changes. readStatus runs git and hands
 * the output to parseStatus, which cuts it at NUL bytes with takeEntry, picks the record kind by
 * its first character and takes the path with statusField. One record can put its path in both the
 * staged and the unstaged list.
 */
#include "app/services/git/status.h"

#include "app/services/git/git.h"

namespace tolva::app::git {
namespace {

// Copies are shown as renames and type changes as modifications.
char shownLetter(char letter) {
    if (letter == 'C') return 'R';
    if (letter == 'T') return 'M';
    return letter;
}

// The next NUL-terminated entry of `rest` (all of it when no NUL follows).
std::string_view takeEntry(std::string_view& rest) {
    const size_t end = rest.find('\0');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return entry;
}

}  // namespace

std::string_view statusField(std::string_view record, size_t n) {
    size_t at = 0;
    for (size_t i = 0; i < n; i++) {
        const size_t space = record.find(' ', at);
        if (space == std::string_view::npos) return {};
        at = space + 1;
    }
    return record.substr(at);
}

StatusLists parseStatus(std::string_view output) {
    StatusLists lists;
    auto& conflicts = listOf(lists, Section::Conflicts);
    auto& staged = listOf(lists, Section::Staged);
    auto& unstaged = listOf(lists, Section::Unstaged);
    for (std::string_view rest = output; !rest.empty();) {
        const std::string_view entry = takeEntry(rest);
        // Past this check entry[0] to entry[2] exist; entry[3] is tested for on its own below.
        if (entry.size() <= 2) continue;
        const char x = entry[0] == '?' ? '.' : entry[2];
        const char y = entry[0] == '?' ? '.' : entry.size() > 3 ? entry[3] : '.';
        switch (entry[0]) {
            case '1': {
                const std::string path(statusField(entry, 8));
                if (x != '.') staged.push_back({shownLetter(x), path, {}});
                if (y != '.') unstaged.push_back({shownLetter(y), path, {}});
                break;
            }
            case '2': {
                const std::string path(statusField(entry, 9));
                // A rename takes two entries. The second must be consumed even when unused, or the
                // old path would be read as a record of its own.
                const std::string original(takeEntry(rest));
                if (x != '.') staged.push_back({shownLetter(x), path, original});
                if (y != '.') {
                    // With "RM" the rename is in the index, so the unstaged change starts from the
                    // new path and gets no old one.
                    const bool moved = y == 'R' || y == 'C';
                    unstaged.push_back({shownLetter(y), path, moved ? original : std::string()});
                }
                break;
            }
            case 'u':
                conflicts.push_back({'U', std::string(statusField(entry, 10)), {}});
                break;
            case '?':
                unstaged.push_back({'?', std::string(entry.substr(2)), {}});
                break;
            default:
                break;
        }
    }
    return lists;
}

StatusLists readStatus(std::string_view dir) {
    // With -z git leaves paths unquoted and ends entries with NUL, so spaces and newlines in names
    // survive.
    auto out = runGit(dir, {"status", "--porcelain=v2", "-z", "--untracked-files=all"});
    if (!out) return {};
    return parseStatus(*out);
}

}  // namespace tolva::app::git
