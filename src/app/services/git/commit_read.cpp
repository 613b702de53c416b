/*
 * Builds the content of a commit, staged or unstaged view by joining a change list, one parsed
 * diff and the texts of both sides. readCommit walks the change list, looks each path up in the
 * patch and decides whether the file gets hunks, is read from disk or is folded. Blobs are only
 * noted during that walk and fetched afterwards in one batch, so the request order must match the
 * index kept per file. The unstaged view looks for large files before the diff, so that the diff
 * can leave them out.
 */
#include "app/services/git/commit_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <future>
#include <unordered_map>

#include "app/model/files/text_decoding.h"
#include "app/services/git/cat_file.h"
#include "app/services/git/commit_changes.h"
#include "app/services/git/git.h"
#include "editor/syntax/languages.h"
#include "platform/sys/read_file.h"

namespace tolva::app::git {
namespace {

// Decides the diff command, how blobs are named and whether the new side comes from git or from
// disk.
enum class ViewKind : uint8_t { commit, staged, unstaged };

// Binary detection looks no further than this.
constexpr size_t kSniff = 8000;

// Worktree files are read in pieces of this size.
constexpr size_t kReadPiece = size_t(1) << 16;

ViewKind kindOf(std::string_view hash) {
    if (hash == kStaged) return ViewKind::staged;
    if (hash == kUnstaged) return ViewKind::unstaged;
    return ViewKind::commit;
}

std::string onDisk(const std::string& root, std::string_view path) {
    return root + "/" + std::string(path);
}

// Only offsets 0 to 7999 are searched; a first NUL at offset 8000 goes unnoticed and the bytes
// count as text.
bool hasNul(std::string_view bytes) {
    return bytes.substr(0, kSniff).find('\0') != std::string_view::npos;
}

bool startsWithUtf16Mark(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// What a view reads before its diff: the change list, what stays out of
// the diff, the message, and the revisions of the two sides.
struct Listing {
    std::vector<GitChange> changes;
    std::set<std::string> excluded;
    std::string body;
    // Put before ":path" to name a blob. The staged view leaves newRev empty, since ":path" is
    // git's name for the index entry; the unstaged view uses neither.
    std::string oldRev, newRev;
};

Listing listChanges(const std::string& root, std::string_view hash, ViewKind kind) {
    Listing l;
    switch (kind) {
        case ViewKind::commit: {
            // The message is read on a second thread while diff-tree runs on this one. Capturing
            // `root` by reference works because get() waits for that thread before the function
            // returns.
            auto message = std::async(std::launch::async, [&root, h = std::string(hash)] {
                return runGit(root,
                              {"show", "-s", "--no-show-signature", "--no-color", "--no-ext-diff",
                               "--no-textconv", "--format=%B", "--end-of-options", h});
            });
            l.changes = commitChanges(root, hash);
            if (auto body = message.get()) l.body = *body;
            // "^" is the first parent, the same side that --diff-merges=first-parent compares
            // with. For a root commit it names nothing, and the old texts read as empty.
            l.oldRev = std::string(hash) + "^";
            l.newRev = std::string(hash);
            break;
        }
        case ViewKind::staged:
            l.changes = std::move(listOf(readStatus(root), Section::Staged));
            l.oldRev = "HEAD";
            break;
        case ViewKind::unstaged: {
            // One status answer serves both the unstaged and the conflict list, so the two
            // describe the same moment.
            StatusLists lists = readStatus(root);
            l.changes = std::move(listOf(lists, Section::Unstaged));
            // Both large and conflicted paths must be known before the diff runs, because they
            // become its exclusions.
            l.excluded = largeWorktreeChanges(root, l.changes);
            for (const GitChange& c : listOf(lists, Section::Conflicts))
                l.excluded.insert(c.path);
            break;
        }
    }
    return l;
}

std::vector<std::string> diffArgs(std::string_view hash, ViewKind kind,
                                  const std::set<std::string>& excluded) {
    if (kind == ViewKind::commit)
        return {"diff-tree",
                "-r",
                "-p",
                "-M",
                "--root",
                "--no-commit-id",
                "--no-ext-diff",
                "--no-textconv",
                "--diff-merges=first-parent",
                "--end-of-options",
                std::string(hash)};
    // The prefixes are spelled out so that a user's git configuration cannot change the file names
    // the patch parser sees.
    std::vector<std::string> args = {
        "diff",           "-M", "--no-color", "--no-ext-diff", "--no-textconv", "--src-prefix=a/",
        "--dst-prefix=b/"};
    if (kind == ViewKind::staged) {
        args.push_back("--cached");
        return args;
    }
    // With nothing but exclusions, git diffs every other path. "top" counts paths from the
    // repository root, whatever the directory, and "literal" keeps characters such as "*" or "["
    // in a file name from acting as a pattern.
    if (!excluded.empty()) {
        args.push_back("--");
        for (const std::string& path : excluded)
            args.push_back(":(top,exclude,literal)" + path);
    }
    return args;
}

Result<std::string> runDiff(std::string_view dir, std::vector<std::string> args) {
    return runGitCapped(dir, kMaxDiffOutput, std::move(args));
}

// An untracked file read from disk as one hunk of added lines; too large
// or binary, folded.
void readUntracked(CommitFile& f, const std::string& root, std::string_view encoding) {
    BoundedText t = readBoundedText(onDisk(root, f.path), kMaxWorktreeText);
    if (t.tooLarge) {
        f.folded = true;
        return;
    }
    // UTF-16 text is full of NUL bytes, so a byte order mark is looked for first. Marked text gets
    // its NUL check after decoding instead.
    if (!startsWithUtf16Mark(t.bytes) && hasNul(t.bytes)) {
        f.binary = f.folded = true;
        return;
    }
    OpenedText text = openText(t.bytes, encoding);
    if (hasNul(text.text)) {
        f.binary = f.folded = true;
        return;
    }
    f.newText = splitText(text.text, f.path);
    // An empty file has no added lines, so it gets no hunk and is not folded either.
    if (f.newText.lines.empty()) return;
    diff::PatchHunk h;
    // OldStart and OldLines stay 0, which says there is no old side. A file of two lines gives the
    // hunk 0,0 to 1,2.
    h.NewStart = 1;
    h.NewLines = static_cast<int64_t>(f.newText.lines.size());
    h.Lines.reserve(f.newText.lines.size());
    for (const std::string& line : f.newText.lines)
        h.Lines.push_back("+" + line);
    f.hunks.push_back(std::move(h));
}

// Lines with any other first character count for neither side. It runs after the last point where
// hunks can be cleared, so a file shown without hunks counts 0 and 0.
void countLines(CommitFile& f) {
    for (const diff::PatchHunk& h : f.hunks) {
        for (const std::string& line : h.Lines) {
            if (line.starts_with('+')) f.added++;
            if (line.starts_with('-')) f.deleted++;
        }
    }
}

std::string decoded(std::string bytes, std::string_view encoding) {
    return openText(bytes, encoding).text;
}

// What git diffs of a symbolic link: the link's own text.
BoundedText linkText(const std::string& path, int64_t limit) {
    // One byte more than the limit is enough to tell a text that is too long: with limit 3, a link
    // to "fifo" fills all 4 bytes, and 4 > 3. PATH_MAX keeps the buffer small when the limit is in
    // megabytes.
    std::string text(static_cast<size_t>(std::clamp<int64_t>(limit, 0, PATH_MAX)) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return {};
    if (n > limit) return {{}, true};
    // readlink writes no closing NUL and returns the length, so the text is cut to that length
    // here.
    text.resize(static_cast<size_t>(n));
    return {std::move(text), false};
}

}  // namespace

CommitRead readCommit(const std::string& root, std::string_view hash,
                      std::string_view fallbackEncoding, const DiffRunner& diff) {
    const ViewKind kind = kindOf(hash);
    Listing l = listChanges(root, hash, kind);
    // An empty DiffRunner means the real git; tests pass their own to cut or fail the diff.
    auto out = (diff ? diff : DiffRunner(runDiff))(root, diffArgs(hash, kind, l.excluded));
    diff::ParsedPatch parsed;
    if (out) parsed = diff::ParsePatch(*out);
    // Files the diff never reached cannot be told from unchanged ones.
    const bool broken = !out || parsed.error;
    // Keyed by new name, or by old name where the patch has no new one, as for a deletion. The
    // keys and pointers look into `parsed`, which must stay alive and unchanged while the map is
    // used.
    std::unordered_map<std::string_view, const diff::FilePatch*> patches;
    for (const diff::FilePatch& p : parsed.files)
        patches.emplace(p.NewName.empty() ? p.OldName : p.NewName, &p);

    CommitRead read;
    read.files.reserve(l.changes.size());
    std::vector<std::string> requests;
    // Per file, the index of its first request; none when it reads no texts.
    std::vector<std::optional<size_t>> firstRequest(l.changes.size());
    for (size_t i = 0; i < l.changes.size(); i++) {
        CommitFile& f = read.files.emplace_back();
        // Moves only the GitChange part, so from here on the path must be read from `f` and no
        // longer from the list.
        static_cast<GitChange&>(f) = std::move(l.changes[i]);
        const auto it = patches.find(f.path);
        const diff::FilePatch* p = it == patches.end() ? nullptr : it->second;
        if (p) {
            f.hunks = p->Hunks;
            f.binary = f.folded = p->Binary;
        }
        // The order of these branches matters: an excluded path is missing from the diff on
        // purpose, and an untracked one is never in it, so both are handled before a missing patch
        // is taken as a sign of a broken diff.
        if (l.excluded.contains(f.path)) {
            f.folded = true;
            f.hunks.clear();
        } else if (!p && f.status == '?') {
            readUntracked(f, root, fallbackEncoding);
        } else if (broken && (!p || (p->Hunks.empty() && !p->Binary))) {
            // Cut off before its hunks, it cannot be told from an unchanged file.
            f.unreadable = f.folded = true;
            f.hunks.clear();
        } else if (p && !f.binary) {
            // The unstaged view asks for one blob per file and the others for two, so positions
            // cannot be computed from `i`. In the staged view, the first two such files start at 0
            // and 2.
            firstRequest[i] = requests.size();
            const std::string& old = f.oldPath.empty() ? f.path : f.oldPath;
            if (kind == ViewKind::unstaged) {
                // ":path" is the index entry, the old side of an unstaged change. The new side is
                // on disk and is read later.
                requests.push_back(":" + old);
            } else {
                requests.push_back(l.oldRev + ":" + old);
                requests.push_back(l.newRev + ":" + f.path);
            }
        }
    }
    std::vector<std::string> texts = catFiles(root, requests);
    // Guarantees a text for each request, empty if the answer was short, so that `at` and `at + 1`
    // below stay in range.
    texts.resize(requests.size());
    for (size_t i = 0; i < read.files.size(); i++) {
        CommitFile& f = read.files[i];
        if (firstRequest[i]) {
            const size_t at = *firstRequest[i];
            f.oldText = splitText(decoded(std::move(texts[at]), fallbackEncoding), f.path);
            if (kind != ViewKind::unstaged) {
                f.newText = splitText(decoded(std::move(texts[at + 1]), fallbackEncoding), f.path);
            } else if (f.status != 'D') {
                BoundedText disk = readBoundedText(onDisk(root, f.path), kMaxWorktreeText);
                // The file can have grown since largeWorktreeChanges looked at it. It is then
                // shown like one that was excluded, without hunks or old text.
                if (disk.tooLarge) {
                    f.folded = true;
                    f.hunks.clear();
                    f.oldText = {};
                } else {
                    f.newText = splitText(decoded(std::move(disk.bytes), fallbackEncoding), f.path);
                }
            }
        }
        countLines(f);
    }
    read.body = std::string(trimmed(l.body));
    return read;
}

std::set<std::string> largeWorktreeChanges(const std::string& root,
                                           const std::vector<GitChange>& changes) {
    std::set<std::string> large;
    std::vector<std::string> requests;
    std::vector<const GitChange*> requestOf;
    for (const GitChange& c : changes) {
        struct stat st {};
        // The limit itself is still allowed: a file of exactly 16 MiB stays in the diff. lstat
        // measures a link by its own text, not by its target.
        if (::lstat(onDisk(root, c.path).c_str(), &st) == 0 && st.st_size > kMaxWorktreeText)
            large.insert(c.path);
        // An untracked file has no index blob to measure.
        if (c.status == '?') continue;
        // A rename's index blob is still under its old path. requestOf leads from the request back
        // to the change, since skipped files make the two indexes differ.
        requests.push_back(":" + (c.oldPath.empty() ? c.path : c.oldPath));
        requestOf.push_back(&c);
    }
    std::vector<std::optional<int64_t>> sizes = catObjectSizes(root, requests);
    // Every tracked change has an index blob, so no answer at all is a
    // failed batch: each size is asked on its own.
    if (!requests.empty() && std::ranges::none_of(sizes, [](auto& s) { return s.has_value(); })) {
        for (size_t i = 0; i < requests.size(); i++) {
            auto out = runGit(root, {"cat-file", "-s", "--end-of-options", requests[i]});
            const std::string_view text = out ? trimmed(*out) : std::string_view();
            int64_t v = 0;
            // A size counts only if the whole trimmed answer is a number; anything else leaves it
            // unknown, and an unknown size does not exclude the file.
            auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (!text.empty() && err == std::errc() && end == text.data() + text.size())
                sizes[i] = v;
        }
    }
    for (size_t i = 0; i < requests.size(); i++) {
        if (sizes[i] && *sizes[i] > kMaxWorktreeText) large.insert(requestOf[i]->path);
    }
    // With only the new path excluded, git would see the old one as a deletion and print the whole
    // large text. An old path that exists again on disk is a file of its own and may stay.
    for (const GitChange& c : changes) {
        if (c.oldPath.empty() || !large.contains(c.path)) continue;
        struct stat st {};
        if (::lstat(onDisk(root, c.oldPath).c_str(), &st) != 0) large.insert(c.oldPath);
    }
    return large;
}

BoundedText readBoundedText(const std::string& path, int64_t limit) {
    struct stat st {};
    // lstat, so that a link is recognised as a link and not followed.
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return linkText(path, limit);
    // Opened as opening a file does: regular files only, never a blocking
    // open, so a FIFO swapped in meanwhile cannot hang the loader.
    auto file = platform::sys::RegularFile::open(path);
    if (!file) return {};
    if (file->stamp().size > limit) return {{}, true};
    BoundedText t;
    // The file may grow between the size and the read: read one byte past
    // the limit to tell.
    auto read = file->readRange(0, limit + 1, kReadPiece, [&t](std::string_view piece) {
        t.bytes += piece;
        return true;
    });
    // A read that fails midway drops the pieces already collected, so a partial text is not taken
    // for the whole file.
    if (!read) return {};
    if (t.bytes.size() > static_cast<size_t>(limit)) return {{}, true};
    return t;
}

FileText splitText(std::string_view text, std::string_view path) {
    FileText t;
    const bool cr = text.find('\r') != std::string_view::npos;
    // `start` moves past each "\n", so "a\n" ends the loop after one line, while "\n" alone gives
    // one empty line.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (cr && line.ends_with('\r')) line.remove_suffix(1);
        t.lines.emplace_back(line);
        start = end + 1;
    }
    const editor::Language* lang = editor::LanguageFor(path);
    if (!lang || !lang->Tokenizer) return t;
    auto& tokens = t.tokens.emplace();
    // One entry per line, so that tokens[i] belongs to lines[i] even when a line has no tokens.
    tokens.resize(t.lines.size());
    uint64_t state = 0;
    // Each line starts in the state the previous one ended in, which carries a block comment
    // across lines. The lines must therefore be tokenized in order from the first.
    for (size_t i = 0; i < t.lines.size(); i++)
        state = lang->Tokenizer->Tokenize(t.lines[i], state, tokens[i]);
    return t;
}

}  // namespace tolva::app::git
