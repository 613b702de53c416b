/*
 * Builds the web address of lines in a file at HEAD and finds out whether that page matches what
 * the user has. readPermalink resolves the file, asks git for its place in the repository and the
 * commit, and lets permalinkUrl put the address together. Two more git calls then fill in the
 * pushed and unchanged flags.
 */
#include "app/services/git/permalink.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "app/services/git/git.h"
#include "app/services/git/github.h"
#include "platform/net/url.h"

namespace tolva::app::git {

namespace {

// Kept in lower case with the dot, the form isMarkup compares against.
constexpr std::array<std::string_view, 17> kMarkupExtensions = {
    ".md",        ".markdown", ".mdown",   ".mkdn", ".rst", ".adoc",
    ".asciidoc",  ".org",      ".textile", ".rdoc", ".pod", ".creole",
    ".mediawiki", ".wiki",     ".ipynb",   ".csv",  ".tsv"};

std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

}  // namespace

bool isMarkup(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == path.npos ? path : path.substr(slash + 1);
    // The last dot decides: "x.md.bak" is not markup, while a file named just ".md" is.
    const size_t dot = name.rfind('.');
    if (dot == name.npos) return false;
    return std::ranges::find(kMarkupExtensions, lower(name.substr(dot))) != kMarkupExtensions.end();
}

std::string permalinkUrl(std::string_view web, std::string_view hash, std::string_view path,
                         int64_t first, int64_t last) {
    std::string url = fmt::format("{}/blob/{}", web, hash);
    // Each piece is escaped by itself so that the slashes between them survive: "a b/c#d.txt"
    // becomes "/a%20b/c%23d.txt".
    for (size_t at = 0; at <= path.size();) {
        size_t end = std::min(path.find('/', at), path.size());
        url += '/';
        url += platform::net::pathEscape(path.substr(at, end - at));
        at = end + 1;
    }
    // The query has to stand before the "#" or it would become part of the fragment.
    if (isMarkup(path)) url += "?plain=1";
    url += fmt::format("#L{}", first + 1);
    if (last > first) url += fmt::format("-L{}", last + 1);
    return url;
}

PermalinkRead readPermalink(const std::string& path, int64_t first, int64_t last) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::canonical(path, ec);
    if (ec) file = path;
    const std::string folder = file.parent_path().string();
    const std::string name = file.filename().string();

    const GithubRemote repo = githubRepo(folder);
    if (repo.web.empty()) return NoGithubRemote{};
    auto out = runGit(folder, {"rev-parse", "--show-prefix", "HEAD"});
    if (!out) return out.error();
    std::string_view text = *out;
    if (text.ends_with('\n')) text.remove_suffix(1);
    // The first line is the folder's prefix, empty at the top folder, and the second is the commit
    // hash.
    const size_t cut = text.find('\n');
    const std::string_view prefix = text.substr(0, cut);
    const std::string_view hash = cut == text.npos ? std::string_view() : text.substr(cut + 1);

    Permalink link;
    link.url = permalinkUrl(repo.web, hash, std::string(prefix) + name, first, last);
    auto branches = runGit(
        folder, {"branch", "-r", "--contains", std::string(hash), "--list", repo.remote + "/*"});
    link.pushed = branches && !trimmed(*branches).empty();
    // The name is taken literally, so "*" or "[" in it cannot match other files. With --quiet the
    // exit status alone tells whether there is a difference.
    link.unchanged = runGit(folder, {"--literal-pathspecs", "diff", "--no-ext-diff",
                                     "--no-textconv", "--quiet", "HEAD", "--", name})
                         .has_value();
    return link;
}

}  // namespace tolva::app::git
