#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/function_ref.h"
#include "base/sink.h"
#include "rope/node.h"
#include "rope/summary.h"

// Operations on rope trees. A root of none is the empty text. No operation
// fails: offsets outside the text are clamped as each one states.
namespace tolva::rope {

// Largest leaf that `Join` makes by merging two leaves; `Build` cuts leaves
// at the first rune boundary at or past it.
inline constexpr int64_t kLeafSize = 4096;

// A chunk visitor returns false to stop the walk.
using ChunkVisitor = FunctionRef<bool(std::string_view)>;

inline NodeRef leaf(std::string_view s) {
    return Node::leaf(s);
}

// A perfectly balanced tree of leaves of 4096 to 4099 bytes (the last one
// holds the rest); a leaf never splits a valid UTF-8 sequence.
NodeRef Build(std::string_view s);

// Builds the tree `Build` makes of the concatenation of pieces handed in one
// at a time, keeping less than one leaf of them besides the leaves: a file
// read in pieces goes straight into its tree without a whole copy.
class TreeBuilder {
public:
    void Append(std::string_view piece);
    // The tree of everything appended; the builder starts empty again.
    NodeRef Finish() { return FinishChecked().root; }

    // Whether every leaf cut so far is well-formed UTF-8: a reader checks its
    // text as the leaves count it instead of in a pass of its own. The bytes
    // held back for the next leaf are not known yet.
    bool WellFormed() const { return wellFormed_; }
    struct Finished {
        NodeRef root;
        bool wellFormed = true;  // the whole text
    };
    // Finish, and whether the whole text is well-formed UTF-8.
    Finished FinishChecked();
    // "\n" bytes of everything appended.
    int64_t Lines() const;

private:
    // Cuts leaves of s[pos..) as cutLeaves does and takes in their counts.
    size_t cut(std::string_view s, size_t pos, bool whole);

    // Bytes not yet cut into a leaf, fewer than kLeafSize + utf8::kMaxBytes:
    // where a leaf ends depends on at most that many bytes after its start.
    std::string pending_;
    std::vector<NodeRef> leaves_;
    int64_t leafLines_ = 0;
    bool wellFormed_ = true;
};

// The concatenation a + b, kept height-balanced; two neighbouring leaves of
// at most 4096 bytes together become one.
NodeRef Join(NodeRef a, NodeRef b);

// At most one single or double rotation at `n` itself.
NodeRef balance(NodeRef n);

// The text before `at` and the text from it (byte offsets, cut exactly there).
std::pair<NodeRef, NodeRef> Split(const NodeRef& root, int64_t at);

// The text with bytes [start, end) replaced by `s`; end <= start inserts at start.
NodeRef ReplaceBytes(const NodeRef& root, int64_t start, int64_t end, std::string_view s);

// The same text as ReplaceBytes, reusing the nodes that only `root` reaches:
// they are edited in place, while nodes shared with any other holder are
// copied first, so every other version stays as it was.
inline NodeRef ReplaceBytesInPlace(NodeRef root, int64_t start, int64_t end, std::string_view s) {
    return detail::replaceInPlace(std::move(root), start, end, s);
}

// The same with rune indexes, in either order.
NodeRef Replace(const NodeRef& root, int64_t a, int64_t b, std::string_view s);

int64_t ByteOfRune(const Node* root, int64_t r);
// Rune at a UTF-16 offset (u >= 0); inside a surrogate pair rounds down.
int64_t RuneOfUnit(const Node* root, int64_t u);
// Byte offset of the rune at a UTF-16 offset, clamped to the text.
int64_t ByteOfUnit(const Node* root, int64_t u);

// Counts of the first `at` bytes.
Summary Prefix(const Node* root, int64_t at);
// Offset where line n starts; the text length past the last line.
int64_t LineStart(const Node* root, int64_t n);

// Appends bytes [start, end) to `out`.
void Read(const Node* root, int64_t start, int64_t end, std::string& out);

// Calls `visit` with the leaf pieces that cover [start, end) in order (start <= end).
// Returns false when the visitor stopped the walk.
bool Chunks(const Node* root, int64_t start, int64_t end, ChunkVisitor visit);

// Writes the whole text; stops at the first failed or short write.
WriteResult WriteTo(const Node* root, ByteSink& sink);

namespace detail {
// The Lines and Units fields of Prefix, each without computing the others.
int64_t PrefixLines(const Node* root, int64_t at);
int64_t PrefixUnits(const Node* root, int64_t at);
}  // namespace detail

}  // namespace tolva::rope
