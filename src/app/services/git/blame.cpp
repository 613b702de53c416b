/*
 * Turns git's blame of a document's saved text into one shared commit record per line, and formats
 * those records for display. blameFile encodes the text, pipes it to git and passes the output to
 * parseBlame, whose result is kept only if it covers exactly the lines git counts. inlineBlame and
 * blameLabel then make the note and the gutter label from a record. Lengths in both are counted in
 * runes, not bytes, so that cutting never splits a character and padding comes out even.
 */
#include "app/services/git/blame.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <future>
#include <map>

#include "app/messages.h"
#include "app/services/git/git.h"
#include "app/services/git/history.h"
#include "app/services/saving/save.h"
#include "diff/patch_names.h"
#include "fmt/format.h"

namespace tolva::app::git {
namespace {

namespace fs = std::filesystem;

// The whole of `s` must be a number: "12x", an empty string and an overflowing value all give
// none.
std::optional<int64_t> parseInt(std::string_view s) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Tells a header line from a field line: a key of 40 or 64 lowercase hex digits is a commit hash,
// while field names such as "author" are not.
bool isHashKey(std::string_view key) {
    if (key.size() != 40 && key.size() != 64) return false;
    return std::ranges::all_of(
        key, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The next space-separated word of `rest`, taken off it.
std::string_view word(std::string_view& rest) {
    const size_t at = rest.find(' ');
    const std::string_view w = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return w;
}

// Applies one "key value" line of the current commit.
void applyField(Blamed& b, std::string_view key, std::string_view value) {
    if (key == "author") {
        b.author = value;
    } else if (key == "summary") {
        b.subject = value;
    } else if (key == "filename") {
        // A commit's groups may each carry a file name; the first one seen stays.
        if (b.path.empty()) b.path = diff::detail::unquoteName(value);
    } else if (key == "author-mail") {
        if (value.starts_with('<')) value.remove_prefix(1);
        if (value.ends_with('>')) value.remove_suffix(1);
        b.email = value;
    } else if (key == "author-time") {
        b.when = parseInt(value).value_or(0);
    }
}

// Counts the bytes that do not continue a UTF-8 sequence, so "é", two bytes long, counts as one.
size_t runeCount(std::string_view s) {
    return static_cast<size_t>(std::ranges::count_if(
        s, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte length of the first `n` runes of `s`.
size_t runeBytes(std::string_view s, size_t n) {
    // Stops at the first byte of rune `n`, so the cut falls between runes. For "aéb" and n = 2
    // that is byte 3, where "b" starts. A shorter text gives its full size.
    size_t runes = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (runes++ == n) return i;
    }
    return s.size();
}

std::string localDate(int64_t when) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm tm{};
    // The fallback is as wide as an ordinary date, which keeps the label's columns aligned.
    if (!localtime_r(&t, &tm)) return "0000-00-00";
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace

bool Blamed::notCommitted() const {
    return hash.size() == 40 && std::ranges::all_of(hash, [](char c) { return c == '0'; });
}

bool blameable(const Doc& d) {
    if (d.kind != DocKind::text || d.comparison || d.commit || d.results || d.preview) return false;
    if (d.path.empty() || d.base.empty() || d.crEnding) return false;
    return d.saved.LineCount() <= kMaxBlameLines;
}

// "a\nb" has one break and an unfinished last line, so 2; "a\nb\n" has two breaks and nothing
// after them, so 2 as well.
int64_t gitLineCount(const editor::Snapshot& text) {
    const int64_t len = text.Len();
    if (len == 0) return 0;
    const int64_t breaks = text.LineCount() - 1;
    return text.Slice(len - 1, len) == "\n" ? breaks : breaks + 1;
}

BlamedLines parseBlame(std::string_view out, int64_t cap) {
    // One entry beyond `cap` is allowed so that the caller can tell output running past the text
    // from output that fits.
    const int64_t limit = std::max<int64_t>(cap, 0) + 1;
    BlamedLines lines;
    std::map<std::string, std::shared_ptr<Blamed>, std::less<>> byHash;
    std::shared_ptr<Blamed> current;
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        if (end == std::string_view::npos) end = out.size();
        const std::string_view line = out.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.front() == '\t') continue;
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, space);
        std::string_view rest = line.substr(space + 1);
        if (!isHashKey(key)) {
            if (current) applyField(*current, key, rest);
            continue;
        }
        // A header holds the original line, the final line and the line count after the hash; the
        // original line is dropped. With "3 5 2" the final line is 5 and the count 2, so indexes 4
        // and 5 get this commit.
        word(rest);
        const auto final = parseInt(word(rest));
        const int64_t n = std::max<int64_t>(parseInt(word(rest)).value_or(1), 1);
        if (!final || *final <= 0) continue;
        // Groups of the same commit share one record, so fields sent with its first group also
        // serve the later ones.
        auto& found = byHash[std::string(key)];
        if (!found) {
            found = std::make_shared<Blamed>();
            found->hash = key;
            found->shortHash = key.substr(0, 7);
        }
        current = found;
        const int64_t first = std::min(*final - 1, limit);
        const int64_t last = std::min(*final - 1 + n, limit);
        if (static_cast<int64_t>(lines.size()) < last) lines.resize(static_cast<size_t>(last));
        for (int64_t i = first; i < last; ++i)
            lines[static_cast<size_t>(i)] = current;
    }
    return lines;
}

BlameResult blameFile(const std::string& path, const FileEncoding& enc,
                      const editor::Snapshot& saved) {
    auto bytes = fileBytes(saved, false, enc);
    // Blame is given up when the text was encoded as something other than the document's own
    // encoding.
    if (!bytes || bytes->row != &enc) return {};
    std::error_code ec;
    // Links are followed, so git runs in the folder of the real file and is given that file's
    // name.
    fs::path resolved = fs::canonical(path, ec);
    if (ec) resolved = path;
    const std::string dir = resolved.parent_path().string();
    const std::string base = resolved.filename().string();
    // Runs alongside the blame, so the wait is that of the slower command rather than the sum of
    // both.
    auto top = std::async(std::launch::async, [dir] {
        return runGit(dir, {"rev-parse", "--show-toplevel"});
    });
    auto out = gitWith(dir, bytes->bytes,
                       {"-c", "core.quotePath=false", "blame", "--no-ext-diff", "--no-textconv",
                        "--incremental", "--contents", "-", "--", base});
    auto root = top.get();
    if (!out || !root) return {};
    const int64_t count = gitLineCount(saved);
    BlamedLines lines = parseBlame(*out, count);
    // Entries are looked up by line index, so a result that is too short or too long is discarded
    // whole.
    if (static_cast<int64_t>(lines.size()) != count) return {};
    return {fs::path(std::string(trimmed(*root))).lexically_normal().string(), std::move(lines)};
}

std::string cutRunes(std::string_view s, size_t keep, size_t over) {
    if (runeCount(s) <= over) return std::string(s);
    return std::string(s.substr(0, runeBytes(s, keep))) + "…";
}

std::string inlineBlame(const Blamed& b, int64_t now) {
    std::string note = "      ";
    if (b.notCommitted()) return note + BlameNotCommitted();
    note += b.author + ", " + ago(b.when, now);
    // A subject of 60 runes is shown whole; one of 61 becomes 59 runes and "…", which is 60 again.
    if (!b.subject.empty()) note += " • " + cutRunes(b.subject, 59, 60);
    return note;
}

const std::string& blameLabel(Blamed& b) {
    if (!b.label.empty()) return b.label;
    if (b.notCommitted()) return b.label = BlameNotCommitted();
    std::string author = cutRunes(b.author, 11, 12);
    // After the cut the author has at most 12 runes, so the subtraction cannot wrap. "Ann" gets 9
    // spaces.
    author.append(12 - std::min<size_t>(runeCount(author), 12), ' ');
    return b.label = b.shortHash + " " + author + " " + localDate(b.when);
}

}  // namespace tolva::app::git
