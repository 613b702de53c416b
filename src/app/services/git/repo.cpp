/*
 * Chooses the folder a window follows and reads its repository state with git, away from the UI
 * thread. `readGit` gives each read a generation number and applies the result only while that
 * number is current, so a slow old read cannot replace a newer one. `readRepo` does the reading
 * and leaves fields empty or 0 where git gave no usable answer. The text helpers return views, so
 * the git output must outlive them.
 */
#include "app/services/git/repo.h"

#include <charconv>
#include <thread>

#include "app/services/git/git.h"
#include "app/services/git/repo_lock.h"

namespace tolva::app::git {
namespace {

std::string_view spaceTrimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t start = text.find_first_not_of(kSpace);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(kSpace) - start + 1);
}

// Yields one element more than there are line breaks. "a\n" gives "a" and "", which is why
// `readRepo` trims the answer before it counts lines.
std::vector<std::string_view> answerLines(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t at = 0;;) {
        const size_t nl = text.find('\n', at);
        // On the last line `nl` is npos; the length is then still larger than what remains, and
        // substr stops at the end.
        out.push_back(text.substr(at, nl - at));
        if (nl == std::string_view::npos) return out;
        at = nl + 1;
    }
}

// Reads a decimal integer after optional white space; false (and `value`
// untouched) when there is none.
bool scanCount(std::string_view& text, int64_t& value) {
    // Blank text gives npos here; the minimum turns that into the size, since substr throws for a
    // start past the end.
    text = text.substr(std::min(text.size(), text.find_first_not_of(" \t\r\n\v\f")));
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc()) return false;
    text = text.substr(static_cast<size_t>(end - text.data()));
    return true;
}

}  // namespace

GitCall runGitCall() {
    return [](std::string_view dir, std::vector<std::string> args) {
        return runGit(dir, std::move(args));
    };
}

GitRepo readRepo(const std::string& dir, const GitCall& git) {
    Result<std::string> top = fail("not run"), head = fail("not run"), sync = fail("not run");
    {
        // Each thread writes only its own result, and all three join at the end of this block, so
        // the results need no lock afterwards. `git` is called from three threads at once and must
        // allow that.
        std::jthread a([&] {
            top = git(dir, {"rev-parse", "--path-format=absolute", "--show-toplevel", "--git-dir",
                            "--git-common-dir"});
        });
        std::jthread b([&] { head = git(dir, {"symbolic-ref", "--quiet", "--short", "HEAD"}); });
        std::jthread c([&] {
            sync = git(dir, {"rev-list", "--left-right", "--count", "HEAD...@{upstream}"});
        });
    }
    GitRepo repo;
    repo.dir = dir;
    if (!top) return repo;
    const std::vector<std::string_view> parts = answerLines(spaceTrimmed(*top));
    if (parts.size() != 3) return repo;
    repo.root = cleanPath(parts[0]);
    repo.tree = "main";
    // A linked worktree has its own git folder, such as /r/.git/worktrees/t beside the common
    // /r/.git; with the root /w/t its name is "t".
    if (parts[1] != parts[2]) repo.tree = repo.root.substr(repo.root.rfind('/') + 1);
    // symbolic-ref fails when HEAD is detached.
    if (!head) head = git(dir, {"rev-parse", "--short", "HEAD"});
    if (head) repo.branch = std::string(spaceTrimmed(*head));
    if (sync) {
        std::string_view rest = *sync;
        // The left count belongs to HEAD, so "2\t3" means 2 ahead and 3 behind. "7 x" gives 7 and
        // 0, and "x 1" gives 0 and 0.
        if (scanCount(rest, repo.ahead)) scanCount(rest, repo.behind);
    }
    return repo;
}

std::string gitDir(const std::vector<std::string>& folders,
                   const std::optional<std::string>& commitRoot, std::string_view activePath) {
    if (commitRoot) return *commitRoot;
    if (folders.empty()) return {};
    if (folders.size() == 1 || activePath.empty()) return folders.front();
    const std::string* best = nullptr;
    for (const std::string& f : folders) {
        // The byte after the prefix must end a path element, so "/a/b" does not hold "/a/bc/f".
        // The size test comes first and keeps the index in range.
        const bool holds = activePath.starts_with(f) &&
                           (activePath.size() == f.size() || activePath[f.size()] == '/');
        if (holds && (!best || f.size() > best->size())) best = &f;
    }
    return best ? *best : folders.front();
}

void readGit(const std::shared_ptr<RepoState>& state, const std::string& dir,
             const platform::shell::Poster& poster, std::function<void()> refreshViews) {
    GitRepo& git = state->git;
    if (dir != git.dir) {
        GitRepo fresh;
        fresh.dir = dir;
        // Continues the old count; starting again at 0 could let a read for the previous folder
        // match later.
        fresh.gen = git.gen + 1;
        git = std::move(fresh);
    }
    if (dir.empty()) return;
    const bool hadRoot = !git.root.empty();
    if (hadRoot) refreshViews();
    const uint64_t g = ++git.gen;
    std::weak_ptr<RepoState> weak = state;
    background(poster, [dir, g, hadRoot, weak, read = state->read,
                        refreshViews = std::move(refreshViews)]() mutable {
        GitRepo found = read(dir);
        return platform::shell::Continuation(
            [found = std::move(found), g, hadRoot, weak, refreshViews]() mutable {
                const std::shared_ptr<RepoState> state = weak.lock();
                // A newer read or a change of folder has raised the number since this read began.
                if (!state || state->git.gen != g) return;
                found.gen = g;
                // Must be compared before the record is replaced.
                const bool moved = found.root != state->git.root;
                state->git = std::move(found);
                if (hadRoot && !moved) return;
                refreshViews();
            });
    });
}

}  // namespace tolva::app::git
