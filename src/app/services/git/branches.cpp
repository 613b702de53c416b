/*
 * Runs git's listing commands and turns their text into plain structs for the pickers. Each reader
 * keeps git's answer in a local string, cuts it into views with the helpers here, and copies out
 * what it returns, so no view outlives the text behind it. Git's own order is kept throughout, and
 * the duplicate rule for remote branches and the naming of worktrees both depend on it.
 */
#include "app/services/git/branches.h"

#include <set>
#include <string_view>

#include "app/services/git/git.h"
#include "app/services/git/repo_lock.h"

namespace tolva::app::git {
namespace {

// The lines of `text`, each without its "\n"; a final line without one counts.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    // A closing "\n" adds no empty line, but one in the middle counts: "a\n\nb\n" gives "a", "",
    // "b".
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        out.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

// `line` split at its first `separator`; the second part is empty without one.
std::pair<std::string_view, std::string_view> splitAt(std::string_view line, char separator) {
    const size_t at = line.find(separator);
    if (at == std::string_view::npos) return {line, {}};
    return {line.substr(0, at), line.substr(at + 1)};
}

std::vector<std::string_view> words(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    std::vector<std::string_view> out;
    for (size_t at = text.find_first_not_of(kSpace); at != std::string_view::npos;) {
        // The last word has no space after it, so the search gives npos and `min` turns that into
        // the end of the text.
        const size_t end = std::min(text.size(), text.find_first_of(kSpace, at));
        out.push_back(text.substr(at, end - at));
        at = text.find_first_not_of(kSpace, end);
    }
    return out;
}

// Without a slash, `rfind` gives npos and adding 1 wraps to 0, so the whole path comes back.
std::string lastElement(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

Branches readBranches(const std::string& root) {
    Branches out;
    std::set<std::string, std::less<>> seen;
    const std::string home = cleanPath(root);
    const std::string heads =
        runGit(root, {"for-each-ref", "--sort=-committerdate",
                      "--format=%(refname:lstrip=2)%09%(worktreepath)", "refs/heads"})
            .value_or("");
    for (std::string_view line : lines(heads)) {
        const auto [name, tree] = splitAt(line, '\t');
        if (name.empty()) continue;
        out.local.emplace_back(name);
        seen.emplace(name);
        if (tree.empty()) continue;
        std::string cleaned = cleanPath(tree);
        // The branch checked out in `root` itself has a worktree path too; both sides are cleaned
        // so that "/r/" and "/r" compare equal and it stays out.
        if (cleaned != home) out.elsewhere[std::string(name)] = std::move(cleaned);
    }
    const std::string remotes = runGit(root, {"for-each-ref", "--sort=-committerdate",
                                              "--format=%(refname:lstrip=2)", "refs/remotes"})
                                    .value_or("");
    for (std::string_view word : words(remotes)) {
        // Only the first slash separates the remote: "origin/fix/x" has the branch name "fix/x".
        const size_t slash = word.find('/');
        if (slash == std::string_view::npos) continue;
        const std::string_view name = word.substr(slash + 1);
        // `seen` already holds the local names, and newest comes first, so of two remotes' "topic"
        // the one with the later commit stays.
        if (name == "HEAD" || seen.contains(name)) continue;
        seen.emplace(name);
        out.remote.emplace_back(word);
    }
    return out;
}

std::vector<Stash> readStashes(const std::string& root) {
    std::vector<Stash> out;
    const std::string list =
        runGit(root, {"stash", "list", "--no-ext-diff", "--no-textconv", "--format=%gd%x09%gs"})
            .value_or("");
    for (std::string_view line : lines(list)) {
        if (line.find('\t') == std::string_view::npos) continue;
        const auto [ref, subject] = splitAt(line, '\t');
        out.push_back({std::string(ref), std::string(subject)});
    }
    return out;
}

std::vector<Worktree> readWorktrees(const std::string& root) {
    constexpr std::string_view kHeads = "refs/heads/";
    std::vector<Worktree> out;
    const std::string list = runGit(root, {"worktree", "list", "--porcelain"}).value_or("");
    for (std::string_view line : lines(list)) {
        auto [keyword, value] = splitAt(line, ' ');
        if (keyword == "worktree") {
            std::string path = cleanPath(value);
            // Must be taken before `path` is moved from on the next line.
            std::string name = out.empty() ? "main" : lastElement(path);
            out.push_back({std::move(path), std::move(name), {}});
        } else if (out.empty()) {
            continue;
        } else if (keyword == "branch") {
            if (value.starts_with(kHeads)) value.remove_prefix(kHeads.size());
            out.back().branch = std::string(value);
        } else if (keyword == "bare") {
            // Drops the entry just added; if it was the first, `out` is empty again and the next
            // worktree becomes "main".
            out.pop_back();
        }
    }
    return out;
}

}  // namespace tolva::app::git
