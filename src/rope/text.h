#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/function_ref.h"
#include "base/utf8.h"
#include "rope/node.h"
#include "rope/tree.h"

namespace tolva::rope {

// A line visitor gets (line number, offset of the line start, the line without
// its "\n") and returns false to stop.
using LineVisitor = FunctionRef<bool(int64_t, int64_t, std::string_view)>;

// An immutable text. Copying shares the tree; every edit returns a new Text
// that shares all untouched subtrees, so old versions stay valid and any
// number of threads may read them. Positions are byte offsets; line n is the
// text after the n-th "\n".
class Text {
public:
    Text() = default;
    explicit Text(NodeRef root) : n_(std::move(root)) {}

    const NodeRef& Root() const { return n_; }
    // Whether both are the same version (the same root node).
    bool Same(const Text& o) const { return n_ == o.n_; }

    int64_t Len() const { return lengthOf(n_.get()); }
    int64_t LineCount() const { return (n_ ? n_->sum().Lines : 0) + 1; }
    int64_t LineStart(int64_t line) const { return rope::LineStart(n_.get(), line); }
    // Offset of the line's "\n"; the text length for the last line.
    int64_t LineEnd(int64_t line) const;
    // Line holding the offset (clamped to the text).
    int64_t LineOf(int64_t offset) const;

    // Bytes [start, end), both clamped; empty when start >= end.
    std::string Slice(int64_t start, int64_t end) const;
    // The line without its "\n"; empty past the end.
    std::string Line(int64_t line) const { return Slice(LineStart(line), LineEnd(line)); }
    std::string String() const { return Slice(0, Len()); }

    // The byte at the offset; 0 outside the text.
    uint8_t ByteAt(int64_t offset) const;
    // The rune that starts at / ends at the offset; {0, 0} outside the text.
    utf8::Decoded RuneAt(int64_t offset) const;
    utf8::Decoded RuneBefore(int64_t offset) const;

    // UTF-16 offset of a byte offset, and back (rounding down inside a rune).
    int64_t UTF16(int64_t offset) const { return detail::PrefixUnits(n_.get(), offset); }
    int64_t FromUTF16(int64_t unit) const { return ByteOfUnit(n_.get(), unit); }

    bool Chunks(int64_t start, int64_t end, ChunkVisitor visit) const {
        return rope::Chunks(n_.get(), start, end, visit);
    }

    // The text with bytes [start, end) replaced; end <= start inserts at start.
    Text Replace(int64_t start, int64_t end, std::string_view s) const {
        return Text(ReplaceBytes(n_, start, end, s));
    }

    // Makes this value Replace(start, end, s), editing in place the nodes no
    // other Text shares; every other Text keeps its content.
    void ReplaceInPlace(int64_t start, int64_t end, std::string_view s) {
        n_ = ReplaceBytesInPlace(std::move(n_), start, end, s);
    }

    // Visits lines from .. to - 1 in increasing order, fetched in batches of
    // at most 256 lines within 64 KiB (a longer line is a batch of its own).
    void EachLine(int64_t from, int64_t to, LineVisitor visit) const;
    // Visits lines from down to `to`, both included, in batches as above.
    void EachLineBack(int64_t from, int64_t to, LineVisitor visit) const;

private:
    NodeRef n_;
};

}  // namespace tolva::rope
