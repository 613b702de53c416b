#include "rope/tree.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "rope/blocks.h"
#include "rope/scan.h"

namespace tolva::rope {
namespace {

// Bytes of the rune at s[i]: 1 for ASCII and for an invalid byte.
int runeSize(std::string_view s, size_t i) {
    if (static_cast<unsigned char>(s[i]) < 0x80) return 1;
    return utf8::decode(s.substr(i)).size;
}

// End of a leaf that starts at `start`: whole runes while the leaf is shorter
// than kLeafSize. Only the rune covering the leaf's last byte can push it past
// kLeafSize, and any byte that is not a continuation byte starts a rune.
size_t leafEnd(std::string_view s, size_t start) {
    size_t limit = start + kLeafSize;
    if (limit >= s.size()) return s.size();
    for (size_t p = limit - 1; p + utf8::kMaxBytes > limit && p > start; --p) {
        if (utf8::isRuneStart(static_cast<unsigned char>(s[p]))) {
            return std::max(limit, p + runeSize(s, p));
        }
    }
    return limit;
}

// Where a leaf ends depends on no more than this many bytes from its start.
constexpr size_t kLeafDecided = kLeafSize + utf8::kMaxBytes;

// Cuts leaves from s[pos..) while their ends are known: to the end when the
// text is `whole`, else while kLeafDecided bytes are left. Returns where the
// uncut rest starts.
size_t cutLeaves(std::vector<NodeRef>& leaves, std::string_view s, size_t pos, bool whole) {
    if (leaves.empty()) leaves.reserve((s.size() - pos) / kLeafSize + 1);
    while (pos < s.size() && (whole || s.size() - pos >= kLeafDecided)) {
        const size_t end = leafEnd(s, pos);
        leaves.push_back(leaf(s.substr(pos, end - pos)));
        pos = end;
    }
    return pos;
}

NodeRef buildRange(std::vector<NodeRef>& leaves, size_t lo, size_t hi) {
    if (lo == hi) return {};
    if (hi - lo == 1) return std::move(leaves[lo]);
    size_t mid = (lo + hi) / 2;
    NodeRef l = buildRange(leaves, lo, mid);
    NodeRef r = buildRange(leaves, mid, hi);
    return Node::inner(std::move(l), std::move(r));
}

// A node over two subtrees: the other one when either is none.
NodeRef plain(NodeRef l, NodeRef r) {
    if (!l) return r;
    if (!r) return l;
    return Node::inner(std::move(l), std::move(r));
}

// Counts of a piece of well-formed text, taken by byte classes.
detail::Scanned wellFormedScan(std::string_view s) {
    detail::RuneCounts c = detail::wellFormedCounts(s);
    return {{static_cast<int64_t>(s.size()), c.runes, c.units, detail::countNewlines(s)}, true};
}

// Counts of what is left of a leaf without a part cut off at a rune start.
// Cut out of well-formed text it is well-formed; otherwise that is unknown.
detail::Scanned remainder(const Node& n, const detail::Scanned& part) {
    return {n.sum().minus(part.sum), n.wellFormed()};
}

// Copies of a leaf's bytes before and from `cut` (0 < cut < length). When the
// cut is at a rune boundary only the shorter side is counted.
std::pair<NodeRef, NodeRef> splitLeaf(const Node& n, size_t cut) {
    std::string_view t = n.text();
    std::string_view head = t.substr(0, cut);
    std::string_view tail = t.substr(cut);
    if (!detail::additiveAt(tail)) return {leaf(head), leaf(tail)};
    if (head.size() <= tail.size()) {
        detail::Scanned h = detail::scan(head);
        return {Node::leaf(head, h), Node::leaf(tail, remainder(n, h))};
    }
    detail::Scanned rest = detail::scan(tail);
    return {Node::leaf(head, remainder(n, rest)), Node::leaf(tail, rest)};
}

NodeRef share(const Node* n) {
    return NodeRef::share(n);
}

// balance() of a plain node over l and r, without building that node first.
NodeRef balanced(NodeRef l, NodeRef r) {
    int64_t hl = heightOf(l.get());
    int64_t hr = heightOf(r.get());
    if (hl - hr > 1) {
        const Node* L = l.get();
        if (heightOf(L->left()) < heightOf(L->right())) {
            const Node* LR = L->right();
            return plain(plain(share(L->left()), share(LR->left())),
                         plain(share(LR->right()), std::move(r)));
        }
        return plain(share(L->left()), plain(share(L->right()), std::move(r)));
    }
    if (hr - hl > 1) {
        const Node* R = r.get();
        if (heightOf(R->right()) < heightOf(R->left())) {
            const Node* RL = R->left();
            return plain(plain(std::move(l), share(RL->left())),
                         plain(share(RL->right()), share(R->right())));
        }
        return plain(plain(std::move(l), share(R->left())), share(R->right()));
    }
    return plain(std::move(l), std::move(r));
}

std::pair<NodeRef, NodeRef> splitAt(const Node* n, int64_t at) {
    if (!n) return {};
    if (at <= 0) return {NodeRef(), share(n)};
    if (at >= n->sum().Bytes) return {share(n), NodeRef()};
    if (n->isLeaf()) return splitLeaf(*n, static_cast<size_t>(at));
    int64_t k = lengthOf(n->left());
    if (at < k) {
        auto [p, q] = splitAt(n->left(), at);
        return {std::move(p), Join(std::move(q), share(n->right()))};
    }
    auto [p, q] = splitAt(n->right(), at - k);
    return {Join(share(n->left()), std::move(p)), std::move(q)};
}

// Counts of a leaf's bytes with [a, b) replaced by `s`, from the leaf's
// counts and a recount of the bytes around the seams: no UTF-8 sequence spans
// a byte that is not a continuation byte, so the text splits at the nearest
// such bytes into parts that count apart. None when no such byte is near a
// seam (a run of continuation bytes), where only a count of the whole serves.
// Well-formed when the leaf was and the recounted bytes are.
std::optional<detail::Scanned> editCounts(const Node& n, size_t a, size_t b, std::string_view s) {
    std::string_view t = n.text();
    // The old bytes [from, to) become t[from, a) + s + t[b, to).
    size_t from = a;
    if (a > 0 &&
        (!detail::additiveAt(t.substr(a)) || !detail::additiveAt(s.empty() ? t.substr(b) : s))) {
        do {
            --from;
        } while (from > 0 && a - from < utf8::kMaxBytes &&
                 !utf8::isRuneStart(static_cast<unsigned char>(t[from])));
        if (!utf8::isRuneStart(static_cast<unsigned char>(t[from])) && from > 0) return {};
    }
    size_t to = b;
    while (to < t.size() && to - b < utf8::kMaxBytes &&
           !utf8::isRuneStart(static_cast<unsigned char>(t[to])))
        ++to;
    if (!detail::additiveAt(t.substr(to))) return {};
    detail::Scanned now;
    if (from == a && to == b) {
        now = detail::scan(s);
    } else {
        char window[kLeafSize + 2 * utf8::kMaxBytes];
        size_t size = 0;
        for (std::string_view piece : {t.substr(from, a - from), s, t.substr(b, to - b)}) {
            std::memcpy(window + size, piece.data(), piece.size());
            size += piece.size();
        }
        now = detail::scan({window, size});
    }
    Summary was = Summarize(t.substr(from, to - from));
    return detail::Scanned{n.sum().minus(was).add(now.sum), n.wellFormed() && now.wellFormed};
}

// The leaf with bytes [a, b) replaced by `s`: one leaf, or past kLeafSize two
// leaves cut near the middle under a new node. None when the result would be
// empty or too long for two leaves.
NodeRef rewriteLeaf(const Node& n, size_t a, size_t b, std::string_view s) {
    std::string_view t = n.text();
    std::string_view head = t.substr(0, a);
    std::string_view tail = t.substr(b);
    size_t size = head.size() + s.size() + tail.size();
    if (size == 0 || size > 2 * kLeafSize) return {};
    std::optional<detail::Scanned> known = editCounts(n, a, b, s);
    if (known && size <= static_cast<size_t>(kLeafSize))
        return Node::editedLeaf(n, a, b, s, *known);

    char joined[2 * kLeafSize];
    std::memcpy(joined, head.data(), head.size());
    std::memcpy(joined + head.size(), s.data(), s.size());
    std::memcpy(joined + head.size() + s.size(), tail.data(), tail.size());
    std::string_view all(joined, size);
    if (size <= static_cast<size_t>(kLeafSize))
        return Node::editedLeaf(n, a, b, s, detail::scan(all));
    size_t cut = size / 2;
    for (int back = 1; back < utf8::kMaxBytes && !utf8::isRuneStart(all[cut]); ++back)
        --cut;
    std::string_view front = all.substr(0, cut);
    std::string_view rest = all.substr(cut);
    if (rest.size() > static_cast<size_t>(kLeafSize)) return {};
    detail::Scanned f = known && known->wellFormed ? wellFormedScan(front) : detail::scan(front);
    detail::Scanned r = known && detail::additiveAt(rest)
                            ? detail::Scanned{known->sum.minus(f.sum), known->wellFormed}
                            : detail::scan(rest);
    return Node::inner(Node::leaf(front, f), Node::leaf(rest, r));
}

// ReplaceBytes for an edit of [start, end) (start <= end) that stays inside one
// leaf: only that leaf and its ancestors are rebuilt. While a rebuilt node is
// as tall as the one it replaces, its parent keeps its shape and is copied as
// it was; a leaf that grows into two is rebalanced on the way up like a join.
// None when the edit reaches into a second leaf or rewriteLeaf declines.
NodeRef editInLeaf(const Node* root, int64_t start, int64_t end, std::string_view s) {
    // An AVL tree of 2^63 leaves is less than 92 levels tall.
    constexpr size_t kMaxDepth = 96;
    const Node* path[kMaxDepth];
    bool wentLeft[kMaxDepth];
    size_t depth = 0;
    const Node* n = root;
    while (!n->isLeaf()) {
        int64_t k = lengthOf(n->left());
        bool left = end <= k && (start < k || start == end);
        if ((!left && start < k) || depth == kMaxDepth) return {};
        path[depth] = n;
        wentLeft[depth++] = left;
        // The way back takes a reference to the sibling; start fetching it now.
        if (left) {
            __builtin_prefetch(n->right(), 1);
            n = n->left();
        } else {
            __builtin_prefetch(n->left(), 1);
            start -= k;
            end -= k;
            n = n->right();
        }
    }
    // The leaf's bytes are copied next: all their lines are asked for at once.
    std::string_view bytes = n->text();
    for (size_t line = 0; line < bytes.size(); line += 64)
        __builtin_prefetch(bytes.data() + line);
    NodeRef cur = rewriteLeaf(*n, static_cast<size_t>(start), static_cast<size_t>(end), s);
    if (!cur) return {};
    while (depth > 0) {
        const Node* p = path[--depth];
        bool left = wentLeft[depth];
        const Node* old = left ? p->left() : p->right();
        NodeRef sibling = share(left ? p->right() : p->left());
        if (cur->height() == old->height()) {
            cur = left ? Node::inner(std::move(cur), std::move(sibling))
                       : Node::inner(std::move(sibling), std::move(cur));
        } else {
            cur = left ? balanced(std::move(cur), std::move(sibling))
                       : balanced(std::move(sibling), std::move(cur));
        }
    }
    return cur;
}

bool chunksAt(const Node* n, int64_t base, int64_t start, int64_t end, ChunkVisitor visit) {
    if (!n || base >= end || start >= base + n->sum().Bytes) return true;
    if (!n->isLeaf()) {
        if (!chunksAt(n->left(), base, start, end, visit)) return false;
        return chunksAt(n->right(), base + lengthOf(n->left()), start, end, visit);
    }
    std::string_view t = n->text();
    int64_t from = std::max<int64_t>(start - base, 0);
    int64_t to = std::min<int64_t>(static_cast<int64_t>(t.size()), end - base);
    return visit(t.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

// Walks whole runes from the start of `t` while their cost fits in `budget`: a
// rune costs one, or with `unitCost` its UTF-16 units. ASCII goes eight bytes at a time.
detail::Walked walkRunes(std::string_view t, int64_t budget, bool unitCost) {
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    detail::Walked w{0, 0};
    while (w.bytes < t.size()) {
        if (budget >= 8 && w.bytes + 8 <= t.size()) {
            uint64_t word;
            std::memcpy(&word, t.data() + w.bytes, 8);
            if ((word & kHighBits) == 0) {
                w.bytes += 8;
                w.runes += 8;
                budget -= 8;
                continue;
            }
        }
        utf8::Decoded d = utf8::decode(t.substr(w.bytes));
        int cost = unitCost ? utf8::utf16Length(d.rune) : 1;
        if (cost > budget) break;
        budget -= cost;
        ++w.runes;
        w.bytes += static_cast<size_t>(d.size);
    }
    return w;
}

// The walk over a leaf, by byte classes when its text is well-formed.
detail::Walked walkLeaf(const Node& n, int64_t budget, bool unitCost) {
    if (n.wellFormed()) return detail::walkWellFormed(n.text(), budget, unitCost);
    return walkRunes(n.text(), budget, unitCost);
}

// The whole leaf as one stretch, for a leaf without an index.
detail::Stretch wholeLeaf(const Node& n) {
    return {0, n.text().size(), 0, 0, n.sum().Lines, n.sum().Units};
}

detail::Marks marksOf(const Node& n) {
    return {*n.index(), n.text().size(), n.sum().Lines, n.sum().Units};
}

// The stretch of a leaf that holds byte offset `at`.
detail::Stretch stretchAt(const Node& n, size_t at) {
    return n.index() ? marksOf(n).atByte(at) : wholeLeaf(n);
}

// "\n" bytes of a leaf before `at`, counted on the shorter side of `at`
// within its stretch (newlines are single bytes).
int64_t linesBefore(const Node& n, size_t at) {
    std::string_view t = n.text();
    detail::Stretch s = stretchAt(n, at);
    if (at - s.begin <= s.end - at)
        return s.linesBefore + detail::countNewlines(t.substr(s.begin, at - s.begin));
    return s.linesToEnd - detail::countNewlines(t.substr(at, s.end - at));
}

// Units of a well-formed leaf before the rune start `at`, by byte classes on
// the shorter side of `at` within its stretch.
int64_t unitsBefore(const Node& n, size_t at) {
    std::string_view t = n.text();
    detail::Stretch s = stretchAt(n, at);
    if (at - s.begin <= s.end - at)
        return s.unitsBefore + detail::wellFormedUnits(t.substr(s.begin, at - s.begin));
    return s.unitsToEnd - detail::wellFormedUnits(t.substr(at, s.end - at));
}

// Units of a leaf's first `cut` bytes (cut < length). A rune cut in two
// leaves its first bytes as invalid bytes of one unit each.
int64_t leafPrefixUnits(const Node& n, size_t cut) {
    std::string_view t = n.text();
    if (!n.wellFormed()) return Summarize(t.substr(0, cut)).Units;
    size_t whole = cut;
    while (whole > 0 && !utf8::isRuneStart(static_cast<unsigned char>(t[whole])))
        --whole;
    return unitsBefore(n, whole) + static_cast<int64_t>(cut - whole);
}

// Offset just past the k-th "\n" of a leaf (1 <= k <= its Lines), scanned
// from the nearer end of the stretch that holds it.
int64_t afterNewline(const Node& n, int64_t k) {
    detail::Stretch s = n.index() ? marksOf(n).ofLine(k) : wholeLeaf(n);
    std::string_view piece = n.text().substr(s.begin, s.end - s.begin);
    int64_t fromStart = k - s.linesBefore;
    int64_t fromEnd = s.linesToEnd - k + 1;
    auto begin = static_cast<int64_t>(s.begin);
    if (fromEnd < fromStart) return begin + detail::afterNthLastNewline(piece, fromEnd);
    return begin + detail::afterNthNewline(piece, fromStart);
}

// Bytes of whole runes of a well-formed leaf that fit in `budget` units.
size_t bytesWithinUnits(const Node& n, int64_t budget) {
    detail::Stretch s = n.index() ? marksOf(n).ofUnits(budget) : wholeLeaf(n);
    return s.begin +
           detail::walkWellFormed(n.text().substr(s.begin), budget - s.unitsBefore, true).bytes;
}

// Where a descent by one count ends: the leaf, the position left within it,
// and the counts of everything to the left of the path.
struct Descent {
    const Node* leaf;
    int64_t rest;
    Summary before;
};

// Walks from the root to the leaf where `pos`, measured in `Field`, falls. At a
// position equal to the left child's count the walk goes left when
// `leftOnEqual`, else right.
template <int64_t Summary::*Field>
Descent descend(const Node* n, int64_t pos, bool leftOnEqual) {
    Summary before;
    while (!n->isLeaf()) {
        const Node* l = n->left();
        // The sibling comes while the left child's counts are read; above
        // two leaves, so do the indexes behind them, which the lookup reads next.
        __builtin_prefetch(n->right());
        if (n->height() == 2) {
            __builtin_prefetch(l + 1);
            __builtin_prefetch(n->right() + 1);
        }
        int64_t k = l->sum().*Field;
        if (pos < k || (leftOnEqual && pos == k)) {
            n = l;
        } else {
            pos -= k;
            before = before.add(l->sum());
            n = n->right();
        }
    }
    return {n, pos, before};
}

// The leaf holding byte `at` - 1 (0 < at < length), so a cut at `at` falls
// inside or at the end of it.
Descent leafBefore(const Node* root, int64_t at) {
    return descend<&Summary::Bytes>(root, at, true);
}

// Where an edit of [start, end) that stays inside one leaf lands, by the
// rule of editInLeaf; none when it reaches into a second leaf.
struct Target {
    const Node* leaf = nullptr;
    int64_t start = 0;
    int64_t end = 0;
};

Target leafOf(const Node* n, int64_t start, int64_t end) {
    while (!n->isLeaf()) {
        int64_t k = lengthOf(n->left());
        if (end <= k && (start < k || start == end)) {
            n = n->left();
        } else if (start < k) {
            return {};
        } else {
            start -= k;
            end -= k;
            n = n->right();
        }
    }
    return {n, start, end};
}

}  // namespace

NodeRef Build(std::string_view s) {
    std::vector<NodeRef> leaves;
    cutLeaves(leaves, s, 0, true);
    return buildRange(leaves, 0, leaves.size());
}

size_t TreeBuilder::cut(std::string_view s, size_t pos, bool whole) {
    const size_t first = leaves_.size();
    pos = cutLeaves(leaves_, s, pos, whole);
    for (size_t i = first; i < leaves_.size(); ++i) {
        leafLines_ += leaves_[i]->sum().Lines;
        wellFormed_ = wellFormed_ && leaves_[i]->wellFormed();
    }
    return pos;
}

void TreeBuilder::Append(std::string_view piece) {
    size_t pos = 0;
    // Top the held bytes up until a leaf can be cut from them; once what is
    // left over came wholly from this piece, cut from the piece itself.
    while (!pending_.empty() && pos < piece.size()) {
        const size_t take = std::min(kLeafDecided - pending_.size(), piece.size() - pos);
        pending_.append(piece.substr(pos, take));
        pos += take;
        if (pending_.size() < kLeafDecided) return;
        const size_t end = cut(pending_, 0, false);
        const size_t rest = pending_.size() - end;
        if (rest <= take) {
            pos -= rest;
            pending_.clear();
        } else {
            pending_.erase(0, end);
        }
    }
    if (pos == piece.size()) return;
    pos = cut(piece, pos, false);
    pending_.assign(piece.substr(pos));
}

int64_t TreeBuilder::Lines() const {
    return leafLines_ + detail::countNewlines(pending_);
}

TreeBuilder::Finished TreeBuilder::FinishChecked() {
    cut(pending_, 0, true);
    Finished out{buildRange(leaves_, 0, leaves_.size()), std::exchange(wellFormed_, true)};
    pending_.clear();
    leaves_.clear();
    leafLines_ = 0;
    return out;
}

NodeRef Join(NodeRef a, NodeRef b) {
    if (!a) return b;
    if (!b) return a;
    if (a->isLeaf() && b->isLeaf() && a->sum().Bytes + b->sum().Bytes <= kLeafSize) {
        char joined[kLeafSize];
        std::string_view at = a->text();
        std::string_view bt = b->text();
        std::memcpy(joined, at.data(), at.size());
        std::memcpy(joined + at.size(), bt.data(), bt.size());
        std::string_view both(joined, at.size() + bt.size());
        if (!detail::additiveAt(bt)) return leaf(both);
        return Node::leaf(both, {a->sum().add(b->sum()), a->wellFormed() && b->wellFormed()});
    }
    int64_t ha = a->height();
    int64_t hb = b->height();
    if (ha > hb + 1) {
        NodeRef r = Join(share(a->right()), std::move(b));
        return balanced(share(a->left()), std::move(r));
    }
    if (hb > ha + 1) {
        NodeRef l = Join(std::move(a), share(b->left()));
        return balanced(std::move(l), share(b->right()));
    }
    return Node::inner(std::move(a), std::move(b));
}

NodeRef balance(NodeRef n) {
    if (!n || n->isLeaf()) return n;
    int64_t diff = heightOf(n->left()) - heightOf(n->right());
    if (diff >= -1 && diff <= 1) return n;
    return balanced(share(n->left()), share(n->right()));
}

std::pair<NodeRef, NodeRef> Split(const NodeRef& root, int64_t at) {
    return splitAt(root.get(), at);
}

NodeRef ReplaceBytes(const NodeRef& root, int64_t start, int64_t end, std::string_view s) {
    int64_t len = lengthOf(root.get());
    start = std::clamp<int64_t>(start, 0, len);
    end = std::clamp<int64_t>(end, 0, len);
    if (root && static_cast<int64_t>(s.size()) <= kLeafSize) {
        if (NodeRef edited = editInLeaf(root.get(), start, std::max(start, end), s)) return edited;
    }
    auto [before, rest] = Split(root, start);
    if (end > start) rest = Split(rest, end - start).second;
    return Join(Join(std::move(before), Build(s)), std::move(rest));
}

namespace detail {

NodeRef replaceInPlace(NodeRef root, int64_t start, int64_t end, std::string_view s) {
    int64_t len = lengthOf(root.get());
    start = std::clamp<int64_t>(start, 0, len);
    end = std::max(start, std::clamp<int64_t>(end, 0, len));
    // Only an edit that leaves one leaf of at most kLeafSize in place of one
    // keeps the shape; anything else takes the general path.
    Target t = root ? leafOf(root.get(), start, end) : Target{};
    int64_t size =
        t.leaf ? t.leaf->sum().Bytes - (t.end - t.start) + static_cast<int64_t>(s.size()) : 0;
    if (size <= 0 || size > kLeafSize) return ReplaceBytes(root, start, end, s);

    const Node& target = *t.leaf;
    auto a = static_cast<size_t>(t.start), b = static_cast<size_t>(t.end);
    std::string_view head = target.text().substr(0, a);
    std::string_view tail = target.text().substr(b);
    Scanned counts;
    if (std::optional<Scanned> known = editCounts(target, a, b, s)) {
        counts = *known;
    } else {
        char joined[kLeafSize];
        std::memcpy(joined, head.data(), head.size());
        std::memcpy(joined + head.size(), s.data(), s.size());
        std::memcpy(joined + head.size() + s.size(), tail.data(), tail.size());
        counts = scan({joined, static_cast<size_t>(size)});
    }
    Summary delta = counts.sum.minus(target.sum());

    // The node a reference held, now owned by the slot it goes into.
    auto untie = [](NodeRef r) { return std::exchange(r.p_, nullptr); };
    // Whether no other holder can reach the node: only this path leads to it.
    auto unique = [](const Node* n) { return n->refs_.load(std::memory_order_acquire) == 1; };
    // Makes the path exclusively ours, copying each shared node on it. A copy
    // shares the children, so below it every node is copied too.
    const Node** slot = &root.p_;
    while (!(*slot)->isLeaf()) {
        if (!unique(*slot)) {
            const Node* shared = *slot;
            *slot = untie(Node::inner(share(shared->left()), share(shared->right())));
            release(shared);
        }
        auto* n = const_cast<Node*>(*slot);
        n->sum_ = n->sum_.add(delta);
        int64_t k = lengthOf(n->left_);
        bool left = end <= k && (start < k || start == end);
        if (!left) {
            start -= k;
            end -= k;
        }
        slot = left ? &n->left_ : &n->right_;
    }

    const Node* old = *slot;
    if (unique(old) && static_cast<size_t>(size) <= old->textCapacity()) {
        auto* n = const_cast<Node*>(old);
        // The new marks are found from the old bytes, before they move.
        detail::LeafIndex marks{};
        if (n->indexed_) marks = detail::editedIndex(*n->index(), n->text(), a, b, s);
        char* bytes = n->bytes();
        if (s.size() != b - a) std::memmove(bytes + a + s.size(), bytes + b, tail.size());
        std::memcpy(bytes + a, s.data(), s.size());
        n->sum_ = counts.sum;
        n->wellFormed_ = counts.wellFormed;
        if (n->indexed_) *n->marks() = marks;
    } else {
        *slot = untie(Node::editedLeaf(*old, a, b, s, counts));
        release(old);
    }
    return root;
}

}  // namespace detail

NodeRef Replace(const NodeRef& root, int64_t a, int64_t b, std::string_view s) {
    int64_t runes = root ? root->sum().Runes : 0;
    int64_t lo = std::clamp<int64_t>(std::min(a, b), 0, runes);
    int64_t hi = std::clamp<int64_t>(std::max(a, b), 0, runes);
    return ReplaceBytes(root, ByteOfRune(root.get(), lo), ByteOfRune(root.get(), hi), s);
}

int64_t ByteOfRune(const Node* root, int64_t r) {
    if (!root) return 0;
    auto [n, rest, before] =
        descend<&Summary::Runes>(root, std::clamp<int64_t>(r, 0, root->sum().Runes), false);
    if (n->sum().Bytes == n->sum().Runes) return before.Bytes + rest;
    return before.Bytes + static_cast<int64_t>(walkLeaf(*n, rest, false).bytes);
}

int64_t RuneOfUnit(const Node* root, int64_t u) {
    if (!root) return 0;
    auto [n, rest, before] = descend<&Summary::Units>(root, std::max<int64_t>(u, 0), false);
    if (n->sum().Runes == n->sum().Units) return before.Runes + std::min(rest, n->sum().Runes);
    return before.Runes + walkLeaf(*n, rest, true).runes;
}

int64_t ByteOfUnit(const Node* root, int64_t u) {
    if (!root) return 0;
    auto [n, rest, before] = descend<&Summary::Units>(root, u, false);
    if (n->sum().Bytes == n->sum().Units)
        return before.Bytes + std::clamp(rest, int64_t{0}, n->sum().Bytes);
    if (n->wellFormed()) return before.Bytes + static_cast<int64_t>(bytesWithinUnits(*n, rest));
    return before.Bytes + static_cast<int64_t>(walkLeaf(*n, rest, true).bytes);
}

Summary Prefix(const Node* root, int64_t at) {
    if (!root || at <= 0) return {};
    if (at >= root->sum().Bytes) return root->sum();
    auto [n, cut, before] = leafBefore(root, at);
    return before.add(Summarize(n->text().substr(0, static_cast<size_t>(cut))));
}

namespace detail {

int64_t PrefixLines(const Node* root, int64_t at) {
    if (!root || at <= 0) return 0;
    if (at >= root->sum().Bytes) return root->sum().Lines;
    auto [n, cut, before] = leafBefore(root, at);
    return before.Lines + linesBefore(*n, static_cast<size_t>(cut));
}

int64_t PrefixUnits(const Node* root, int64_t at) {
    if (!root || at <= 0) return 0;
    if (at >= root->sum().Bytes) return root->sum().Units;
    auto [n, cut, before] = leafBefore(root, at);
    if (n->sum().Bytes == n->sum().Units) return before.Units + cut;
    if (cut == n->sum().Bytes) return before.Units + n->sum().Units;
    return before.Units + leafPrefixUnits(*n, static_cast<size_t>(cut));
}

}  // namespace detail

int64_t LineStart(const Node* root, int64_t line) {
    if (!root || line <= 0) return 0;
    if (line > root->sum().Lines) return root->sum().Bytes;
    auto [n, rest, before] = descend<&Summary::Lines>(root, line, true);
    return before.Bytes + afterNewline(*n, rest);
}

void Read(const Node* root, int64_t start, int64_t end, std::string& out) {
    if (start >= end) return;
    Chunks(root, start, end, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
}

bool Chunks(const Node* root, int64_t start, int64_t end, ChunkVisitor visit) {
    start = std::max<int64_t>(start, 0);
    end = std::min(end, lengthOf(root));
    return chunksAt(root, 0, start, end, visit);
}

WriteResult WriteTo(const Node* root, ByteSink& sink) {
    WriteResult total;
    Chunks(root, 0, lengthOf(root),
           [&](std::string_view piece) { return writeCounted(sink, piece, total); });
    return total;
}

}  // namespace tolva::rope
