/*
 * Reads the commits of a repository or of one file from `git log` into a shared History.
 * readHistory runs git in the background; the continuation it hands back stores the result, unless
 * a newer read has started since. The formats and the parsers must agree on field order and
 * separators. The remaining functions put times into words and settle whether a path lies in a
 * folder or counts as tracked.
 */
#include "app/services/git/history.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <future>

#include "app/messages.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/git/git.h"
#include "app/services/git/hosting.h"

namespace tolva::app::git {
namespace {

namespace fs = std::filesystem;

constexpr char kUnit = '\x1f';
constexpr char kRecord = '\x1e';
constexpr std::string_view kRepoFormat = "--format=%H%x1f%h%x1f%s%x1f%an%x1f%ae%x1f%at%x1e";
// The separator leads here because git prints the file's name after the formatted text, and the
// name must land in its own commit's piece.
constexpr std::string_view kFileFormat = "--format=%x1e%H%x1f%h%x1f%s%x1f%an%x1f%ae%x1f%at";

std::string countArg() {
    return "-n" + std::to_string(kHistoryCount);
}

int64_t parseSeconds(std::string_view s) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

// Calls `each` with every piece of `s` between the separators.
template <class F>
void splitAt(std::string_view s, char sep, F&& each) {
    for (;;) {
        const size_t at = s.find(sep);
        each(s.substr(0, at));
        if (at == std::string_view::npos) return;
        s.remove_prefix(at + 1);
    }
}

bool containsFolded(std::string_view text, std::string_view needle) {
    // An empty needle would be found at the start of any non-empty text, so an empty host would
    // match.
    if (needle.empty()) return false;
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::ranges::search(text, needle, [&](char a, char b) {
               return lower(a) == lower(b);
           }).begin() != text.end();
}

}  // namespace

void History::resetTo(std::string newRoot) {
    // The generation outlives the reset. Starting again from 0 would make the next read number 1,
    // and an older read 1 still under way would pass for it.
    const uint64_t keep = gen;
    *this = History{};
    gen = keep;
    root = std::move(newRoot);
}

void History::clearCommits() {
    commits.clear();
    paths.clear();
    rewind = true;
}

std::optional<Commit> parseCommit(std::string_view record) {
    std::vector<std::string_view> f;
    splitAt(record, kUnit, [&](std::string_view piece) { f.push_back(piece); });
    // Six fields mean five separators; one more inside a subject makes seven, and the commit is
    // left out.
    if (f.size() != 6) return std::nullopt;
    return Commit{std::string(f[0]), std::string(f[1]), std::string(f[2]),
                  std::string(f[3]), std::string(f[4]), parseSeconds(f[5])};
}

std::vector<Commit> parseCommits(std::string_view out) {
    std::vector<Commit> commits;
    splitAt(out, kRecord, [&](std::string_view piece) {
        // Trimming removes the line break git puts between records, which would otherwise start
        // the next hash. The piece after the last separator yields no commit.
        if (auto c = parseCommit(trimmed(piece))) commits.push_back(std::move(*c));
    });
    return commits;
}

FileCommits parseFileCommits(std::string_view out, std::string_view path) {
    FileCommits fc;
    splitAt(out, kRecord, [&](std::string_view piece) {
        const size_t nul = piece.find('\0');
        auto c = parseCommit(piece.substr(0, nul));
        if (!c) return;
        std::string_view rest = nul == std::string_view::npos ? "" : piece.substr(nul + 1);
        if (rest.starts_with('\n')) rest.remove_prefix(1);
        std::string name(rest.substr(0, rest.find('\0')));
        // A commit listed without a name takes the one from the entry before it: "b", none, "a"
        // give "b", "b", "a". The two lists stay equally long.
        if (name.empty()) name = fc.paths.empty() ? std::string(path) : fc.paths.back();
        fc.commits.push_back(std::move(*c));
        fc.paths.push_back(std::move(name));
    });
    return fc;
}

std::vector<Commit> readCommits(const std::string& root) {
    auto out = runGit(root, {"log", "--no-show-signature", "--no-ext-diff", "--no-textconv",
                             countArg(), std::string(kRepoFormat)});
    return out ? parseCommits(*out) : std::vector<Commit>{};
}

FileCommits readFileCommits(const std::string& root, const std::string& path) {
    // Literal pathspecs keep a name such as "a[1]" from being read as a pattern. --follow goes
    // back past renames, so older commits can carry another name.
    auto out = runGit(root, {"--literal-pathspecs", "log", "--no-show-signature", "--no-ext-diff",
                             "--no-textconv", "--follow", countArg(), "-z", "--name-only",
                             std::string(kFileFormat), "--", path});
    return out ? parseFileCommits(*out, path) : FileCommits{};
}

bool onGitHub(const std::string& root) {
    auto out = runGit(root, {"remote", "-v"});
    return out && containsFolded(*out, hosting().webHost);
}

std::string ago(int64_t when, int64_t now) {
    const int64_t d = now - when;
    constexpr int64_t minute = 60, hour = 60 * minute, day = 24 * hour;
    const auto n = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT32_MAX)); };
    if (d < minute) return TimeJustNow();
    if (d < hour) return TimeMinutesAgo(n(d / minute));
    if (d < day) return TimeHoursAgo(n(d / hour));
    if (d < 7 * day) return TimeDaysAgo(n(d / day));
    if (d < 30 * day) return TimeWeeksAgo(n(d / (7 * day)));
    // 364 days still give 364 / 30 = 12 months, while 365 give one year. A time in the future has
    // already come out as just now.
    if (d >= 365 * day) return TimeYearsAgo(n(d / (365 * day)));
    return TimeMonthsAgo(n(d / (30 * day)));
}

