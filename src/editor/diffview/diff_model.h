#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "diff/hunk.h"
#include "diff/hunk_edit.h"
#include "diff/inline_diff.h"
#include "editor/diffview/diff_lines.h"
#include "editor/document/buffer.h"
#include "rope/text.h"

namespace tolva::editor {

// A whole-text diff running in the background. The task writes `hunks`, then
// sets `done` (release); the UI thread reads `hunks` only after seeing `done`
// (acquire).
struct DiffJob {
    rope::Text oldText, newText;
    uint64_t oldVer = 0, newVer = 0;
    std::vector<diff::Hunk> hunks;
    std::atomic<bool> done{false};
};

// Starts a closure as a background task. The program sets one that runs it on
// its task pool; tests set one that keeps or runs it at once.
using DiffSpawn = std::function<void(std::function<void()>)>;

// The spawn hook every model uses unless it has its own; by default a
// detached thread per task.
void setDiffSpawn(DiffSpawn spawn);
const DiffSpawn& diffSpawn();

// Which hunk and how its words are shown, as a cache key.
struct WordKey {
    int64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    diff::DiffInline mode = diff::DiffInline::WordsMerged;
    bool operator==(const WordKey&) const = default;
};

struct WordKeyHash {
    size_t operator()(const WordKey& k) const;
};

// The changed words of a hunk's lines: per absolute line of each side, the
// byte ranges within it (its break excluded) that changed.
struct HunkWords {
    int64_t offset = 0;  // the alignment of the shorter side's lines in the longer
    std::unordered_map<int64_t, std::vector<diff::Range>> oldWords, newWords;
};

// Keeps the line diff of two buffers current while either is edited: on each
// update it does nothing, redoes the lines around the edits of the new side,
// diffs the whole texts, or hands a large diff to a background task and adopts
// its result later. UI thread only, but for the job it hands out.
class DiffModel {
public:
    // Lines longer than this are left out of the changed-words diff.
    static constexpr int64_t kWordLineMax = 1000;
    // A redo window over this many new lines diffs the whole texts instead.
    static constexpr int64_t kRedoMaxLines = 20000;
    // At most this many lines (breaks of both + 2) and bytes diff at once.
    static constexpr int64_t kSyncLines = 10000;
    static constexpr int64_t kSyncBytes = 1 << 20;

    std::shared_ptr<Buffer> oldBuffer, newBuffer;
    // The texts of the last comparison (while a job runs: the current ones).
    rope::Text oldText, newText;
    // The versions those texts belong to; none forces a full diff.
    std::optional<uint64_t> oldVer, newVer;
    std::vector<diff::Hunk> hunks;
    // Raised whenever `hunks` is replaced or emptied, to a number no model's
    // hunks had before; caches key on it.
    uint64_t version = 0;
    LineMode mode = LineMode::Plain;
    std::shared_ptr<DiffJob> job;
    // This model's spawn hook; empty uses `diffSpawn()`.
    DiffSpawn spawn;

    // Sets the buffers and line mode; the next update diffs from scratch.
    void reset(std::shared_ptr<Buffer> oldSide, std::shared_ptr<Buffer> newSide, LineMode lines);
    // Brings `hunks` up to date with the buffers; true when they were
    // replaced or emptied, false when nothing changed or a job still runs.
    bool update();
    // Starts over from the given texts, at once or in the background.
    void full(rope::Text oldAt, rope::Text newAt, uint64_t oldV, uint64_t newV);
    // The whole-text diff in this model's line mode, normalised.
    std::vector<diff::Hunk> compare(const rope::Text& oldAt, const rope::Text& newAt) const;
    // Takes hunks made elsewhere (a patch's) without diffing.
    void setHunks(rope::Text oldAt, rope::Text newAt, std::vector<diff::Hunk> given);

    int64_t count(const rope::Text& text) const { return lineCount(text, mode); }
    LineSlices lines(const rope::Text& text, int64_t from, int64_t to) const {
        return sliceLines(text, from, to, mode);
    }

    // The hunk holding a line of the new side (or of the old with `old`), or
    // -1; a pure deletion past the last line counts as at the last line.
    int64_t hunkAtNew(int64_t line) const;
    int64_t hunkAt(int64_t line, bool old) const;
    // Indexes of the hunks touching new lines [from, to].
    std::vector<int64_t> hunksTouching(int64_t from, int64_t to) const;
    // The changed words of hunk `index` (a valid index), cached until the
    // hunks change.
    const HunkWords& wordsOf(int64_t index, diff::DiffInline inlineMode);
    // The hunk's old lines replace its new ones in the new buffer (revert),
    // or its new lines its old ones in the old buffer (accept): one undo step
    // each. An index outside the list does nothing.
    void revert(int64_t index);
    void accept(int64_t index);
    // Whether a background diff is in flight.
    bool comparing() const { return job != nullptr; }

private:
    void replaceHunks(std::vector<diff::Hunk> next);
    void dropWords();
    // Maps the hunks and a dirty range through the new side's logged changes;
    // false when the log held none.
    bool follow(const ChangesTo& log, rope::Text current, uint64_t currentVer);
    void redo(int64_t first, int64_t last, const std::vector<bool>& touched);
    void applyTo(Buffer& buffer, const diff::TextEdit& edit);

    std::unordered_map<WordKey, HunkWords, WordKeyHash> words_;
    uint64_t wordsVersion_ = 0;
};

}  // namespace tolva::editor
