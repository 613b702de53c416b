// Long undo and redo steps applied in one pass over the text.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "editor/document/buffer.h"
#include "editor/document/composer.h"
#include "editor/document/restarts.h"
#include "rope/splice.h"

namespace tolva::editor {
namespace {

// Per version, in order, a list sized for `Made::count` inverses: the lists
// of `spare`, the step's own `batches` lists, when it is given, so that
// their memory serves again.
template <typename T, typename Made>
std::vector<std::vector<T>> versionLists(std::vector<std::vector<T>>* spare,
                                         std::span<const Made> made, size_t batches) {
    std::vector<std::vector<T>> out;
    if (spare) {
        out = std::move(*spare);
        out.resize(batches);
        // Versions come from the last batch back. Reversed, batch i sits at
        // batches - 1 - i, never before its version's place, which the
        // versions fill from the front.
        std::reverse(out.begin(), out.end());
        for (size_t v = 0; v < made.size(); ++v) {
            size_t from = batches - 1 - made[v].batch;
            if (from != v) out[v] = std::move(out[from]);
        }
    }
    out.resize(made.size());
    for (size_t v = 0; v < made.size(); ++v)
        out[v].resize(made[v].count);
    return out;
}

// The lines a batch added, less those it removed.
int64_t gainedLines(const AppliedChange& c) {
    return (c.newEndLine - c.newLine) - (c.oldEndLine - c.oldLine);
}

// The restart lines after a batch the composer applied to a text of `lines` lines.
LineList movedRestarts(const std::vector<int64_t>& restarts, const detail::ComposedBatch& done,
                       int64_t lines) {
    return std::make_shared<const std::vector<int64_t>>(
        moveRestartLines(restarts, done.changes.size(), lines, [&](size_t i) {
            const AppliedChange& c = done.changes[i];
            std::string_view removed = done.removedBy(i);
            return LineMove{c.oldLine, c.oldEndLine, !removed.empty() && removed.back() == '\n',
                            gainedLines(c)};
        }));
}

}  // namespace

bool Buffer::applyComposed(const std::vector<std::vector<editor::Edit>>& batches,
                           const std::vector<std::vector<std::string>>& codes,
                           std::vector<std::vector<editor::Edit>>* spare,
                           std::vector<std::vector<std::string>>* spareCodes,
                           std::vector<std::vector<editor::Edit>>& edits,
                           std::vector<std::vector<std::string>>& ends) {
    // Lone CR codes are repaired by looking at the text of each version.
    if (ends_.cr > 0 || text_.Len() == 0) return false;
    size_t count = 0;
    for (const auto& batch : batches)
        count += batch.size();
    detail::Composer composer(text_, count);

    // The versions the log will keep, at most kLogMax, come from the last
    // batches (unless many of them change nothing); those batches get their
    // line numbers, the others only where the codes need them.
    struct Kept {
        size_t version;  // among the step's versions, from 0
        ChangeList changes;
        LineEnds ends;
        LineList restarts;
    };
    // Per version: its batch and its inverse edits in `inverted`, whose
    // removed bytes and codes are kept in `bytes`.
    struct Made {
        size_t batch, count;
    };
    // The removed bytes and then the codes of each inverse follow those of
    // the one before in `bytes`.
    struct Inverted {
        int64_t start, end;
        size_t removedSize, codesSize;
    };
    std::vector<Kept> kept;
    std::pmr::vector<Made> made(composer.memory());
    std::pmr::vector<Inverted> inverted(composer.memory());
    std::pmr::string bytes(composer.memory());
    made.reserve(batches.size());
    inverted.reserve(count);
    bytes.reserve(count);
    LineEnds current = ends_;
    // Restart lines move through every version, by the lines of its changes.
    const bool moving = restarts_ && !restarts_->empty();
    LineList restarts = restarts_;
    int64_t lineCount = text_.LineCount();
    const size_t tail = batches.size() - std::min(batches.size(), 2 * kLogMax);
    detail::ComposedBatch done;
    constexpr size_t kReadAhead = 16, kContentAhead = 6;
    std::array<detail::Composer::Where, kReadAhead> places;
    places.fill({SIZE_MAX, 0});
    for (size_t step = 0; step < batches.size(); ++step) {
        size_t i = batches.size() - 1 - step;
        // The batches' lists lie all over the heap: fetch the next ones early.
        constexpr size_t kAhead = 32;
        if (i >= kAhead) {
            __builtin_prefetch(batches[i - kAhead].data());
            if (i - kAhead < codes.size()) __builtin_prefetch(codes[i - kAhead].data());
        }
        // Earlier edits of the step seldom move a later one far: where it
        // will read is fetched from where it would read now, and the
        // bucket's pieces and bytes once the bucket has come.
        if (i >= kReadAhead && !batches[i - kReadAhead].empty())
            places[(i - kReadAhead) % kReadAhead] =
                composer.prefetch(batches[i - kReadAhead].front().Start);
        if (i >= kContentAhead) composer.prefetchContent(places[(i - kContentAhead) % kReadAhead]);
        std::span<const std::string> given;
        if (i < codes.size()) given = codes[i];
        if (!composer.apply(batches[i], given, current, moving || step >= tail, done)) return false;
        if (done.changes.empty()) continue;
        made.push_back({i, done.changes.size()});
        for (size_t j = 0; j < done.changes.size(); ++j) {
            const AppliedChange& c = done.changes[j];
            std::string_view removed = done.removedBy(j);
            bytes += removed;
            const size_t codes = bytes.size();
            if (c.oldEndLine > c.oldLine) bytes += current.codes.Slice(c.oldLine, c.oldEndLine);
            if (done.restore && (*done.restore)[j] != 0) bytes.push_back((*done.restore)[j]);
            inverted.push_back({c.newStart, c.newEnd, removed.size(), bytes.size() - codes});
        }
        if (done.newEnds) current = std::move(done.ends);
        if (moving) {
            restarts = movedRestarts(*restarts, done, lineCount);
            for (const AppliedChange& c : done.changes)
                lineCount += gainedLines(c);
        }
        if (step >= tail) {
            kept.push_back(
                {made.size() - 1,
                 std::make_shared<const std::vector<AppliedChange>>(std::move(done.changes)),
                 current, restarts});
        }
    }

    // The log as logging each version would leave it: its newest entries.
    const size_t versions = made.size();
    size_t logged = log_.size();
    for (size_t v = 0; v < versions; ++v) {
        if (++logged > kLogMax) logged = kLogKeep;
    }
    const size_t fresh = std::min(logged, versions);
    if (fresh > kept.size() || (fresh > 0 && kept[kept.size() - fresh].version != versions - fresh))
        return false;

    // Entries that would have been dropped go first, so that their texts
    // no longer hold nodes the edit can then change in place.
    log_.erase(log_.begin(), log_.end() - static_cast<std::ptrdiff_t>(logged - fresh));
    std::pmr::string texts(composer.memory());
    std::pmr::vector<rope::Splice> splices = composer.splices(texts);
    rope::NodeRef root = text_.Root();
    text_ = {};
    restartsText_ = {};
    text_ = rope::Text(rope::SpliceInPlace(std::move(root), splices));
    ends_ = std::move(current);
    restarts_ = std::move(restarts);
    if (moving) restartsText_ = text_;
    const uint64_t first = version_ + 1;
    version_ += versions;
    for (size_t k = kept.size() - fresh; k < kept.size(); ++k) {
        Kept& e = kept[k];
        log_.push_back({first + e.version,
                        {},
                        std::move(e.ends),
                        std::move(e.changes),
                        std::move(e.restarts)});
    }

    // `spare` may be `batches` itself, which this empties.
    const size_t batchCount = batches.size();
    edits = versionLists(spare, std::span<const Made>(made), batchCount);
    ends = versionLists(spareCodes, std::span<const Made>(made), batchCount);
    size_t next = 0, read = 0;
    for (size_t v = 0; v < made.size(); ++v) {
        const Made& m = made[v];
        // The lists of the step lie all over the heap, like its batches.
        constexpr size_t kAhead = 8;
        if (v + kAhead < made.size()) {
            __builtin_prefetch(edits[v + kAhead].data(), 1);
            __builtin_prefetch(ends[v + kAhead].data(), 1);
        }
        for (size_t j = 0; j < m.count; ++j) {
            const Inverted& inv = inverted[next++];
            editor::Edit& e = edits[v][j];
            e.Start = inv.start;
            e.End = inv.end;
            e.Text.assign(bytes, read, inv.removedSize);
            read += inv.removedSize;
            ends[v][j].assign(bytes, read, inv.codesSize);
            read += inv.codesSize;
        }
    }
    giveTexts(first, edits);
    return true;
}

}  // namespace tolva::editor
