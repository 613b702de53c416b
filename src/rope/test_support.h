#pragma once

// Helpers shared by the rope's tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rope/node.h"
#include "rope/summary.h"

namespace tolva::rope::testing {

// A leaf's index holds what one built afresh from its bytes holds.
inline void expectIndexMatches(const Node& leaf) {
    const detail::LeafIndex* index = leaf.index();
    if (!index) {
        ASSERT_LE(leaf.text().size(), detail::kStretch);
        return;
    }
    detail::LeafIndex fresh{};
    detail::buildIndex(fresh, leaf.text(), false);
    for (size_t m = 0; m < detail::kMarks && (m + 1) * detail::kStretch <= leaf.text().size();
         ++m) {
        ASSERT_EQ(index->lines[m], fresh.lines[m]) << "mark " << m;
        ASSERT_EQ(index->units[m], fresh.units[m]) << "mark " << m;
    }
}

// Checks every node: both children or none, non-empty leaves, counts and
// heights consistent with the children, AVL balance. Iterative, so it also
// walks degenerate trees.
inline void expectValidTree(const Node* root) {
    if (!root) return;
    std::vector<const Node*> stack{root};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->isLeaf()) {
            ASSERT_EQ(n->right(), nullptr);
            ASSERT_FALSE(n->text().empty());
            ASSERT_EQ(n->sum(), Summarize(n->text()));
            ASSERT_TRUE(!n->wellFormed() || detail::scan(n->text()).wellFormed);
            ASSERT_EQ(n->height(), 1);
            ASSERT_NO_FATAL_FAILURE(expectIndexMatches(*n));
            continue;
        }
        ASSERT_NE(n->right(), nullptr);
        ASSERT_EQ(n->sum(), n->left()->sum().add(n->right()->sum()));
        ASSERT_EQ(n->height(), 1 + std::max(n->left()->height(), n->right()->height()));
        ASSERT_LE(std::abs(n->left()->height() - n->right()->height()), 1)
            << "unbalanced node of height " << n->height();
        stack.push_back(n->left());
        stack.push_back(n->right());
    }
}

// The leaves' texts from left to right.
inline std::vector<std::string> leavesOf(const Node* root) {
    std::vector<std::string> out;
    std::vector<const Node*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->isLeaf()) {
            out.emplace_back(n->text());
        } else {
            stack.push_back(n->right());
            stack.push_back(n->left());
        }
    }
    return out;
}

}  // namespace tolva::rope::testing
