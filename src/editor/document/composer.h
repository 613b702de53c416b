#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/document/change.h"
#include "editor/document/line_ends.h"
#include "editor/document/scratch_arena.h"
#include "rope/splice.h"
#include "rope/text.h"

namespace tolva::editor::detail {

// What one batch did as the composer applied it.
struct ComposedBatch {
    std::vector<AppliedChange> changes;  // line fields filled only when asked for or needed
    // The bytes the changes removed, one after the other; change j's end at removedEnds[j].
    std::string removed;
    std::vector<size_t> removedEnds;
    std::optional<std::string> restore;
    LineEnds ends;  // the codes after the batch, when `newEnds`
    bool newEnds = false;

    std::string_view removedBy(size_t j) const;
};

// Applies a sequence of batches to a text without touching it: the batches
// are replayed on a list of pieces of the starting text (kept per bucket of
// its leaves, with running totals over the buckets), and the result is
// handed out as splices of the starting text, sorted, for one walk over the
// rope. Line numbers are looked up only where the ending codes need them.
// Gives up on what it does not handle: lone CR endings and edits that hold "\r".
class Composer {
public:
    // `edits` is the number of edits to come, which sizes the buckets.
    Composer(const rope::Text& text, size_t edits);
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;

    // Applies a batch as Buffer::replace does over the text so far, whose
    // codes are `ends`. With `lines`, every change gets its line fields.
    // False when the composer gives up.
    bool apply(std::span<const Edit> batch, std::span<const std::string> codes,
               const LineEnds& ends, bool lines, ComposedBatch& out);

    int64_t Len() const;
    // A bucket and an offset in it.
    using Where = std::pair<size_t, int64_t>;
    // Starts fetching the buckets an edit at p will likely read, for a batch
    // still to come; returns a guess for prefetchContent once they have come.
    Where prefetch(int64_t p) const;
    // Starts fetching the pieces and bytes of a guess; any guess is harmless.
    void prefetchContent(Where guess) const;
    // Memory for lists that live no longer than the composer.
    std::pmr::memory_resource* memory() const;
    // The whole result as splices of the starting text; `texts` holds their texts.
    std::pmr::vector<rope::Splice> splices(std::pmr::string& texts) const;

private:
    // Bytes of the starting text, or from its length on, of `inserted_`.
    struct Piece {
        int64_t at;
        int64_t len;
    };
    struct Bucket {
        const char* bytes;
        int64_t start;
        int64_t len;
        const rope::Node* leaf;  // the leaf it lies in
        int64_t leafLines;       // lines before its leaf
        int64_t now;             // its length now
        int64_t gained;          // lines it gained (or lost)
        bool touched;            // whether `pieces` holds its content
        std::pmr::vector<Piece> pieces;
    };
    // Running totals over the buckets.
    class Totals {
    public:
        explicit Totals(std::pmr::memory_resource* memory) : totals_(memory) {}
        void reset(std::span<const int64_t> values);
        void add(size_t i, int64_t d);
        int64_t before(size_t i) const;
        // The first bucket whose total passes p, and p less the totals before
        // it; the bucket count when none does.
        std::pair<size_t, int64_t> find(int64_t p) const;

    private:
        // Groups of eight, so that a walk reads one cache line per level.
        // Each level holds running totals within its groups: entry i of
        // level 0 sums the values from the start of i's group to i, level
        // l + 1 does the same over the groups' totals of level l. Each level
        // is padded with zeros to whole groups; level l starts at starts_[l].
        static constexpr size_t kFan = 8;
        std::pmr::vector<int64_t> totals_;
        std::vector<size_t> starts_;
        size_t count_ = 0;
    };

    std::span<const Piece> pieces(size_t k) const;
    bool isInserted(const Piece& p) const { return p.at >= startLen_; }
    const char* bytesOf(const Bucket& b, const Piece& p) const;
    std::pmr::vector<Piece>& own(size_t k);
    // The bucket holding the first byte of the stretch of the starting text
    // that byte p lies in (the last stretch for p past the end).
    size_t stretchOf(int64_t p) const;
    // From bucket k on, the bucket that held byte p of the starting text (or the last one).
    size_t heldFrom(size_t k, int64_t p) const;
    Where locate(int64_t p) const;
    // Appends the n bytes at `at` to `out`.
    void read(Where at, int64_t n, std::string& out) const;
    int64_t lineOf(Where at) const;
    // Replaces n bytes at `at`, which hold `removedLines` breaks, by `s`,
    // which holds `created`.
    void replace(Where at, int64_t n, std::string_view s, int64_t created, int64_t removedLines);
    // Removes n bytes from piece `first` of bucket k on; what bucket k lost
    // is taken from `gained` and `gainedLines`.
    void removeFrom(size_t k, size_t first, int64_t n, int64_t& gained, int64_t& gainedLines);
    void setLen(size_t k, int64_t len);
    void addLines(size_t k, int64_t d);
    // Splits a bucket with many pieces into two of half as many.
    void split(size_t k);
    void indexStretches();

    // Every list of the composer grows in here, and all go at once.
    mutable ScratchArena scratch_;
    std::pmr::vector<Bucket> buckets_{&scratch_};
    // Per stretch of 1 << stretchShift_ bytes of the starting text, the
    // bucket holding its first byte: edits seldom move text far, so this
    // finds most buckets without a walk over the totals.
    std::pmr::vector<uint32_t> stretches_{&scratch_};
    int stretchShift_ = 0;
    int64_t len_ = 0;
    int64_t startLen_ = 0;
    size_t edits_ = 0;        // as announced
    size_t firstPieces_ = 0;  // room for the pieces of a bucket an edit first touches
    Totals bytes_{&scratch_};
    Totals lines_{&scratch_};               // lines gained (or lost) per bucket
    std::pmr::string inserted_{&scratch_};  // inserted bytes, in the order they came
    mutable Piece whole_{};
    // Per change of the batch being applied: its edit, and the breaks it
    // creates and removes.
    struct Made {
        size_t edit;
        int64_t created, removed;
    };
    std::vector<size_t> order_;
    std::vector<Made> made_;
    bool failed_ = false;
};

}  // namespace tolva::editor::detail
