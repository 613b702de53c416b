/*
 * Builds documents from text, swaps loaded content into a waiting tab, and answers a tab's title,
 * source, ending and disk state. Text that comes as a string is split from its line endings first,
 * while folded text brings its break codes along; both end in `docOver`, which sets the saved
 * snapshot, ending and stamp together so that a new document starts unmodified. A loading document
 * is an ordinary empty one that `takeLoaded` later fills from a second, fully built document.
 */
#include "app/model/workspace/document.h"

#include "app/model/files/encodings.h"
#include "app/model/files/line_endings.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/stamp.h"
#include "editor/document/line_ends.h"
#include "editor/syntax/languages.h"
#include "platform/sys/files.h"
#include "platform/ui/key.h"

namespace tolva::app {

namespace {

// A document over its buffer; `ending` is what new breaks are written as.
std::shared_ptr<Doc> docOver(std::string path, std::shared_ptr<editor::Buffer> buffer,
                             std::string_view ending, Stamp disk) {
    auto d = std::make_shared<Doc>();
    d->state.Document = std::move(buffer);
    d->state.Bindings = newDocBindings();
    d->state.NoActiveLine = true;
    d->keyAny = platform::ui::nextKeyNumber();
    d->path = std::move(path);
    // Counts the folded text, where a CRLF is one byte: "a\r\nb\nc" gives 5, not 6.
    d->peak = d->state.Document->Len();
    // The text as it was read, before its breaks are given one ending.
    d->saved = d->state.Document->Snapshot();
    d->savedEnding = std::string(ending);
    // Lone CRs are held as LF breaks in the buffer, so this flag is what makes `lineEnding` answer
    // "\r".
    d->crEnding = ending == "\r";
    d->state.Document->SetLineEnding(ending);
    // An untitled document leaves here without a language, and the stamp passed in is dropped, so
    // `disk` stays zero.
    if (d->path.empty()) return d;
    d->state.Document->SetLanguage(editor::LanguageFor(d->path));
    d->disk = disk;
    return d;
}

}  // namespace

std::shared_ptr<Doc> newDocWithStamp(std::string path, std::string text, Stamp disk) {
    auto split = splitLines(std::move(text));
    // Worked out before `path` and `split.text` are moved from below. Exactly 16 MiB still gets a
    // base, the same bound `setDiffBase` uses.
    const bool withBase = !path.empty() && int64_t(split.text.size()) <= kMaxDiffBase;
    auto buffer = editor::NewBuffer(std::move(split.text));
    // The text as read is the base until git's comes: the same tree, not a
    // second one built from a copy.
    std::shared_ptr<editor::Buffer> base;
    if (withBase) {
        const editor::Snapshot read = buffer->Snapshot();
        base = std::make_shared<editor::Buffer>(read.Text(), read.Ends());
    }
    auto d = docOver(std::move(path), std::move(buffer), split.ending, disk);
    d->state.DiffBase = std::move(base);
    return d;
}

std::shared_ptr<Doc> newDocFolded(std::string path, rope::Text text, editor::LineEnds ends,
                                  Stamp disk) {
    // The ending splitLines picks: CRLF when any break is one, else LF unless
    // every break is a lone CR, which then read as LF breaks of a CR document.
    const int64_t lf = ends.breaks() - ends.crlf - ends.cr;
    std::string_view ending = "\n";
    if (ends.crlf > 0) {
        ending = "\r\n";
    } else if (ends.cr > 0 && lf == 0) {
        ending = "\r";
        // The breaks are already LF in the text, so only their codes change; `ending` alone
        // carries the CR on to `docOver`.
        ends = ends.convert(editor::kLF);
    }
    return docOver(std::move(path), editor::NewBuffer(std::move(text), std::move(ends)), ending,
                   disk);
}

std::shared_ptr<Doc> newDoc(std::string path, std::string text) {
    auto d = newDocWithStamp(std::move(path), std::move(text), Stamp{});
    // The stamp is read after the document is built, and replaces the zero one.
    if (!d->path.empty()) d->disk = stampOf(d->path);
    return d;
}

std::shared_ptr<Doc> newLoadingDoc(std::string path, Stamp disk) {
    auto d = newDocWithStamp(std::move(path), "", disk);
    d->loading = true;
    // Keeps edits out of a buffer that `takeLoaded` will replace; the flag is then overwritten
    // with the read document's own.
    d->state.ReadOnly = true;
    return d;
}

void takeLoaded(Doc& d, Doc& read) {
    std::vector<editor::Selection> sels;
    // The selections are copied out before the buffer they refer to is moved away. `read` gives up
    // its buffer, base and saved snapshot here and is not usable as a document afterwards.
    if (read.state.editor) sels = read.state.Selections();
    d.state.Document = std::move(read.state.Document);
    d.state.DiffBase = std::move(read.state.DiffBase);
    d.state.ReadOnly = read.state.ReadOnly;
    d.peak = read.peak;
    d.saved = std::move(read.saved);
    d.disk = read.disk;
    // The modified test's cache travels with the buffer and saved snapshot it was worked out for;
    // a stale version from `d` could otherwise match the new buffer by chance.
    d.checked = read.checked;
    d.modified = read.modified;
    d.diffAt = read.diffAt;
    d.tabSize = read.tabSize;
    d.indent = read.indent;
    d.savedEnding = std::move(read.savedEnding);
    d.crEnding = read.crEnding;
    d.kind = read.kind;
    d.enc = read.enc;
    // The editor starts again over the new buffer, then takes the carets.
    d.state.SetSelections(sels);
    d.loading = false;
}

void setDiffBase(Doc& d, std::string blob, std::string text) {
    if (int64_t(text.size()) > kMaxDiffBase) {
        d.state.DiffBase = nullptr;
        d.base.clear();
        return;
    }
    d.base = std::move(blob);
    if (d.state.DiffBase) {
        // Keeps the same buffer object, so whoever shares the pointer sees the new text.
        d.state.DiffBase->Reset(std::move(text));
    } else {
        d.state.DiffBase = editor::NewBuffer(std::move(text));
    }
}

void diffDisk(Doc& d) {
    setDiffBase(d, "", d.saved.String());
}

std::string Doc::name(const Messages& m) const {
    // The order is the precedence: a comparison wins over a preview on the same tab, and any
    // attached view wins over the path.
    if (comparison) return comparison->title();
    if (commit) return commit->title();
    if (results) return m.FindResults();
    if (preview) return preview->title();
    if (!path.empty()) return std::string(platform::sys::baseName(path));
    return m.Untitled();
}

const FileEncoding& Doc::encoding() const {
    return enc ? *enc : utf8Encoding();
}

std::shared_ptr<Doc> Doc::source() {
    if (comparison) return comparison->source();
    return shared_from_this();
}

bool Doc::changedOnDisk() const {
    if (path.empty()) return false;
    Stamp now = stampOf(path);
    // A zero stamp means no usable answer from the file, so it is not taken for a change.
    return !now.zero() && now != disk;
}

std::string_view Doc::lineEnding() {
    if (crEnding) return "\r";
    return state.Document ? state.Document->LineEnding() : std::string_view("\n");
}

std::shared_ptr<Group> newGroup() {
    auto g = std::make_shared<Group>();
    g->keyAny = platform::ui::nextKeyNumber();
    return g;
}

std::shared_ptr<Doc> Group::activeDoc() const {
    // Covers an empty group as well as an index left outside the list.
    if (active < 0 || active >= int(docs.size())) return nullptr;
    return docs[size_t(active)];
}

int Group::indexOf(const Doc* d) const {
    for (size_t i = 0; i < docs.size(); ++i) {
        if (docs[i].get() == d) return int(i);
    }
    return -1;
}

}  // namespace tolva::app
