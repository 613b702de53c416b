#pragma once

// Helpers shared by the rope's tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rope/node.h"
#include "rope/summary.h"

namespace tolva::rope::testing {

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
            ASSERT_EQ(n->height(), 1);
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
