#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/model/workspace/stamp.h"
#include "editor/document/changelog.h"
#include "editor/document/line_ends.h"
#include "editor/edit/indent_detect.h"
#include "editor/state.h"
#include "rope/text.h"

// One tab of a window (`Doc`), and building and comparing documents.
//   documents: build, title, diff base .. document.cpp
//   modified test ....................... dirty.cpp
namespace tolva::app {

class AttachedView;
class ComparisonView;
class Messages;
struct FileEncoding;
namespace symbols {
struct SymbolCache;
}  // namespace symbols

// What a tab shows. Comparison, commit, results and preview tabs are never
// written to the session.
enum class DocKind : uint8_t { text, image, binary, comparison, commit, results, preview };

// One tab.
struct Doc : std::enable_shared_from_this<Doc> {
    // The tab's identity in the interface tree, drawn once from the
    // process-wide element counter.
    uint64_t keyAny = 0;
    // Absolute path; empty for an untitled document.
    std::string path;
    // The path `watchDir` was worked out for, and the folder to watch.
    std::string watchPath;
    std::string watchDir;
    editor::State state;
    // Mouse column selection, kept by the editor input glue.
    bool columns = false;
    // The largest size in bytes the document has had.
    int64_t peak = 0;
    // The buffer at the last load or save.
    editor::Snapshot saved;
    // The file's stamp at the last load or save.
    Stamp disk;
    // The git blob of the change-gutter base (empty: the document's own
    // saved text) and the generation of its last read.
    std::string base;
    uint64_t baseGen = 0;
    // The modified test's cache: the version it was worked out for, its
    // answer, and the offset of the first difference (0 when unknown).
    uint64_t checked = 0;
    bool modified = false;
    int64_t diffAt = 0;
    // The document's own tab size and indentation; 0 and none for none.
    int tabSize = 0;
    editor::IndentStyle indent = editor::IndentStyle::none;
    // The line ending at the last load or save: "\r\n", "\n" or "\r".
    std::string savedEnding = "\n";
    // The document's line ending is "\r".
    bool crEnding = false;
    DocKind kind = DocKind::text;
    // The file's encoding, a row of encodingTable; none reads as UTF-8.
    const FileEncoding* enc = nullptr;
    // `enc`, or UTF-8 when none.
    const FileEncoding& encoding() const;
    // Views attached to the tab; the tab title comes from the first present.
    std::shared_ptr<ComparisonView> comparison;
    std::shared_ptr<AttachedView> commit;
    std::shared_ptr<AttachedView> results;
    std::shared_ptr<AttachedView> preview;
    // Its symbols as last scanned (ui/symbols), made on first use.
    std::shared_ptr<symbols::SymbolCache> symbols;
    // A save or close prompt for the document is open.
    bool prompting = false;
    // Its file is still being read: the text follows, and until then the tab
    // shows that it is loading, holds typed keys and is never saved.
    bool loading = false;

    // The tab title: an attached view's title, else the file name, else
    // "untitled".
    std::string name(const Messages& m) const;
    // The document a comparison tab compares (none once it has gone), else
    // this one.
    std::shared_ptr<Doc> source();
    // Whether the text or line ending differs from the saved state. Cached
    // per buffer version; a changed text is usually told by a probe of 64
    // bytes at the last difference found.
    bool dirty();
    // False without a path; else whether the file's stamp is known, not zero
    // and differs from `disk`. A vanished file does not count as changed.
    bool changedOnDisk() const;
    // The current line ending: "\r" when `crEnding`, else the buffer's.
    std::string_view lineEnding();
};

// Bytes above which a document gets no change-gutter base (16 MiB).
inline constexpr int64_t kMaxDiffBase = int64_t(16) << 20;

// A document of `path` (absolute, or empty for untitled) and decoded `text`,
// with `disk` as its stamp; not placed anywhere.
std::shared_ptr<Doc> newDocWithStamp(std::string path, std::string text, Stamp disk);
// The same over a text already folded into its tree with the codes of its
// breaks, as a file read in pieces is: never held as one string. Too large
// for a change-gutter base.
std::shared_ptr<Doc> newDocFolded(std::string path, rope::Text text, editor::LineEnds ends,
                                  Stamp disk);
// newDocWithStamp with the zero stamp; with a path, the stamp is then taken
// from the file.
std::shared_ptr<Doc> newDoc(std::string path, std::string text);

// The document of a tab whose file is still being read: no text yet, the
// language of its path, read-only and `loading` until `takeLoaded`.
std::shared_ptr<Doc> newLoadingDoc(std::string path, Stamp disk);
// `read`, the document built once the file was read, becomes `d`'s text:
// buffer, change-gutter base, saved state, stamp, encoding, kind,
// indentation and selections. `d` keeps its identity (tab, views, hooks) and
// stops loading.
void takeLoaded(Doc& d, Doc& read);

// Sets the change-gutter base to `text` with blob id `blob`, reusing the base
// buffer; none (and the blob dropped) when the text exceeds kMaxDiffBase.
void setDiffBase(Doc& d, std::string blob, std::string text);
// The saved text becomes the change-gutter base, without a blob id.
void diffDisk(Doc& d);

// --- dirty.cpp ---

struct TextDiff {
    bool equal = false;
    // The offset of the first difference found; 0 when equal or unknown.
    int64_t at = 0;
};

// Compares two texts: lengths first, then 64 bytes from `hint` when
// 0 < hint < length, then everything. Bytes only, never ending codes. Reads
// immutable snapshots: any thread.
TextDiff sameTextDiff(const editor::Snapshot& a, int64_t hint, const editor::Snapshot& b);
// Whether a and b hold the same bytes in [start, end). Any thread.
bool sameRange(const editor::Snapshot& a, int64_t start, const editor::Snapshot& b, int64_t end);

}  // namespace tolva::app
