#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/sink.h"
#include "editor/document/change.h"
#include "editor/document/line_ends.h"
#include "rope/text.h"

namespace tolva::editor {

// Lists handed out by a buffer are shared and never changed afterwards.
using ChangeList = std::shared_ptr<const std::vector<AppliedChange>>;
using LineList = std::shared_ptr<const std::vector<int64_t>>;

// One version in a buffer's change log.
struct LogEntry {
    uint64_t version = 0;
    rope::Text text;
    LineEnds ends;
    ChangeList changes;  // sorted by oldStart; empty for a reload that found no difference
    LineList restarts;   // none when the buffer has no restart lines
};

// A document at one version; immutable, so any thread may read it.
class Snapshot {
public:
    Snapshot() = default;
    Snapshot(rope::Text t, uint64_t version, LineEnds ends, LineList restarts)
        : t_(std::move(t)),
          version_(version),
          ends_(std::move(ends)),
          restarts_(std::move(restarts)) {}

    uint64_t Version() const { return version_; }
    const rope::Text& Text() const { return t_; }
    const LineEnds& Ends() const { return ends_; }
    int64_t Len() const { return t_.Len(); }
    int64_t LineCount() const { return t_.LineCount(); }
    std::string String() const { return t_.String(); }
    std::string Line(int64_t line) const { return t_.Line(line); }
    int64_t LineStart(int64_t line) const { return t_.LineStart(line); }
    int64_t LineEnd(int64_t line) const { return t_.LineEnd(line); }
    int64_t LineOf(int64_t offset) const { return t_.LineOf(offset); }
    std::string Slice(int64_t start, int64_t end) const { return t_.Slice(start, end); }
    bool Chunks(int64_t start, int64_t end, rope::ChunkVisitor visit) const {
        return t_.Chunks(start, end, visit);
    }
    editor::Pos Pos(int64_t offset) const { return posOf(t_, offset); }
    int64_t Offset(editor::Pos p) const { return offsetOf(t_, p); }
    // A copy of the restart lines; none when the snapshot has none.
    std::optional<std::vector<int64_t>> Restarts() const;
    // The text with its recorded endings.
    WriteResult WriteTo(ByteSink& sink) const { return writeText(t_, ends_, sink); }

private:
    rope::Text t_;
    uint64_t version_ = 0;
    LineEnds ends_;
    LineList restarts_;
};

// What a buffer answers about the versions after one a caller knows. `ok` is
// false when the log no longer reaches back that far or the version lies in
// the future; the caller then diffs the texts.
struct EntriesSince {
    std::vector<LogEntry> entries;
    uint64_t version = 0;
    bool ok = false;
};

struct ChangesSince {
    std::vector<ChangeList> changes;
    uint64_t version = 0;
    bool ok = false;
};

struct ChangesTo {
    std::vector<ChangeList> changes;
    uint64_t version = 0;
    rope::Text text;  // the text at `version`
    bool ok = false;
};

// A view a buffer wakes when it changed in the background.
class Waker {
public:
    virtual ~Waker() = default;
    // Asks for a repaint; called on any thread, never under a buffer lock.
    virtual void invalidate() = 0;
};

// The changes that turn `old` into `now`, by lines.
std::vector<AppliedChange> changesBetween(const rope::Text& old, const rope::Text& now);

// The one change on whole lines that covers everything a reload altered;
// none when the texts are equal.
std::optional<AppliedChange> reloadChange(const rope::Text& old, std::string_view now);

// Carries an old offset through changes sorted by oldStart. At an insertion
// point `after` puts it behind the inserted text; inside a replaced range it
// goes to the replacement's end with `after`, to its start without.
int64_t mapOffset(int64_t offset, const std::vector<AppliedChange>& changes, bool after);

}  // namespace tolva::editor
