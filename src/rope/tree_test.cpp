/*
 * Checks the rope's operations against plain strings and hand-made trees. The tests of joins,
 * splits and replacements make the same edit on a `std::string`, read the tree back and compare
 * the two, and `expectValidTree` then checks the tree itself. Contents cannot show whether nodes
 * were reused, so some tests also compare leaf sizes, heights or the addresses that `leafNodes`
 * collects. The `TreeBuilder` tests feed random text in random pieces and take `Build` or a
 * separate decoding pass as the reference. Each test makes its own trees.
 */
#include "rope/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "rope/test_support.h"

namespace tolva::rope {
namespace {

using testing::expectValidTree;
using testing::leavesOf;

std::vector<size_t> leafSizes(const Node* root) {
    std::vector<size_t> sizes;
    for (const auto& l : leavesOf(root))
        sizes.push_back(l.size());
    return sizes;
}

// The four numbers are bytes, runes, UTF-16 units and lines. In the mixed text the bytes are 1 + 2
// + 4 + 1 + 1 + 1 = 10 for six runes, and the units come to 7 because the emoji takes a surrogate
// pair. The invalid byte counts as one rune and one unit.
TEST(Summarize, CountsRunesUnitsAndLines) {
    EXPECT_EQ(Summarize(""), (Summary{0, 0, 0, 0}));
    EXPECT_EQ(Summarize("ab\ncd\n"), (Summary{6, 6, 6, 2}));
    // a, é, an emoji above U+FFFF, b, an invalid byte, a newline
    EXPECT_EQ(Summarize("a\xc3\xa9\xf0\x9f\x98\x80"
                        "b\xff\n"),
              (Summary{10, 6, 7, 1}));
    // a truncated sequence counts one rune per byte
    EXPECT_EQ(Summarize("\xf0\x9f\x98"), (Summary{3, 3, 3, 0}));
    // around the length that short pieces are counted at: 16 and 17 bytes
    EXPECT_EQ(Summarize("0123456\n89abcde\n"), (Summary{16, 16, 16, 2}));
    // The two-byte rune fills bytes 14 and 15, so 16 bytes hold only 15 runes, and a multi-byte
    // rune ends exactly at the length limit.
    EXPECT_EQ(Summarize("0123456\n89abcd\xc3\xa9"), (Summary{16, 15, 15, 1}));
    EXPECT_EQ(Summarize("0123456\n89abcdef\xff"), (Summary{17, 17, 17, 1}));
    // The bad byte comes after a newline, so the line must be counted without hiding that the text
    // is broken.
    EXPECT_FALSE(detail::scan("\n\xff").wellFormed);
}

TEST(Build, CutsLeavesAtRuneBoundariesPast4096) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<size_t> sizes;
    };
    // The emoji covers bytes 4095 to 4098, so offset 4096 lies inside it and the first boundary
    // past it is 4099. The ten bytes after it form the second leaf.
    std::string emojiAt4095 = std::string(4095, 'x') + "\xf0\x9f\x98\x80" + std::string(10, 'y');
    std::string twoByteAt4095 = std::string(4095, 'x') + "\xc3\xa9" + "z";
    // An invalid byte is a rune of its own, so the \xff ends at 4096 and the cut falls there; \xbf
    // and z are the two bytes left over.
    std::string invalidAt4095 = std::string(4095, 'x') + "\xff\xbf" + "z";
    std::string emojiAt4093 = std::string(4093, 'x') + "\xf0\x9f\x98\x80" + "z";
    // The emoji ends exactly at 4096, which is already a boundary, so the leaf gets no extra byte.
    std::string emojiAt4092 = std::string(4092, 'x') + "\xf0\x9f\x98\x80" + "z";
    const Case cases[] = {
        {"empty", "", {}},
        {"short", "hello", {5}},
        {"exact", std::string(4096, 'a'), {4096}},
        {"ascii 10000", std::string(10000, 'a'), {4096, 4096, 1808}},
        {"emoji at 4095", emojiAt4095, {4099, 10}},
        {"two-byte at 4095", twoByteAt4095, {4097, 1}},
        {"invalid at 4095", invalidAt4095, {4096, 2}},
        {"emoji at 4093", emojiAt4093, {4097, 1}},
        {"emoji ends at 4096", emojiAt4092, {4096, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeRef root = Build(c.text);
        EXPECT_EQ(leafSizes(root.get()), c.sizes);
        expectValidTree(root.get());
    }
}

TEST(Build, MakesPerfectlyBalancedTrees) {
    for (size_t leaves : {1, 2, 3, 5, 8, 13, 64, 100}) {
        NodeRef root = Build(std::string(leaves * 4096, 'q'));
        ASSERT_EQ(leafSizes(root.get()).size(), leaves);
        // Finds the smallest height whose full binary tree has room for all leaves, counting a
        // lone leaf as height 1. For 5 leaves, 2^2 = 4 is too few and 2^3 = 8 is enough, so the
        // height is 4; for 100 leaves it is 8.
        int64_t height = 1;
        while ((size_t{1} << (height - 1)) < leaves)
            ++height;
        EXPECT_EQ(root->height(), height) << leaves << " leaves";
        expectValidTree(root.get());
    }
}

// Pieces of any sizes build the tree of their concatenation, cut for cut.
TEST(TreeBuilder, BuildsWhatBuildMakesOfTheWholeText) {
    for (uint64_t seed : tolva::testing::seeds(1, 40)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        const std::string text =
            testing::randomText(rng, 40'000, testing::RandomBytes::RuneFragments);
        TreeBuilder b;
        for (size_t pos = 0; pos < text.size();) {
            // The sizes include 0, so an empty piece must change nothing, and values around the
            // 4096 to 4099 bytes a leaf can have, so pieces end just before, at and after possible
            // cuts. The 9000 lets one piece fill more than one leaf.
            const size_t n = std::min<size_t>(
                text.size() - pos, size_t(rng.pick({0, 1, 2, 3, 5, 4095, 4099, 4100, 9000})));
            b.Append(std::string_view(text).substr(pos, n));
            pos += n;
        }
        NodeRef built = b.Finish();
        NodeRef whole = Build(text);
        EXPECT_EQ(leafSizes(built.get()), leafSizes(whole.get()));
        // Empty text gives a root of none on both sides, which has no height to ask for and is
        // taken as 0.
        EXPECT_EQ(built ? built->height() : 0, whole ? whole->height() : 0);
        expectValidTree(built.get());
        // Finish leaves the builder empty.
        EXPECT_FALSE(b.Finish());
    }
}

// Whether every rune of `s` decodes: the reference the leaves' checks answer to.
bool decodesWhole(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const utf8::Decoded d = utf8::decode(s.substr(i));
        // A size of 1 is also what ASCII decodes to, so the high bit is needed to tell a byte that
        // failed to decode from a plain character.
        if (d.size == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
        i += static_cast<size_t>(d.size);
    }
    return true;
}

// The builder counts lines and checks UTF-8 as it cuts leaves, so a reader
// needs no pass of its own: a broken rune anywhere, a cut one at the end.
TEST(TreeBuilder, CountsLinesAndChecksUtf8AsItCutsLeaves) {
    for (uint64_t seed : tolva::testing::seeds(41, 30)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string text = testing::randomText(rng, 20'000, testing::RandomBytes::None);
        if (rng.chance(0.5)) {
            const auto at = size_t(rng.below(int64_t(text.size()) + 1));
            // The choices are a byte that UTF-8 never uses, a stray continuation byte, a
            // three-byte rune missing its last byte, and an encoded surrogate, which has the right
            // shape but is not allowed.
            text.insert(at, rng.pick<std::string>({"\xff", "\x80", "\xe4\xb8", "\xed\xa0\x80"}));
        }
        TreeBuilder b;
        bool wasWellFormed = true;
        int64_t lines = 0;
        for (size_t pos = 0; pos < text.size();) {
            const size_t n =
                std::min<size_t>(text.size() - pos, size_t(rng.pick({1, 3, 4095, 4100, 9000})));
            const std::string_view piece = std::string_view(text).substr(pos, n);
            b.Append(piece);
            pos += n;
            lines += std::count(piece.begin(), piece.end(), '\n');
            // Checked after every piece, so newlines still held back for the next leaf must be in
            // the count, not only those in finished leaves.
            ASSERT_EQ(b.Lines(), lines);
            // Once broken it stays broken, and only broken text breaks it.
            EXPECT_TRUE(wasWellFormed || !b.WellFormed());
            // Only one direction can be checked here. A broken byte may still be waiting in the
            // part not yet cut, so a true answer proves nothing about the text so far, while a
            // false one must mean the whole text is broken.
            if (!b.WellFormed()) {
                EXPECT_FALSE(decodesWhole(text));
            }
            wasWellFormed = b.WellFormed();
        }
        const TreeBuilder::Finished built = b.FinishChecked();
        // With nothing held back any more, the verdict must match the reference both ways,
        // including a rune cut off at the end of the text.
        EXPECT_EQ(built.wellFormed, decodesWhole(text));
        EXPECT_EQ(built.root ? built.root->sum().Lines : 0,
                  std::count(text.begin(), text.end(), '\n'));
        // The next text starts afresh.
        b.Append("x");
        // Holds even when the previous text was broken, so finishing must reset the verdict as
        // well as the leaves and the line count.
        EXPECT_TRUE(b.WellFormed());
        EXPECT_EQ(b.Lines(), 0);
    }
}

// The limit is inclusive: 2000 + 2096 = 4096 bytes still make one leaf, while 2000 + 2097 = 4097
// stay two leaves under an inner node. Joining with a root of none gives back the other side.
TEST(Join, MergesTwoLeavesUpTo4096Bytes) {
    NodeRef merged = Join(leaf(std::string(2000, 'a')), leaf(std::string(2096, 'b')));
    EXPECT_TRUE(merged->isLeaf());
    EXPECT_EQ(merged->sum().Bytes, 4096);

    NodeRef pair = Join(leaf(std::string(2000, 'a')), leaf(std::string(2097, 'b')));
    EXPECT_FALSE(pair->isLeaf());
    EXPECT_EQ(pair->height(), 2);
    EXPECT_EQ(pair->sum().Bytes, 4097);

    EXPECT_EQ(Join(NodeRef(), pair), pair);
    EXPECT_EQ(Join(pair, NodeRef()), pair);
}

TEST(Join, KeepsTreesBalancedAcrossHeights) {
    std::string big(40 * 4096, 'b');
    // The small side has 1, 1, 2, 3 or 5 leaves and so a height of 1 to 4, against height 7 for
    // the 40 leaves of the big side. Both orders are tried, since the lower tree can hang on
    // either edge.
    for (size_t small : {1, 100, 5000, 9000, 20000}) {
        std::string s(small, 's');
        for (bool smallFirst : {true, false}) {
            NodeRef joined = smallFirst ? Join(Build(s), Build(big)) : Join(Build(big), Build(s));
            expectValidTree(joined.get());
            std::string expected = smallFirst ? s + big : big + s;
            std::string got;
            Read(joined.get(), 0, joined->sum().Bytes, got);
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(Balance, RotatesOnceAtTheNode) {
    // Any two of these leaves exceed 4096 bytes together, so they stay separate, and the distinct
    // letters make a change of order visible.
    auto l = [](char c) { return leaf(std::string(3000, c)); };
    // Left-heavy with an outer grandchild: one right rotation.
    NodeRef outer = Node::inner(Node::inner(Node::inner(l('a'), l('b')), l('c')), l('d'));
    NodeRef single = balance(outer);
    expectValidTree(single.get());
    EXPECT_EQ(single->height(), 3);
    // Left-heavy with an inner grandchild: a double rotation.
    NodeRef inner = Node::inner(Node::inner(l('a'), Node::inner(l('b'), l('c'))), l('d'));
    // One right rotation would only turn (a (b c)) d into a ((b c) d), still of height 4. Rotating
    // the left child first gives (a b) (c d), of height 3.
    NodeRef twice = balance(inner);
    expectValidTree(twice.get());
    EXPECT_EQ(twice->height(), 3);
    // The mirror images.
    NodeRef rightOuter = Node::inner(l('a'), Node::inner(l('b'), Node::inner(l('c'), l('d'))));
    expectValidTree(balance(rightOuter).get());
    NodeRef rightInner = Node::inner(l('a'), Node::inner(Node::inner(l('b'), l('c')), l('d')));
    expectValidTree(balance(rightInner).get());
    // A rotation may change the shape but never the order of the leaves, or the text would change
    // with it.
    for (const NodeRef* n : {&outer, &inner, &rightOuter, &rightInner}) {
        EXPECT_EQ(leavesOf(balance(*n).get()), leavesOf(n->get()));
    }
    // A balanced node comes back as it is.
    NodeRef even = Node::inner(l('a'), l('b'));
    EXPECT_EQ(balance(even), even);
}

TEST(Split, CutsExactlyAtTheOffset) {
    std::string s = std::string(5000, 'a') + "\xe4\xb8\x96" + std::string(5000, 'b');
    NodeRef root = Build(s);
    // The text is 10003 bytes long with its three-byte rune at 5000 to 5002. The list covers both
    // ends, offsets outside the text, both sides of the first leaf's end at 4096, and a cut inside
    // the rune at 5001.
    for (int64_t at : {-5, 0, 1, 4095, 4096, 5000, 5001, 5003, 10003, 20000}) {
        auto [p, q] = Split(root, at);
        expectValidTree(p.get());
        expectValidTree(q.get());
        auto cut = static_cast<size_t>(std::clamp<int64_t>(at, 0, s.size()));
        std::string got;
        Read(p.get(), 0, lengthOf(p.get()), got);
        EXPECT_EQ(got, s.substr(0, cut)) << at;
        got.clear();
        Read(q.get(), 0, lengthOf(q.get()), got);
        EXPECT_EQ(got, s.substr(cut)) << at;
    }
    // Cutting inside a sequence leaves its pieces as invalid bytes.
    auto [p, q] = Split(root, 5001);
    // The left part has 5000 letters and a lone lead byte, 5001 runes. The right part has two
    // stray continuation bytes, each its own rune, and 5000 letters, 5002 runes.
    EXPECT_EQ(p->sum().Runes, 5001);
    EXPECT_EQ(q->sum().Runes, 5002);
    EXPECT_EQ(Split(root, 0).second, root);
    EXPECT_EQ(Split(root, 1 << 20).first, root);
}

// The leaf nodes from left to right.
std::vector<const Node*> leafNodes(const Node* root) {
    std::vector<const Node*> out;
    std::vector<const Node*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->isLeaf()) {
            out.push_back(n);
        } else {
            // The right child goes on the stack first so that the left one is popped first, which
            // keeps the leaves in text order. The pointers own nothing and hold only while the
            // caller keeps the root.
            stack.push_back(n->right());
            stack.push_back(n->left());
        }
    }
    return out;
}

std::string contentOf(const NodeRef& root) {
    std::string out;
    Read(root.get(), 0, lengthOf(root.get()), out);
    return out;
}

TEST(ReplaceBytes, EditInsideOneLeafRebuildsOnlyThatLeaf) {
    // Leaves of 4096 bytes but the eighth, which has room to grow.
    std::string front = std::string(7 * 4096, 'a') + std::string(3000, 'b');
    std::string back(8 * 4096, 'c');
    std::string s = front + back;
    // Joining two built trees keeps the 3000-byte leaf in the middle, because 3000 + 4096 is too
    // much to merge. Building `s` in one go would fill that leaf up and leave the short one at the
    // end.
    NodeRef root = Join(Build(front), Build(back));
    std::vector<const Node*> before = leafNodes(root.get());
    ASSERT_EQ(before.size(), 16u);
    struct Case {
        const char* name;
        int64_t start, end;
        std::string_view insert;
    };
    // Every edit keeps the eighth leaf within 4096 bytes, so the number of leaves stays 16. The
    // last case inserts at an offset that is also the start of the ninth leaf; the left neighbour
    // is expected to take the text.
    const Case cases[] = {
        {"insert", 7 * 4096 + 10, 7 * 4096 + 10, "xyz"},
        {"delete", 7 * 4096 + 10, 7 * 4096 + 11, ""},
        {"replace with runes", 7 * 4096 + 1, 7 * 4096 + 5, "\xc3\xa9\xf0\x9f\x98\x80"},
        {"append at its end", 7 * 4096 + 3000, 7 * 4096 + 3000, "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeRef edited = ReplaceBytes(root, c.start, c.end, c.insert);
        std::string want = s;
        want.replace(static_cast<size_t>(c.start), static_cast<size_t>(c.end - c.start), c.insert);
        EXPECT_EQ(contentOf(edited), want);
        expectValidTree(edited.get());
        std::vector<const Node*> after = leafNodes(edited.get());
        ASSERT_EQ(after.size(), before.size());
        // Compares addresses, not contents: an untouched leaf must be the very node the old tree
        // holds, so an equal copy fails.
        for (size_t i = 0; i < after.size(); ++i) {
            if (i == 7) {
                EXPECT_NE(after[i], before[i]);
            } else {
                EXPECT_EQ(after[i], before[i]) << "leaf " << i << " was copied";
            }
        }
        EXPECT_EQ(edited->height(), root->height());
    }
    EXPECT_EQ(contentOf(root), s);  // the old version is untouched
}

TEST(ReplaceBytes, EditsThatCutOrJoinRunesRecountTheirLeaf) {
    // One leaf of runes of every length; the edits fall inside runes, make
    // new ones across a seam, and meet a run of stray continuation bytes.
    std::string body;
    while (body.size() < 1400)
        body += "a\xc3\xa9\xe4\xb8\x96\xf0\x9f\x98\x80\n";
    std::string s = "\x80\x80" + body + std::string(6, '\x80') + "z" + body;
    // The body grows by 11 bytes a round to 1408, so the run of six stray bytes starts at 1410.
    // The whole text is 2825 bytes and fits one leaf.
    size_t run = 2 + body.size();
    struct Case {
        const char* name;
        size_t start, end;
        std::string_view insert;
    };
    // Edits can change runes beyond the bytes they touch. Putting \xf0\x9f before the two leading
    // \x80 bytes turns two stray runes into one four-byte rune. Replacing the lead at offset 8
    // with \xe4 turns one rune into a three-byte rune and a stray byte.
    const Case cases[] = {
        {"delete a continuation byte", 5, 6, ""},
        {"delete a lead byte", 4, 5, ""},
        {"insert inside a rune", 7, 7, "x"},
        {"insert a continuation byte after a lead", 3, 3, "\xa9"},
        {"insert a lead before continuation bytes", 0, 0, "\xf0\x9f"},
        {"replace the lead of a four-byte rune", 8, 9, "\xe4"},
        {"delete deep inside a long run", run + 5, run + 6, ""},
        {"insert inside a long run", run + 2, run + 2, "\xc3"},
        {"insert at the end", s.size(), s.size(), "\xf0"},
    };
    NodeRef root = Build(s);
    ASSERT_TRUE(root->isLeaf());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string want = s;
        want.replace(c.start, c.end - c.start, c.insert);
        for (bool inPlace : {false, true}) {
            // The in-place edit gets a freshly built tree that nobody else holds, so its nodes may
            // be reused. `root` is kept for the later cases and must not change.
            NodeRef edited = inPlace ? ReplaceBytesInPlace(Build(s), static_cast<int64_t>(c.start),
                                                           static_cast<int64_t>(c.end), c.insert)
                                     : ReplaceBytes(root, static_cast<int64_t>(c.start),
                                                    static_cast<int64_t>(c.end), c.insert);
            EXPECT_EQ(contentOf(edited), want);
            expectValidTree(edited.get());
        }
    }
}

TEST(ReplaceBytes, FullLeafGrowsIntoTwoHalves) {
    std::string s(12 * 4096, 'a');
    s[5 * 4096 + 2000] = '\n';
    NodeRef root = Build(s);
    NodeRef edited = ReplaceBytes(root, 5 * 4096 + 7, 5 * 4096 + 7, "\xe4\xb8\x96");
    expectValidTree(edited.get());
    std::string want = s;
    want.insert(5 * 4096 + 7, "\xe4\xb8\x96");
    EXPECT_EQ(contentOf(edited), want);
    std::vector<const Node*> before = leafNodes(root.get());
    std::vector<const Node*> after = leafNodes(edited.get());
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[4], before[4]);
    // The sixth leaf grows to 4099 bytes and becomes leaves 5 and 6, so the old leaf 6 moves to
    // index 7 and must still be the same node.
    EXPECT_EQ(after[7], before[6]);
    EXPECT_EQ(after[5]->sum().Bytes + after[6]->sum().Bytes, 4096 + 3);
    EXPECT_LE(after[5]->sum().Bytes, 4096);
    EXPECT_LE(after[6]->sum().Bytes, 4096);
    // The halves add up to 4099 bytes, so at least 2000 in the smaller one leaves at most 2099 for
    // the other: the split is near the middle, not a full leaf with a tiny rest.
    EXPECT_GE(std::min(after[5]->sum().Bytes, after[6]->sum().Bytes), 2000);
}

TEST(ReplaceBytes, EditOfATextThatHoldsOneTreeTwiceChangesOneSide) {
    // Both children of the root are the same node: the side the edit falls
    // on decides which is rebuilt, with a leaf that splits or keeps its size.
    std::string half(3 * 4096, 'a');
    half[100] = '\n';
    NodeRef once = Build(half);
    // Every node below this root is reached by two paths, so a node's address does not tell which
    // half is meant; only the offset does.
    NodeRef twice = Node::inner(once, once);
    for (int64_t at : {int64_t{5}, int64_t{3 * 4096 + 5}, int64_t{6 * 4096 - 1}}) {
        // Inserting four bytes without removing any takes a full leaf to 4100 bytes, while
        // removing four keeps it at 4096. At the last offset only one byte is left to remove, so
        // the end is clamped and the text grows by three.
        for (int64_t removed : {0, 4}) {
            SCOPED_TRACE(::testing::Message() << at << " " << removed);
            NodeRef edited = ReplaceBytes(twice, at, at + removed, "\xf0\x9f\x98\x80");
            std::string want = half + half;
            want.replace(static_cast<size_t>(at), static_cast<size_t>(removed), "\xf0\x9f\x98\x80");
            EXPECT_EQ(contentOf(edited), want);
            expectValidTree(edited.get());
            EXPECT_EQ(edited->sum(), Summarize(want));
        }
    }
    EXPECT_EQ(contentOf(twice), half + half);
}

TEST(Release, FreesDegenerateTreesWithoutRecursion) {
    // A chain far deeper than any balanced tree, linked by hand.
    NodeRef chain = leaf("x");
    // Linking nodes directly skips the balancing that `Join` does, so each round adds one level.
    // Moving the chain in leaves each node with a single owner, so dropping the top releases every
    // level.
    for (int i = 0; i < 200000; ++i)
        chain = Node::inner(std::move(chain), leaf("y"));
    EXPECT_EQ(chain->height(), 200001);
    chain = NodeRef();  // must not overflow the stack
    // Shared subtrees survive the release of one owner.
    NodeRef shared = Build(std::string(50000, 'z'));
    // `shared` still holds its root while the joined tree exists, so releasing `a` may free only
    // the nodes that `a` alone reaches.
    NodeRef a = Join(shared, leaf("tail"));
    a = NodeRef();
    EXPECT_EQ(shared->sum().Bytes, 50000);
    expectValidTree(shared.get());
}

}  // namespace
}  // namespace tolva::rope
