#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "rope/blocks.h"
#include "rope/leaf_index.h"
#include "rope/summary.h"

namespace tolva::rope {

class Node;
class NodeRef;

namespace detail {
class Splicer;
void release(const Node* n) noexcept;
NodeRef replaceInPlace(NodeRef root, int64_t start, int64_t end, std::string_view s);
}  // namespace detail

// Shared ownership of an immutable node. Counts are atomic, so trees can be
// read and released from any thread.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(const NodeRef& o) noexcept;
    NodeRef(NodeRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    NodeRef& operator=(NodeRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~NodeRef() {
        if (p_) detail::release(p_);
    }

    // Takes a new reference to a node that is already owned elsewhere.
    static NodeRef share(const Node* n) noexcept;

    const Node* get() const { return p_; }
    const Node* operator->() const { return p_; }
    const Node& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const NodeRef& o) const { return p_ == o.p_; }

private:
    friend class Node;
    friend class detail::Splicer;
    friend NodeRef detail::replaceInPlace(NodeRef, int64_t, int64_t, std::string_view);
    explicit NodeRef(const Node* adopted) : p_(adopted) {}

    const Node* p_ = nullptr;
};

// One tree node, never changed after it is built. A leaf (no children) owns a
// private copy of its bytes, stored right behind the node in one allocation,
// after the leaf's index when it has one.
class Node {
public:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const Node* left() const { return left_; }
    const Node* right() const { return right_; }
    bool isLeaf() const { return left_ == nullptr; }
    // The leaf's bytes; empty for an inner node.
    std::string_view text() const;
    const Summary& sum() const { return sum_; }
    int64_t height() const { return height_; }
    // Whether the leaf's bytes are known to be well-formed UTF-8; false for an
    // inner node.
    bool wellFormed() const { return wellFormed_; }
    // Counts at marks inside a leaf; none for an inner node and a short leaf.
    const detail::LeafIndex* index() const {
        return indexed_ ? reinterpret_cast<const detail::LeafIndex*>(this + 1) : nullptr;
    }

    // A leaf holding a copy of `s`; none for the empty string.
    static NodeRef leaf(std::string_view s);
    // The same when the counts of `s` are already known.
    static NodeRef leaf(std::string_view s, const detail::Scanned& counts);
    // A leaf holding the pieces one after another, with their counts.
    static NodeRef joinedLeaf(std::initializer_list<std::string_view> pieces,
                              const detail::Scanned& counts);
    // A leaf holding the bytes of `old` with [a, b) replaced by `s` (not all
    // empty), with the counts of the result.
    static NodeRef editedLeaf(const Node& old, size_t a, size_t b, std::string_view s,
                              const detail::Scanned& counts);
    // An inner node over two non-empty subtrees; no merging, no rebalancing.
    static NodeRef inner(NodeRef l, NodeRef r);

private:
    friend class NodeRef;
    friend class detail::Splicer;
    friend void detail::release(const Node* n) noexcept;
    friend NodeRef detail::replaceInPlace(NodeRef, int64_t, int64_t, std::string_view);

    Node(const Summary& sum, int32_t height, bool wellFormed, bool indexed, detail::BlockKind block,
         const Node* l, const Node* r)
        : sum_(sum),
          height_(height),
          wellFormed_(wellFormed),
          indexed_(indexed),
          block_(block),
          left_(l),
          right_(r) {}
    ~Node() = default;

    // Where the leaf's bytes start, behind the node and its index.
    char* bytes() {
        return reinterpret_cast<char*>(this + 1) + (indexed_ ? sizeof(detail::LeafIndex) : 0);
    }
    // A leaf of the pieces' bytes, its index not yet filled in; none when empty.
    static Node* newLeaf(std::initializer_list<std::string_view> pieces,
                         const detail::Scanned& counts);
    detail::LeafIndex* marks() { return reinterpret_cast<detail::LeafIndex*>(this + 1); }
    // Fills in the index from the leaf's bytes.
    void reindex();
    // Sets the index to that of the bytes of `old` with [a, b) replaced by `s`,
    // which the leaf holds now.
    void reindexEdit(const Node& old, size_t a, size_t b, std::string_view s);
    // The size of the node and what it holds now.
    size_t blockBytes() const;
    // How many bytes the leaf's block has room for.
    size_t textCapacity() const;

    mutable std::atomic<int64_t> refs_{1};
    Summary sum_;
    int32_t height_;
    bool wellFormed_;
    bool indexed_;
    detail::BlockKind block_;
    // Owned references, released by detail::release without recursion.
    const Node* left_;
    const Node* right_;
};

inline NodeRef::NodeRef(const NodeRef& o) noexcept : p_(o.p_) {
    if (p_) p_->refs_.fetch_add(1, std::memory_order_relaxed);
}

inline NodeRef NodeRef::share(const Node* n) noexcept {
    if (n) n->refs_.fetch_add(1, std::memory_order_relaxed);
    return NodeRef(n);
}

// Height of a possibly absent subtree: 0 for none.
inline int64_t heightOf(const Node* n) {
    return n ? n->height() : 0;
}

// Byte length of a possibly absent subtree.
inline int64_t lengthOf(const Node* n) {
    return n ? n->sum().Bytes : 0;
}

}  // namespace tolva::rope
