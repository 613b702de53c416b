#include "rope/splice.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rope/leaf_index.h"
#include "rope/scan.h"
#include "rope/tree.h"

namespace tolva::rope {
namespace detail {

class Splicer {
public:
    static NodeRef apply(NodeRef root, std::span<const Splice> s) {
        Splicer walk(s);
        return walk.node(std::move(root), 0, true);
    }

private:
    explicit Splicer(std::span<const Splice> all)
        : next_(all.data()), ahead_(all.data()), end_(all.data() + all.size()) {}

    // Leaves lie all over memory: those of the splices a few leaves on are
    // fetched while this one is edited.
    void fetchAhead() {
        constexpr std::ptrdiff_t kAhead = 16;
        const Splice* until = end_ - next_ > kAhead ? next_ + kAhead : end_;
        for (; ahead_ < until; ++ahead_) {
            if (ahead_->Leaf) {
                __builtin_prefetch(ahead_->Leaf);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead_->Leaf) + 64);
            }
            if (ahead_->At) __builtin_prefetch(ahead_->At, 1);
        }
    }

    // The first splice the walk has not applied in full: one that runs on
    // past the leaf before stays first.
    const Splice* next_;
    const Splice* ahead_;
    const Splice* end_;

    static bool unique(const Node* n) { return n->refs_.load(std::memory_order_acquire) == 1; }
    static const Node* untie(NodeRef r) { return std::exchange(r.p_, nullptr); }
    static NodeRef adopt(const Node* n) { return NodeRef(n); }

    // Whether the next splice starts before `end` or at it: the bytes up to
    // `end` take it then (an insertion at `end` is appended to them).
    bool touches(int64_t end) const { return next_ != end_ && next_->Start <= end; }

    // Applies the splices that touch n, which covers bytes from `base`;
    // `exclusive` says that no other holder reaches n's parent.
    NodeRef node(NodeRef n, int64_t base, bool exclusive) {
        if (n->isLeaf()) return leaf(std::move(n), base, exclusive);
        int64_t k = base + lengthOf(n->left()), end = base + n->sum().Bytes;
        // Nodes lie all over memory: the right child is fetched while the left
        // one is edited.
        __builtin_prefetch(n->right());
        if (exclusive && unique(n.get())) {
            auto* m = const_cast<Node*>(n.get());
            NodeRef l = adopt(std::exchange(m->left_, nullptr));
            NodeRef r = adopt(std::exchange(m->right_, nullptr));
            if (touches(k)) l = node(std::move(l), base, true);
            if (touches(end)) r = node(std::move(r), k, true);
            if (l && r && std::abs(l->height() - r->height()) <= 1) {
                m->sum_ = l->sum().add(r->sum());
                m->height_ = static_cast<int32_t>(1 + std::max(l->height(), r->height()));
                m->left_ = untie(std::move(l));
                m->right_ = untie(std::move(r));
                return n;
            }
            // The node goes: without children it frees only itself.
            m->sum_ = {};
            n = {};
            return Join(std::move(l), std::move(r));
        }
        NodeRef l = NodeRef::share(n->left());
        NodeRef r = NodeRef::share(n->right());
        if (touches(k)) l = node(std::move(l), base, false);
        if (touches(end)) r = node(std::move(r), k, false);
        return Join(std::move(l), std::move(r));
    }

    // One splice as it falls into a leaf: its bytes [a, b), and its text when
    // the splice starts in this leaf.
    struct Part {
        size_t a, b;
        std::string_view text;
    };

    // The marks of `t` once each part's bytes, of the same size, replaced
    // those of `t`: a mark past a part moves by the part's counts, one inside
    // a part is counted again.
    static void moveMarks(LeafIndex& index, std::string_view t, std::span<const Part> parts) {
        if (parts.empty()) return;
        int64_t dLines = 0, dUnits = 0;
        size_t next = 0;
        // Marks before the first part stay.
        for (size_t m = parts.front().a / kStretch; m < kMarks && (m + 1) * kStretch <= t.size();
             ++m) {
            size_t mark = (m + 1) * kStretch;
            for (; next < parts.size() && parts[next].b <= mark; ++next) {
                const Part& p = parts[next];
                MarkCounts now = markCounts(p.text), was = markCounts(t.substr(p.a, p.b - p.a));
                dLines += now.lines - was.lines;
                dUnits += now.units - was.units;
            }
            int64_t markLines = index.lines[m] + dLines, markUnits = index.units[m] + dUnits;
            if (next < parts.size() && parts[next].a < mark) {
                // The part across the mark counts up to the mark.
                const Part& p = parts[next];
                MarkCounts now = markCounts(p.text.substr(0, mark - p.a));
                MarkCounts was = markCounts(t.substr(p.a, mark - p.a));
                markLines += now.lines - was.lines;
                markUnits += now.units - was.units;
            }
            index.lines[m] = static_cast<uint16_t>(markLines);
            index.units[m] = static_cast<uint16_t>(markUnits);
        }
    }

