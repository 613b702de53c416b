#include "rope/node.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "rope/blocks.h"
#include "rope/leaf_scan.h"

namespace tolva::rope {

std::string_view Node::text() const {
    if (!isLeaf()) return {};
    return {const_cast<Node*>(this)->bytes(), static_cast<size_t>(sum_.Bytes)};
}

void Node::reindex() {
    if (indexed_) detail::buildIndex(*marks(), text(), wellFormed_ && sum_.Bytes == sum_.Units);
}

size_t Node::blockBytes() const {
    return sizeof(Node) + (indexed_ ? sizeof(detail::LeafIndex) : 0) + text().size();
}

size_t Node::textCapacity() const {
    return detail::blockCapacity(blockBytes(), block_) - (blockBytes() - text().size());
}

NodeRef Node::leaf(std::string_view s) {
    // Well-formed text, nearly every leaf a file is read into, takes its
    // counts and its marks in one pass.
    if (detail::indexed(s.size())) {
        detail::LeafIndex marks{};
        if (std::optional<detail::Scanned> counts = detail::markedBlocks(s, marks)) {
            Node* n = newLeaf({s}, *counts);
            *n->marks() = marks;
            return NodeRef(n);
        }
    }
    return leaf(s, detail::scan(s));
}

NodeRef Node::leaf(std::string_view s, const detail::Scanned& counts) {
    return joinedLeaf({s}, counts);
}

Node* Node::newLeaf(std::initializer_list<std::string_view> pieces, const detail::Scanned& counts) {
    size_t size = 0;
    for (std::string_view p : pieces)
        size += p.size();
    if (size == 0) return nullptr;
    bool indexed = detail::indexed(size);
    size_t bytes = sizeof(Node) + (indexed ? sizeof(detail::LeafIndex) : 0) + size;
    void* mem = detail::allocateBlock(bytes);
    auto* n = new (mem) Node(counts.sum, 1, counts.wellFormed, indexed,
                             detail::leafBlockKind(bytes), nullptr, nullptr);
    char* out = n->bytes();
    for (std::string_view p : pieces) {
        std::memcpy(out, p.data(), p.size());
        out += p.size();
    }
    return n;
}

void Node::reindexEdit(const Node& old, size_t a, size_t b, std::string_view s) {
    if (!indexed_) return;
    if (old.indexed_) {
        *marks() = detail::editedIndex(*old.index(), old.text(), a, b, s);
    } else {
        reindex();
    }
}

NodeRef Node::joinedLeaf(std::initializer_list<std::string_view> pieces,
                         const detail::Scanned& counts) {
    Node* n = newLeaf(pieces, counts);
    if (n) n->reindex();
    return NodeRef(n);
}

NodeRef Node::editedLeaf(const Node& old, size_t a, size_t b, std::string_view s,
                         const detail::Scanned& counts) {
    std::string_view t = old.text();
    Node* n = newLeaf({t.substr(0, a), s, t.substr(b)}, counts);
    if (n) n->reindexEdit(old, a, b, s);
    return NodeRef(n);
}

NodeRef Node::inner(NodeRef l, NodeRef r) {
    int32_t height = 1 + std::max(l->height_, r->height_);
    Summary sum = l->sum_.add(r->sum_);
    void* mem = detail::allocateInner();
    // The new node adopts both references.
    return NodeRef(new (mem) Node(sum, height, false, false, detail::BlockKind::innerSlot,
                                  std::exchange(l.p_, nullptr), std::exchange(r.p_, nullptr)));
}

namespace detail {

// Frees a tree of any size without recursion: the walk follows one dying child
// and stacks the other, so the stack holds at most one entry per level.
void release(const Node* n) noexcept {
    // The last reference goes without an atomic step: while it is the only
    // one, no other holder exists that could take another.
    auto drop = [](const Node* p) {
        return p && (p->refs_.load(std::memory_order_acquire) == 1 ||
                     p->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1);
    };
    if (!drop(n)) return;
    std::vector<const Node*> pending;
    const Node* cur = n;
    while (cur) {
        const Node* l = cur->left_;
        const Node* r = cur->right_;
        detail::BlockKind block = cur->block_;
        cur->~Node();
        freeBlock(const_cast<Node*>(cur), block);
        cur = nullptr;
        if (drop(l)) cur = l;
        if (drop(r)) {
            if (cur) {
                pending.push_back(r);
            } else {
                cur = r;
            }
        }
        if (!cur && !pending.empty()) {
            cur = pending.back();
            pending.pop_back();
        }
    }
}

}  // namespace detail
}  // namespace tolva::rope