void readHistory(const std::shared_ptr<History>& h, const std::string& root,
                 const platform::shell::Poster& poster) {
    if (root != h->root) h->resetTo(root);
    if (root.empty()) return;
    h->stale = false;
    const uint64_t gen = ++h->gen;
    platform::shell::background(
        poster,
        [weak = std::weak_ptr(h), root, file = h->file, gen]() -> platform::shell::Continuation {
            // Asked on a thread of its own, so the two git runs overlap.
            auto remote = std::async(std::launch::async, [root] { return onGitHub(root); });
            FileCommits got;
            if (file.empty()) {
                got.commits = readCommits(root);
            } else {
                got = readFileCommits(root, file);
            }
            const bool github = remote.get();
            return [weak, gen, github, got = std::move(got)]() mutable {
                const auto h = weak.lock();
                // With reads 4 and 5 under way, gen is 5, so read 4 finds a mismatch and stores
                // nothing, whichever ends first.
                if (!h || h->gen != gen) return;
                h->commits = std::move(got.commits);
                h->paths = std::move(got.paths);
                h->github = github;
            };
        });
}

bool inFolder(std::string_view path, std::string_view folder) {
    if (folder.empty() || !path.starts_with(folder)) return false;
    // "/a/bc" starts with "/a/b" but is not inside it, so a slash must follow, unless the folder
    // ends in one, as "/" does.
    return path.size() == folder.size() || path[folder.size()] == '/' || folder.ends_with('/');
}

bool tracked(const App& a, std::string_view root, std::string_view dir, std::string_view path) {
    if (root.empty() || path.empty()) return false;
    if (!inFolder(path, root) && !inFolder(path, dir)) return false;
    const std::shared_ptr<Doc> d = a.docAt(path);
    if (!d || d->kind != DocKind::text || d->comparison || d->commit || !d->base.empty())
        return true;
    // An open text without a base counts as tracked only above this size, where an empty base is
    // not taken to mean that git lacks the file.
    return d->saved.Len() > kMaxDiffBase;
}

std::optional<std::string> relativeIn(const std::string& root, const std::string& path) {
    std::error_code ec;
    // Both sides are resolved, as the comparison below is by text alone; a path that cannot be
    // resolved, such as a deleted file's, is used as it stands.
    fs::path resolved = fs::canonical(path, ec);
    if (ec) resolved = path;
    fs::path base = fs::canonical(root, ec);
    if (ec) base = root;
    const fs::path rel = resolved.lexically_relative(base);
    if (rel.empty() || rel.is_absolute()) return std::nullopt;
    const std::string text = rel.generic_string();
    // Only a whole ".." step leads outside; a name such as "..a" stays inside.
    if (text == ".." || text.starts_with("../")) return std::nullopt;
    return text;
}

}  // namespace tolva::app::git
