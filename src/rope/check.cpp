/*
 * Walks a tree with an explicit stack and returns the first broken rule as an error. Leaves are
 * compared with their own bytes and inner nodes only with their two children, so once every node
 * passes, the root's counts are right for the whole text. A null root is an empty text and passes.
 */
#include "rope/check.h"

#include <cstdlib>
#include <vector>

#include "rope/leaf_index.h"
#include "rope/scan.h"
#include "rope/summary.h"

namespace tolva::rope {
namespace {

// An index may be absent only from a leaf of at most kStretch bytes, where a lookup has a single
// stretch to scan anyway.
Result<void> checkMarks(const Node& leaf) {
    const detail::LeafIndex* index = leaf.index();
    if (!index) {
        if (leaf.text().size() > detail::kStretch) return fail("a long leaf has no marks");
        return {};
    }
    detail::LeafIndex fresh{};
    // Built without the ASCII shortcut, so the units come from the bytes themselves.
    detail::buildIndex(fresh, leaf.text(), false);
    // Stops at the last full stretch: a 600-byte leaf has marks at 256 and 512, and later entries
    // carry no meaning.
    for (size_t m = 0; m < detail::kMarks && (m + 1) * detail::kStretch <= leaf.text().size();
         ++m) {
        if (index->lines[m] != fresh.lines[m] || index->units[m] != fresh.units[m])
            return fail("leaf mark " + std::to_string(m) + " differs from its bytes");
    }
    return {};
}

Result<void> checkLeaf(const Node& n) {
    if (n.right() != nullptr) return fail("a node has one child");
    if (n.text().empty()) return fail("an empty leaf");
    if (!(n.sum() == Summarize(n.text()))) return fail("a leaf's counts differ from its bytes");
    // One-sided: a leaf that is valid but not marked so passes.
    if (n.wellFormed() && !detail::scan(n.text()).wellFormed)
        return fail("a leaf marked well-formed holds invalid UTF-8");
    if (n.height() != 1) return fail("a leaf of height " + std::to_string(n.height()));
    return checkMarks(n);
}

}  // namespace

Result<void> checkTree(const Node* root) {
    if (!root) return {};
    std::vector<const Node*> stack{root};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->isLeaf()) {
            if (auto leaf = checkLeaf(*n); !leaf) return leaf;
            continue;
        }
        if (n->right() == nullptr) return fail("a node has one child");
        if (!(n->sum() == n->left()->sum().add(n->right()->sum())))
            return fail("a node's counts differ from its children's");
        if (n->height() != 1 + std::max(n->left()->height(), n->right()->height()))
            return fail("a node's height differs from its children's");
        if (std::abs(n->left()->height() - n->right()->height()) > 1)
            return fail("unbalanced node of height " + std::to_string(n->height()));
        stack.push_back(n->left());
        stack.push_back(n->right());
    }
    return {};
}

Result<void> checkTree(const Text& text) {
    return checkTree(text.Root().get());
}

}  // namespace tolva::rope
