#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/change.h"
#include "editor/lineends.h"
#include "rope/splice.h"
#include "rope/text.h"

namespace tolva::editor::detail {

// What one batch did as the composer applied it.
struct ComposedBatch {
    std::vector<change> changes;  // line fields filled only when asked for or needed
    std::vector<std::string> removed;
    std::optional<std::string> restore;
    lineEnds ends;  // the codes after the batch, when `newEnds`
    bool newEnds = false;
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
               const lineEnds& ends, bool lines, ComposedBatch& out);

    int64_t Len() const;
    // A bucket and an offset in it.
    using Where = std::pair<size_t, int64_t>;
    // Starts fetching the bucket an edit at p will read, for a batch still
    // to come; returns where, for prefetchContent once the bucket has come.
    Where prefetch(int64_t p) const;
    // Starts fetching the pieces and bytes at `at`; any place is harmless.
    void prefetchContent(Where at) const;
    // The whole result as splices of the starting text; `arena` holds their texts.
    std::vector<rope::Splice> splices(std::string& arena) const;

private:
    struct Piece {
        int64_t at;  // offset in the starting text, or in the arena when inserted
        int64_t len;
        bool inserted;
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
        std::vector<Piece> pieces;
    };
    // Running totals over the buckets.
    class Totals {
    public:
        Totals() = default;
        explicit Totals(const std::vector<int64_t>& values);
        void add(size_t i, int64_t d);
        int64_t before(size_t i) const;
        // The first bucket whose total passes p, and p less the totals before
        // it; the bucket count when none does.
        std::pair<size_t, int64_t> find(int64_t p) const;

    private:
        // Groups of eight, so that a walk reads one cache line per level.
        // Each level holds running totals within its groups: levels_[0][i]
        // sums the values from the start of i's group to i, levels_[l + 1]
        // does the same over the groups' totals of levels_[l]. Each level is
        // padded with zeros to whole groups.
        static constexpr size_t kFan = 8;
        std::vector<std::vector<int64_t>> levels_;
        size_t count_ = 0;
    };

    std::span<const Piece> pieces(size_t k) const;
    const char* bytesOf(const Bucket& b, const Piece& p) const;
    std::vector<Piece>& own(size_t k);
    Where locate(int64_t p) const;
    void read(Where at, int64_t n, std::string& out) const;
    int64_t lineOf(Where at) const;
    // Replaces n bytes at `at` by `s`.
    void replace(Where at, int64_t n, std::string_view s);
    // Removes n bytes from piece `first` of bucket k on; what bucket k lost
    // is taken from `gained` and `gainedLines`.
    void removeFrom(size_t k, size_t first, int64_t n, int64_t& gained, int64_t& gainedLines);
    void setLen(size_t k, int64_t len);
    void addLines(size_t k, int64_t d);
    // Splits a bucket with many pieces into two of half as many.
    void split(size_t k);

    std::vector<Bucket> buckets_;
    int64_t len_ = 0;
    size_t edits_ = 0;  // as announced
    Totals bytes_;
    Totals lines_;       // lines gained (or lost) per bucket
    std::string arena_;  // inserted bytes, in the order they came
    mutable Piece whole_{};
    std::vector<size_t> order_, source_;
    bool failed_ = false;
};

}  // namespace tolva::editor::detail
