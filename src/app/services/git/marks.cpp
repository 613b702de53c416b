/*
 * Works out the git marks of absolute paths in a file tree. readGitBases finds the repository of
 * each folder, reads one status per repository and follows nested repositories in further passes,
 * with parseTreeStatus turning git's output into marks by repository-relative path. GitMarks keeps
 * the resulting bases and answers a lookup by walking up to the nearest one, without running git.
 * Names on both sides are brought to composed Unicode form, since keys must match byte for byte.
 */
#include "app/services/git/marks.h"

#include <algorithm>
#include <future>
#include <optional>
#include <set>

#include "app/services/git/git.h"
#include "app/services/git/status.h"
#include "platform/unicode/nfc.h"

namespace tolva::app::git {

namespace {

using platform::unicode::toNfc;

// A status letter as a mark: copies count as renames, type changes as
// modifications.
GitMark letterMark(char letter) {
    switch (letter) {
        case '.':
            return GitMark::none;
        case 'A':
        case 'R':
        case 'C':
            return GitMark::added;
        case 'D':
            return GitMark::deleted;
        default:
            return GitMark::modified;
    }
}

// `path` and every folder above it, up to the top (""), take at least `m`.
void raise(MarkMap& marks, std::string_view path, GitMark m) {
    // For "a/b" the turns mark "a/b", "a" and "", each keeping the heavier of its old and new
    // mark; the empty path ends the loop.
    for (;;) {
        auto [it, made] = marks.try_emplace(std::string(path), m);
        if (!made) it->second = std::max(it->second, m);
        if (path.empty()) return;
        const size_t slash = path.rfind('/');
        path = slash == path.npos ? std::string_view() : path.substr(0, slash);
    }
}

std::string_view withoutTrailingSlash(std::string_view s) {
    if (s.ends_with('/')) s.remove_suffix(1);
    return s;
}

// A scanned folder: where it is, its repository's top folder and its path
// inside that repository.
struct Place {
    std::string dir, top, prefix;
};

std::optional<Place> placeOf(const std::string& folder) {
    auto out =
        runGit(folder, {"rev-parse", "--path-format=absolute", "--show-toplevel", "--show-prefix"});
    if (!out) return std::nullopt;
    std::string_view text = *out;
    // Only the last newline goes. At the top folder the prefix line is empty, so stripping both
    // would leave no separator and the folder would count as outside a repository.
    if (text.ends_with('\n')) text.remove_suffix(1);
    const size_t cut = text.find('\n');
    if (cut == text.npos) return std::nullopt;
    return Place{folder, std::string(text.substr(0, cut)), toNfc(text.substr(cut + 1))};
}

}  // namespace

GitMark GitBase::mark(std::string_view key) const {
    if (!marks) return GitMark::none;
    if (auto it = marks->find(key); it != marks->end()) return it->second;
    // Only ignored passes down, because git may name an ignored folder without its contents:
    // "build/deep/x.o" finds nothing at "build/deep", then ignored at "build". A modified folder
    // says nothing about an unlisted file in it. Stopping at slash 0 keeps slash - 1 from wrapping
    // round.
    for (size_t slash = key.rfind('/'); slash != key.npos && slash > 0;
         slash = key.rfind('/', slash - 1)) {
        auto it = marks->find(key.substr(0, slash));
        if (it != marks->end() && it->second == GitMark::ignored) return GitMark::ignored;
    }
    return GitMark::none;
}

TreeStatus parseTreeStatus(std::string_view output) {
    TreeStatus s;
    std::vector<std::string_view> records;
    for (size_t at = 0; at < output.size();) {
        size_t end = output.find('\0', at);
        if (end == output.npos) end = output.size();
        records.push_back(output.substr(at, end - at));
        at = end + 1;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string_view rec = records[i];
        if (rec.size() <= 2) continue;
        std::string path;
        GitMark m = GitMark::none;
        switch (rec[0]) {
            case '1':
            case '2': {
                const bool renamed = rec[0] == '2';
                // Skipped before the length check, or a source path such as "? x" would be parsed
                // as a record of its own.
                if (renamed) ++i;  // the path it was renamed or copied from
                // The code below reads up to rec[8], so a cut-off record such as "1 M" is dropped.
                if (rec.size() < 9) continue;
                path = toNfc(statusField(rec, renamed ? 9 : 8));
                // The index and working tree letters are weighed together: "AM" gives modified,
                // ".D" gives deleted.
                m = std::max(letterMark(rec[2]), letterMark(rec[3]));
                // A submodule is read too when files inside it are changed or untracked. "SC.."
                // means just that another commit is checked out, so there is nothing inside to
                // mark.
                if (rec[5] == 'S' && (rec[7] == 'M' || rec[8] == 'U')) s.repos.push_back(path);
                break;
            }
            case '?': {
                const std::string_view raw = rec.substr(2);
                path = toNfc(withoutTrailingSlash(raw));
                // git does not descend into an untracked repository.
                if (raw.ends_with('/')) s.repos.push_back(path);
                m = GitMark::added;
                break;
            }
            case 'u':
                path = toNfc(statusField(rec, 10));
                m = GitMark::conflict;
                break;
            case '!': {
                // Ignored does not replace a heavier mark, and the continue skips raise, so the
                // folders above stay as they are.
                auto [it, made] = s.marks.try_emplace(toNfc(withoutTrailingSlash(rec.substr(2))),
                                                      GitMark::ignored);
                if (!made && it->second == GitMark::none) it->second = GitMark::ignored;
                continue;
            }
            default:
                continue;
        }
        if (path.empty()) continue;
        raise(s.marks, path, m);
    }
    return s;
}

TreeStatus readTreeStatus(const std::string& top) {
    auto out = runGit(
        top, {"status", "--porcelain=v2", "-z", "--untracked-files=all", "--ignored=matching"});
    return out ? parseTreeStatus(*out) : TreeStatus{};
}

GitBases readGitBases(const std::vector<std::string>& folders) {
    std::vector<std::future<std::optional<Place>>> asked;
    for (const auto& folder : folders)
        asked.push_back(std::async(std::launch::async, placeOf, folder));
    std::vector<Place> places;
    for (auto& f : asked)
        if (auto p = f.get()) places.push_back(std::move(*p));

    GitBases bases;
    std::map<std::string, std::shared_ptr<const TreeStatus>> read;
    while (!places.empty()) {
        std::map<std::string, std::future<TreeStatus>> reading;
        for (const auto& p : places)
            if (!read.contains(p.top) && !reading.contains(p.top))
                reading.emplace(p.top, std::async(std::launch::async, readTreeStatus, p.top));
        for (auto& [top, f] : reading)
            read.emplace(top, std::make_shared<const TreeStatus>(f.get()));

        std::vector<Place> next;
        for (auto& p : places) {
            std::string key = toNfc(p.dir);
            // A folder met twice (a nested repository that is a project
            // folder too) is scanned once, so no pass can repeat forever.
            if (bases.contains(key)) continue;
            std::shared_ptr<const TreeStatus> status = read.at(p.top);
            // The pointer shares ownership of the whole status but points at its marks, so the
            // folders of one repository use a single map without a copy.
            bases.emplace(
                std::move(key),
                GitBase{std::shared_ptr<const MarkMap>(status, &status->marks), p.prefix});
            for (const auto& r : status->repos) {
                // With prefix "sub/" the nested "sub/lib" becomes the folder plus "/lib";
                // repositories outside the scanned folder are passed over.
                if (!r.starts_with(p.prefix) || r.size() == p.prefix.size()) continue;
                std::string dir = p.dir + "/" + r.substr(p.prefix.size());
                // A nested repository's folder is its own top, hence the empty prefix and no call
                // to placeOf.
                next.push_back(Place{dir, dir, ""});
            }
        }
        places = std::move(next);
    }
    return bases;
}

void GitMarks::setBases(GitBases bases) {
    bases_ = std::move(bases);
    cache_.clear();
}

GitMark GitMarks::mark(std::string_view path) {
    if (bases_.empty()) return GitMark::none;
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    if (cache_.empty()) cache_.reserve(64);
    const GitMark m = computeMark(toNfc(path));
    cache_.emplace(std::string(path), m);
    return m;
}

GitMark GitMarks::computeMark(const std::string& path) const {
    std::string_view dir = path;
    for (;;) {
        const size_t slash = dir.rfind('/');
        if (slash == dir.npos) break;
        const std::string_view parent = dir.substr(0, slash == 0 ? 1 : slash);
        if (parent == dir) break;
        // The nearest base above wins, so a file in a nested repository is looked up there. With
        // base "/w/r/mixed" and prefix "mixed/", the path "/w/r/mixed/old.txt" gives the key
        // "mixed/old.txt".
        if (auto it = bases_.find(parent); it != bases_.end()) {
            std::string_view rest = std::string_view(path).substr(parent.size());
            while (rest.starts_with('/'))
                rest.remove_prefix(1);
            return it->second.mark(it->second.prefix + std::string(rest));
        }
        dir = parent;
    }
    // Reached when no folder above is a base. A nested repository's own folder therefore shows the
    // outer repository's mark, while a topmost base looks itself up: "mixed/" becomes "mixed", and
    // the empty prefix the top folder's key.
    if (auto it = bases_.find(path); it != bases_.end())
        return it->second.mark(withoutTrailingSlash(it->second.prefix));
    return GitMark::none;
}

}  // namespace tolva::app::git
