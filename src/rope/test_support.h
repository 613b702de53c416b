#pragma once

// Helpers shared by the rope's tests.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/random_testing.h"
#include "rope/check.h"
#include "rope/node.h"

namespace tolva::rope::testing {

// The tree passes `checkTree`.
inline void expectValidTree(const Node* root) {
    auto checked = checkTree(root);
    ASSERT_TRUE(checked) << checked.error().message;
}

// Which bytes random texts hold besides ASCII, line breaks and whole runes.
enum class RandomBytes {
    None,
    // Bytes invalid wherever they stand, so neighbours never combine into a rune.
    Invalid,
    // Invalid bytes and pieces of runes, so cuts fall inside runes too.
    RuneFragments,
};

// A random text of about `maxLen` bytes at most (a length drawn up to
// `maxLen`, filled with whole pieces).
inline std::string randomText(tolva::testing::TestRng& rng, int64_t maxLen, RandomBytes bytes) {
    static constexpr std::string_view kWhole[] = {
        "a",    "b",     "ab", "\n", " ", "xyz ", "\xc3\xa9", "\xe4\xb8\x96", "\xf0\x9f\x98\x80",
        "\n\n", "line\n"};
    static constexpr std::string_view kInvalid[] = {"\xff", "\xc0"};
    static constexpr std::string_view kFragments[] = {"\xff", "\x80", "\xe4\xb8"};
    std::span<const std::string_view> extra;
    if (bytes == RandomBytes::Invalid) extra = kInvalid;
    if (bytes == RandomBytes::RuneFragments) extra = kFragments;
    auto pieces = static_cast<int64_t>(std::size(kWhole) + extra.size());
    std::string s;
    int64_t len = rng.below(maxLen + 1);
    while (static_cast<int64_t>(s.size()) < len) {
        auto i = static_cast<size_t>(rng.below(pieces));
        s += i < std::size(kWhole) ? kWhole[i] : extra[i - std::size(kWhole)];
    }
    return s;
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
