#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/function_ref.h"
#include "base/sink.h"
#include "editor/document/change.h"
#include "editor/document/changelog.h"
#include "editor/document/line_ends.h"
#include "rope/text.h"

namespace tolva::editor {

struct Language;
class Highlighter;
struct SyntaxState;

// How a batch may merge into the last undo step.
enum class EditKind : uint8_t { none = 0, typing = 1, deleting = 2, composing = 3 };

// Who made an undo step: the identity of the view, or null for the host.
using Owner = const void*;

// One undo or redo step.
struct Transaction {
    // Inverse batches; applied from the last to the first they undo the step.
    std::vector<std::vector<Edit>> edits;
    // Per batch, per edit: the codes of the breaks its text re-inserts, and
    // optionally one restore code for the break after it.
    std::vector<std::vector<std::string>> ends;
    Owner owner = nullptr;
    std::any selBefore;
    std::any selAfter;
    EditKind kind = EditKind::none;
    // While a composition is open: the text and codes before it began.
    rope::Text before;
    rope::Text beforeEnds;
    bool composing = false;
};

// A step's inverse batches and their codes, in the order they were made.
using StepLists = std::pair<std::vector<std::vector<Edit>>, std::vector<std::vector<std::string>>>;

// The result of computing a batch (nothing stored yet).
struct Replaced {
    rope::Text text;
    LineEnds ends;
    std::vector<AppliedChange> changes;
    // One byte per change, 0 for none; absent when no code differs.
    std::optional<std::string> restore;
    // Per change, the bytes it removed from the old text.
    std::vector<std::string> removed;
};

// The inverse of an applied batch, with its codes.
struct Inverse {
    std::vector<Edit> batch;
    std::vector<std::string> codes;
};

// The batch that undoes `changes`, which turned oldText/oldEnds into the current text.
Inverse inverse(const rope::Text& oldText, const LineEnds& oldEnds,
                std::span<const AppliedChange> changes, const std::optional<std::string>& restore);

// One open document, shared by its views and background readers. Every method
// takes the mutex for its whole body; the mutex is not re-entrant, so methods
// never call each other while holding it. Operations that take a `Locked`
// expect the caller to hold the lock through it.
class Buffer : public std::enable_shared_from_this<Buffer> {
public:
    // Holds the buffer's lock for the caller of the locked operations.
    class Locked {
    public:
        explicit Locked(Buffer& b) : lock_(b.mu_) {}

    private:
        std::unique_lock<std::mutex> lock_;
    };

    // Undo history bound: older steps are dropped.
    static constexpr size_t kMaxSteps = 10000;
    // The log keeps the newest kLogKeep entries once it passes kLogMax.
    static constexpr size_t kLogMax = 256;
    static constexpr size_t kLogKeep = 128;
    static constexpr size_t kMaxViews = 8;

    explicit Buffer(std::string s, const Clock& clock = Clock::system());
    // A text already folded, with the codes of its breaks.
    Buffer(rope::Text text, LineEnds ends, const Clock& clock = Clock::system());
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // The current text and version, taken together.
    std::pair<rope::Text, uint64_t> textAndVersion();
    // The current text, version, codes and restart lines, taken together.
    editor::Snapshot Snapshot();

    std::string String();
    // Writes the current text with its recorded endings, outside the lock.
    WriteResult WriteTo(ByteSink& sink);
    int64_t Len();
    int64_t LineCount();
    std::string Line(int64_t line);
    std::string Slice(int64_t start, int64_t end);
    editor::Pos Pos(int64_t offset);
    int64_t Offset(editor::Pos p);
    uint64_t Version();
    // Number of whole-text replacements so far.
    uint64_t setCount();

    const editor::Language* Language();
    void SetLanguage(const editor::Language* language);

    std::string_view LineEnding();
    bool MixedLineEndings();
    // Gives every break the ending ("\r", "\r\n", else LF), also in the stored
    // undo and redo steps; not an edit, so the version stays.
    void SetLineEnding(std::string_view ending);
    // Whether the text or its endings differ from the saved ones.
    bool Modified();
    void MarkSaved();
    // Reloads from outside: new text, saved state and an empty undo history.
    void Reset(std::string s);
    // Replaces the whole text as one undoable edit over the lines that differ.
    void Set(std::string s);
    void Edit(std::span<const editor::Edit> batch);
    // Applies a batch from outside the views: no undo step; the undo and redo
    // steps move across it, and those it overlaps are dropped.
    void EditRemote(std::span<const editor::Edit> batch);
    // Runs f without the lock; everything it edits is one undo step. The group
    // closes however f ends.
    void Transact(FunctionRef<void()> f);

    bool CanUndo();
    bool CanRedo();
    bool Undo();
    bool Redo();
    // Ends undo merging; an open composition of the last step ends too.
    void endGroup();
    // The input method dropped its marked text: a composition that left the
    // text as before disappears from the history.
    void dropCompose(Owner owner);
    void setSelectionsAfter(Owner owner, std::any selections);

    // Checks the buffer's invariants: the codes match the text's breaks (and
    // the saved ones the saved text's), logged versions ascend to the current
    // one, and each undo and redo step has one code list per batch, edits in
    // order and one code per break they insert. The error names the first
    // broken rule. Walks the whole text and history: for tests.
    Result<void> checkInvariants();

    // The logged versions after v, for views catching up.
    EntriesSince entriesSince(uint64_t v);
    EntriesSince entriesSinceLocked(const Locked&, uint64_t v) const;
    ChangesSince changesSince(uint64_t v);
    // The same with the current text, which belongs to the returned version.
    ChangesTo changesTo(uint64_t v);