    // Reused from leaf to leaf, so that a leaf's parts cost no allocation.
    std::vector<Part> parts_;

    NodeRef leaf(NodeRef n, int64_t base, bool exclusive) {
        std::string_view t = n->text();
        auto len = static_cast<int64_t>(t.size());
        // The splices that touch the leaf; one that runs on past it stays
        // next, for the leaf after.
        const Splice* first = next_;
        while (touches(base + len) && next_->End <= base + len)
            ++next_;
        std::span<const Splice> s(first, touches(base + len) ? next_ + 1 : next_);
        fetchAhead();
        Summary sum = n->sum();
        bool wellFormed = n->wellFormed();
        bool additive = true, sameSizes = true;
        // ASCII bytes without a line break count one unit each and no line:
        // parts of them replacing as many leave every mark as it was.
        bool marksKept = true;
        int64_t size = len;
        std::vector<Part>& parts = parts_;
        parts.clear();
        for (const Splice& x : s) {
            auto a = static_cast<size_t>(std::clamp<int64_t>(x.Start - base, 0, len));
            auto b = static_cast<size_t>(std::clamp<int64_t>(x.End - base, 0, len));
            bool owner = x.Start > base || (x.Start == 0 && base == 0);
            std::string_view text = owner ? x.Text : std::string_view();
            std::string_view old(t.data() + a, b - a);
            parts.push_back({a, b, text});
            auto grows = static_cast<int64_t>(text.size()) - static_cast<int64_t>(old.size());
            size += grows;
            sameSizes = sameSizes && grows == 0;
            if (!additive) continue;
            std::optional<int64_t> wasLines = shortAsciiLines(old);
            std::optional<int64_t> nowLines = shortAsciiLines(text);
            if (wasLines && nowLines) {
                // The text and t[a] start with ASCII, or t[a] is t[b]: only
                // t[b] may join a rune differently.
                additive = additiveAt(t.substr(b));
                sum = sum.add({grows, grows, grows, *nowLines - *wasLines});
                marksKept = marksKept && *wasLines == 0 && *nowLines == 0;
                continue;
            }
            additive = additiveAt(t.substr(a)) && additiveAt(t.substr(b)) && additiveAt(text);
            if (!additive) continue;
            sum = sum.minus(scan(old).sum);
            Scanned in = scan(text);
            sum = sum.add(in.sum);
            wellFormed = wellFormed && in.wellFormed;
            marksKept = false;
        }
        if (size == 0) return {};

        bool mine = exclusive && unique(n.get());
        if (mine && sameSizes && additive) {
            auto* m = const_cast<Node*>(n.get());
            if (m->indexed_ && !marksKept) moveMarks(*m->marks(), t, parts);
            char* bytes = m->bytes();
            // Most parts are one byte, which a call to copy would cost more than.
            for (const Part& p : parts) {
                if (p.text.size() == 1)
                    bytes[p.a] = p.text[0];
                else
                    std::memcpy(bytes + p.a, p.text.data(), p.text.size());
            }
            m->sum_ = sum;
            m->wellFormed_ = wellFormed;
            return n;
        }
        std::string joined;
        joined.reserve(static_cast<size_t>(size));
        size_t at = 0;
        for (const Part& p : parts) {
            joined.append(t.substr(at, p.a - at)).append(p.text);
            at = p.b;
        }
        joined.append(t.substr(at));
        Scanned counts = additive ? Scanned{sum, wellFormed} : scan(joined);
        if (mine && size <= static_cast<int64_t>(n->textCapacity())) {
            auto* m = const_cast<Node*>(n.get());
            std::memcpy(m->bytes(), joined.data(), joined.size());
            m->sum_ = counts.sum;
            m->wellFormed_ = counts.wellFormed;
            m->reindex();
            return n;
        }
        if (size <= kLeafSize) return Node::leaf(joined, counts);
        return Build(joined);
    }
};

}  // namespace detail

namespace {

bool ordered(std::span<const Splice> s, int64_t len) {
    int64_t prev = 0;
    for (const Splice& x : s) {
        if (x.Start < prev || x.End < x.Start || x.End > len) return false;
        prev = x.End;
    }
    return true;
}

}  // namespace

NodeRef SpliceInPlace(NodeRef root, std::span<const Splice> splices) {
    if (splices.empty()) return root;
    if (!root || !ordered(splices, root->sum().Bytes)) {
        for (size_t i = splices.size(); i-- > 0;) {
            const Splice& x = splices[i];
            root = ReplaceBytesInPlace(std::move(root), x.Start, x.End, x.Text);
        }
        return root;
    }
    return detail::Splicer::apply(std::move(root), splices);
}

}  // namespace tolva::rope