    // Registers a view to wake; the newest eight are kept. Held weakly: a view
    // that has gone is skipped.
    void watch(std::weak_ptr<Waker> view);
    bool watched();
    // Wakes the registered views, outside the lock; callable from any thread.
    void invalidate();

    // Replaces the syntax restart lines (consecutive duplicates dropped).
    void setRestarts(std::vector<int64_t> lines);

    // The document's shared highlighter, caught up with the current version;
    // rebuilt when the log no longer reaches back to it. None without a
    // language that can be highlighted. UI thread only.
    std::shared_ptr<Highlighter> highlighter();

    // The current ending codes, for a caller that holds the lock.
    const LineEnds& endsLocked(const Locked&) const { return ends_; }
    // Computes a batch against the current text without storing it.
    Replaced replace(const Locked&, std::span<const editor::Edit> batch,
                     std::span<const std::string> codes) const;
    // Applies and stores a batch and records it for undo; empty when it changed nothing.
    std::vector<AppliedChange> editEnds(const Locked&, std::span<const editor::Edit> batch,
                                        std::span<const std::string> codes, EditKind kind,
                                        Owner owner, std::any selBefore);
    // Undoes / redoes the last step; the step as it was, or none when there was none.
    std::optional<Transaction> undoStep(const Locked&);
    std::optional<Transaction> redoStep(const Locked&);
    // Applies a step's batches from the last to the first; returns their inverses.
    StepLists applyStep(const Locked&, const std::vector<std::vector<editor::Edit>>& batches,
                        const std::vector<std::vector<std::string>>& codes);
    // applyStep that may reuse the lists of `batches` and `codes` for the
    // inverses; what it leaves in them is unspecified.
    StepLists applyStepTaking(const Locked&, std::vector<std::vector<editor::Edit>>& batches,
                              std::vector<std::vector<std::string>>& codes);

private:
    // The tests compare applyStep with its batch-by-batch form.
    friend struct BufferTesting;

    // applyStep one batch after another; long steps otherwise take one pass
    // over the text with the same outcome.
    StepLists applyStepEach(const Locked&, const std::vector<std::vector<editor::Edit>>& batches,
                            const std::vector<std::vector<std::string>>& codes);
    // replace over `work`, which holds the current text; nodes only `work`
    // holds are edited in place.
    Replaced replaceFrom(rope::Text work, std::span<const editor::Edit> batch,
                         std::span<const std::string> codes) const;
    // Gives the log's entries from version `first` on, logged without texts,
    // the texts of their versions; `inverses` are the batches from `first`.
    void giveTexts(uint64_t first, const std::vector<std::vector<editor::Edit>>& inverses);
    // applyStep; `spare` and `spareCodes`, when given, are `batches` and
    // `codes`, whose lists may then hold the inverses.
    StepLists applyStepWith(const Locked&, const std::vector<std::vector<editor::Edit>>& batches,
                            const std::vector<std::vector<std::string>>& codes,
                            std::vector<std::vector<editor::Edit>>* spare,
                            std::vector<std::vector<std::string>>* spareCodes);
    // Whether a step of that many batches logs more versions than the log
    // keeps: it is then applied in one pass, or else in place.
    bool longStep(size_t batches) const;
    // applyStep for a long step in one pass over the text (Composer): the
    // same text, codes, versions, log and inverses. False, with nothing
    // changed, when the step is not one it handles.
    // `spare` and `spareCodes`, when given, are `batches` and `codes`, whose
    // lists may then hold the inverses.
    bool applyComposed(const std::vector<std::vector<editor::Edit>>& batches,
                       const std::vector<std::vector<std::string>>& codes,
                       std::vector<std::vector<editor::Edit>>* spare,
                       std::vector<std::vector<std::string>>* spareCodes,
                       std::vector<std::vector<editor::Edit>>& edits,
                       std::vector<std::vector<std::string>>& ends);
    // Without `keep` the returned step's batches are used up for the new ones.
    std::optional<Transaction> moveStep(const Locked& l, std::deque<Transaction>& from,
                                        std::deque<Transaction>& to, bool keep = true);
    void store(Replaced&& r, bool withText = true);
    // Raises the version and logs the change set with the current text; with
    // `withText` false without it, for a version trimmed from the log before
    // anyone can ask for it.
    void record(std::vector<AppliedChange> changes, bool withText = true);
    static void endComposition(Transaction& t);

    std::mutex mu_;
    const Clock& clock_;
    rope::Text text_;
    uint64_t version_ = 0;
    const editor::Language* language_ = nullptr;
    rope::Text saved_;
    std::deque<Transaction> undo_;
    std::deque<Transaction> redo_;
    int open_ = 0;
    // Whether the last undo step belongs to the running Transact.
    bool openTx_ = false;
    std::optional<Clock::Duration> lastEdit_;
    LineEnds ends_;
    LineEnds savedEnds_;
    uint64_t sets_ = 0;
    std::vector<LogEntry> log_;
    LineList restarts_;
    rope::Text restartsText_;
    std::vector<std::weak_ptr<Waker>> wake_;
    std::shared_ptr<SyntaxState> syntax_;
};

// A new shared buffer holding `s` with its breaks folded.
std::shared_ptr<Buffer> NewBuffer(std::string s, const Clock& clock = Clock::system());
// A new shared buffer over a folded text, as EndedTextBuilder makes it.
std::shared_ptr<Buffer> NewBuffer(rope::Text text, LineEnds ends,
                                  const Clock& clock = Clock::system());

}  // namespace tolva::editor
