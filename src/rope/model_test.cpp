// Random edits against a std::string model.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "base/utf8.h"
#include "rope/test_support.h"
#include "rope/text.h"

namespace tolva::rope {
namespace {

using testing::expectValidTree;
using testing::RandomBytes;
using testing::randomText;

// Source of random texts and offsets for the tests. The expected content itself is a plain
// std::string in each test, edited in step with the tree.
class Model {
public:
    // With `invalidBytes` false the text is well-formed UTF-8.
    explicit Model(uint64_t seed, bool invalidBytes = true)
        : rng_(seed), invalidBytes_(invalidBytes) {}

    // Callers pass a size plus one when the end of the text is a valid pick too.
    int64_t below(int64_t n) { return rng_.below(n); }

    std::string text(int64_t maxLen) {
        return randomText(rng_, maxLen, invalidBytes_ ? RandomBytes::Invalid : RandomBytes::None);
    }

    // A random rune boundary of `s`.
    int64_t boundary(const std::string& s) {
        // A pick inside a rune moves back to its first byte: in "é", two bytes long, offset 1
        // becomes 0. Offset 0 and the end are taken as they are.
        int64_t at = below(static_cast<int64_t>(s.size()) + 1);
        while (at > 0 && at < static_cast<int64_t>(s.size()) &&
               !utf8::isRuneStart(static_cast<unsigned char>(s[at])))
            --at;
        return at;
    }

private:
    tolva::testing::TestRng rng_;
    bool invalidBytes_;
};

Summary summaryOf(const std::string& s) {
    return Summarize(s);
}

int64_t modelLineStart(const std::string& s, int64_t line) {
    size_t pos = 0;
    for (int64_t i = 0; i < line; ++i) {
        size_t nl = s.find('\n', pos);
        if (nl == std::string::npos) return static_cast<int64_t>(s.size());
        pos = nl + 1;
    }
    return static_cast<int64_t>(pos);
}

// The conversions by UTF-16 units and runes, computed leaf by leaf as the
// tree descends: each leaf is decoded alone, so a rune cut between two
// leaves counts as invalid bytes, as the leaves' counts do.
struct Converted {
    int64_t byteOfUnit = 0;
    int64_t runeOfUnit = 0;
};

// Finds the last rune start at or before unit `u`. A unit inside a surrogate pair goes back to the
// pair's start: for "a" and an emoji, unit 2 gives byte 1 and rune 1. A negative `u` gives 0.
Converted leafwiseByUnit(const Node* root, int64_t u) {
    std::vector<std::string> leaves = testing::leavesOf(root);
    Converted c;
    for (size_t i = 0; i < leaves.size(); ++i) {
        std::string_view leaf = leaves[i];
        Summary sum = Summarize(leaf);
        // The last leaf is never skipped, so a unit past the end is walked to the end of the text
        // there.
        if (u >= sum.Units && i + 1 < leaves.size()) {
            u -= sum.Units;
            c.byteOfUnit += sum.Bytes;
            c.runeOfUnit += sum.Runes;
            continue;
        }
        // Decodes rune by rune with no use of marks or stored counts, so a mistake in those can't
        // repeat itself here.
        for (size_t at = 0; at < leaf.size();) {
            utf8::Decoded d = utf8::decode(leaf.substr(at));
            int units = utf8::utf16Length(d.rune);
            if (units > u) break;
            u -= units;
            at += static_cast<size_t>(d.size);
            c.byteOfUnit += d.size;
            ++c.runeOfUnit;
        }
        break;
    }
    return c;
}

// An index at or past the number of runes runs through all leaves and gives the total bytes.
int64_t leafwiseByteOfRune(const Node* root, int64_t r) {
    int64_t offset = 0;
    for (const std::string& leaf : testing::leavesOf(root)) {
        Summary sum = Summarize(leaf);
        if (r >= sum.Runes) {
            r -= sum.Runes;
            offset += sum.Bytes;
            continue;
        }
        size_t at = 0;
        // Here `r` is smaller than the leaf's rune count, so decoding never runs off the leaf.
        for (; r > 0; --r)
            at += static_cast<size_t>(utf8::decode(std::string_view(leaf).substr(at)).size);
        return offset + static_cast<int64_t>(at);
    }
    return offset;
}

// Sums whole leaves and then the front part of the one holding `at`. If that cuts a rune, its
// first bytes are summed alone, as invalid bytes.
Summary leafwisePrefix(const Node* root, int64_t at) {
    Summary sum;
    for (const std::string& leaf : testing::leavesOf(root)) {
        if (at <= 0) break;
        // substr stops at the leaf's end, so a larger `at` takes the whole leaf.
        sum = sum.add(Summarize(std::string_view(leaf).substr(0, static_cast<size_t>(at))));
        at -= static_cast<int64_t>(leaf.size());
    }
    return sum;
}

// Position conversions and line starts at random places against the leaf-wise
// model, which holds wherever the text was cut.
void expectConversions(const Text& t, const std::string& model, Model& rng) {
    // The root is null for an empty text, hence the zero counts.
    const Node* root = t.Root().get();
    Summary all = root ? root->sum() : Summary{};
    for (int i = 0; i < 8; ++i) {
        // Runs from -1 to Units + 1, so both sides outside the text are tried too.
        int64_t u = rng.below(all.Units + 3) - 1;
        Converted want = leafwiseByUnit(root, u);
        ASSERT_EQ(t.FromUTF16(u), want.byteOfUnit) << u;
        // Only FromUTF16 is tried with -1.
        if (u >= 0) {
            ASSERT_EQ(RuneOfUnit(root, u), want.runeOfUnit) << u;
        }
        int64_t r = rng.below(all.Runes + 2);
        ASSERT_EQ(ByteOfRune(root, r), leafwiseByteOfRune(root, r)) << r;
        int64_t at = rng.below(all.Bytes + 1);
        Summary prefix = leafwisePrefix(root, at);
        ASSERT_EQ(t.UTF16(at), prefix.Units) << at;
        ASSERT_EQ(t.LineOf(at), prefix.Lines) << at;
        // Goes one line past the last. The whole model can serve here, since a "\n" is one byte
        // and no cut can split it.
        int64_t line = rng.below(all.Lines + 2);
        ASSERT_EQ(t.LineStart(line), modelLineStart(model, line)) << line;
    }
}

// Stricter than expectConversions: the counts must equal those of the whole string, which holds
// only while no rune is split between leaves. Tests that cut inside runes therefore call
// expectConversions alone.
void expectSameAsModel(const Text& t, const std::string& model, Model& rng) {
    ASSERT_EQ(t.String(), model);
    Summary want = summaryOf(model);
    Summary got = t.Root() ? t.Root()->sum() : Summary{};
    ASSERT_EQ(got, want);
    ASSERT_EQ(t.LineCount(), want.Lines + 1);
    expectValidTree(t.Root().get());
    for (int i = 0; i < 8; ++i) {
        int64_t line = rng.below(want.Lines + 2);
        ASSERT_EQ(t.LineStart(line), modelLineStart(model, line)) << line;
        int64_t at = rng.below(want.Bytes + 1);
        std::string prefix = model.substr(0, static_cast<size_t>(at));
        ASSERT_EQ(t.LineOf(at), Summarize(prefix).Lines) << at;
        ASSERT_EQ(t.UTF16(at), Summarize(prefix).Units) << at;
        ASSERT_EQ(Prefix(t.Root().get(), at), Summarize(prefix)) << at;
    }
    expectConversions(t, model, rng);
}

TEST(RopeModel, RandomEditsAtRuneBoundaries) {
    for (uint64_t seed : tolva::testing::seeds(1, 6)) {
        TOLVA_SEED_TRACE(seed);
        // Odd seeds include invalid bytes, even seeds stay well-formed.
        Model rng(seed, seed % 2 == 1);
        std::string model = rng.text(30000);
        Text t(Build(model));
        for (int step = 0; step < 300; ++step) {
            switch (rng.below(5)) {
                case 0: {  // insert
                    int64_t at = rng.boundary(model);
                    // Short inserts can fit into a leaf; the long ones can exceed the largest
                    // leaf, 4099 bytes, and need new nodes.
                    std::string s = rng.text(rng.below(2) ? 8 : 6000);
                    t = t.Replace(at, at, s);
                    model.insert(static_cast<size_t>(at), s);
                    break;
                }
                case 1: {  // delete
                    int64_t a = rng.boundary(model);
                    int64_t b = rng.boundary(model);
                    if (a > b) std::swap(a, b);
                    t = t.Replace(a, b, "");
                    model.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
                    break;
                }
                case 2: {  // replace by rune indexes, bounds in either order
                    int64_t runes = t.Root() ? t.Root()->sum().Runes : 0;
                    // From -1 to runes + 1, so Replace also has to cope with bounds outside the
                    // text.
                    int64_t a = rng.below(runes + 3) - 1;
                    int64_t b = rng.below(runes + 3) - 1;
                    std::string s = rng.text(300);
                    // The byte offsets must be taken before `t` changes, as they refer to the old
                    // tree. ByteOfRune is itself checked against the leaves after every step.
                    int64_t lo = ByteOfRune(t.Root().get(), std::min(a, b));
                    int64_t hi = ByteOfRune(t.Root().get(), std::max(a, b));
                    t = Text(Replace(t.Root(), a, b, s));
                    model.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), s);
                    break;
                }
                case 3: {  // split and join back in the other order
                    int64_t at = rng.boundary(model);
                    auto [p, q] = Split(t.Root(), at);
                    // Both halves are checked before Join, which may rebalance and so hide a fault
                    // of Split.
                    expectValidTree(p.get());
                    expectValidTree(q.get());
                    // Split at 1, "abcd" becomes "bcda".
                    t = Text(Join(std::move(q), std::move(p)));
                    model = model.substr(static_cast<size_t>(at)) +
                            model.substr(0, static_cast<size_t>(at));
                    break;
                }
                default: {  // join with a separately built text
                    // Anything from a few bytes to many leaves, so Join can meet trees of quite
                    // different heights.
                    std::string s = rng.text(rng.below(2) ? 100 : 20000);
                    t = Text(Join(t.Root(), Build(s)));
                    model += s;
                    break;
                }
            }
            // A failed ASSERT in a helper only leaves the helper; this wrapper ends the test at
            // the first bad step.
            ASSERT_NO_FATAL_FAILURE(expectSameAsModel(t, model, rng)) << "step " << step;
        }
    }
}

TEST(RopeModel, RandomCutsInsideRunes) {
    // Cutting anywhere keeps the bytes exact and the tree consistent; the
    // counts are those of the leaves, where cut pieces are invalid bytes.
    for (uint64_t seed : tolva::testing::seeds(99, 1)) {
        TOLVA_SEED_TRACE(seed);
        Model rng(seed);
        std::string model = rng.text(20000);
        Text t(Build(model));
        for (int step = 0; step < 400; ++step) {
            int64_t a = rng.below(static_cast<int64_t>(model.size()) + 1);
            // May lie up to 49 bytes past the end, and Replace gets it that way.
            int64_t b = a + rng.below(50);
            std::string s = rng.text(rng.below(4) ? 5 : 5000);
            t = t.Replace(a, b, s);
            // The model needs the end clipped to its size before the edit, so this comes ahead of
            // model.replace.
            b = std::min<int64_t>(b, static_cast<int64_t>(model.size()));
            model.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), s);
            ASSERT_EQ(t.String(), model) << step;
            ASSERT_NO_FATAL_FAILURE(expectValidTree(t.Root().get())) << step;
            ASSERT_NO_FATAL_FAILURE(expectConversions(t, model, rng)) << step;
            // Lines can be compared with the whole string even after cuts inside runes; units and
            // runes can't.
            ASSERT_EQ(t.LineCount(), Summarize(model).Lines + 1);
        }
    }
}

TEST(RopeModel, ManySmallEditsAtAnyByte) {
    // Keystroke-sized edits mostly stay inside one leaf; leaves fill up and
    // split, the tree rotates, and cuts inside runes change the counts.
    for (uint64_t seed : tolva::testing::seeds(11, 4)) {
        TOLVA_SEED_TRACE(seed);
        Model rng(seed, seed % 2 == 1);
        std::string model = rng.text(12000);
        Text t(Build(model));
        for (int step = 0; step < 1500; ++step) {
            auto at = rng.below(static_cast<int64_t>(model.size()) + 1);
            if (rng.below(3) == 0) {
                // Removes 1 to 6 bytes, fewer near the end and none when `at` is the end itself.
                int64_t end = std::min<int64_t>(at + 1 + rng.below(6), model.size());
                t = t.Replace(at, end, "");
                model.erase(static_cast<size_t>(at), static_cast<size_t>(end - at));
            } else {
                std::string s = rng.text(6);
                t = t.Replace(at, at, s);
                model.insert(static_cast<size_t>(at), s);
            }
            // The checks read the whole text, so they run on every tenth step and on the last.
            if (step % 10 == 0 || step == 1499) {
                ASSERT_EQ(t.String(), model) << step;
                ASSERT_NO_FATAL_FAILURE(expectValidTree(t.Root().get())) << step;
                ASSERT_NO_FATAL_FAILURE(expectConversions(t, model, rng)) << step;
                // No edit may grow a leaf past the largest one Build makes. The 16 marks of a leaf
                // serve at most 4351 bytes.
                for (const std::string& l : testing::leavesOf(t.Root().get()))
                    ASSERT_LE(l.size(), 4099u);
            }
        }
        // A count over the whole string, not leaf by leaf: a rune left split between two leaves
        // would show here.
        ASSERT_EQ(t.Root() ? t.Root()->sum() : Summary{}, Summarize(model));
    }
}

TEST(RopeModel, OldVersionsSurviveEdits) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        Model rng(seed);
        std::vector<std::pair<Text, std::string>> versions;
        std::string model = rng.text(10000);
        Text t(Build(model));
        for (int step = 0; step < 100; ++step) {
            // Kept before the edit, so every version but the last result is held while later edits
            // run.
            versions.emplace_back(t, model);
            int64_t at = rng.boundary(model);
            std::string s = rng.text(40);
            // `at` is a rune boundary but at + 1 need not be, so this can cut a rune. Only bytes
            // are compared below.
            t = t.Replace(at, at + 1, s);
            // At the end of the text nothing is left to replace, and the edit becomes an insert.
            model.replace(static_cast<size_t>(at), std::min<size_t>(1, model.size() - at), s);
        }
        // Compared after all the edits, so a write into a node shared with an older version would
        // be caught.
        for (const auto& [text, content] : versions)
            ASSERT_EQ(text.String(), content);
    }
}

// Every node in pre-order: height, counts, the well-formed mark and a leaf's bytes.
using NodeShape = std::tuple<int64_t, Summary, bool, std::string>;
// A height of 1 marks a leaf, so the heights in this order fix the tree's shape: equal lists mean
// equal trees, not just equal text.
std::vector<NodeShape> shapeOf(const Node* root) {
    std::vector<NodeShape> out;
    std::vector<const Node*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        out.emplace_back(n->height(), n->sum(), n->wellFormed(), std::string(n->text()));
        if (!n->isLeaf()) {
            // The right child goes on first so that the left one comes off first.
            stack.push_back(n->right());
            stack.push_back(n->left());
        }
    }
    return out;
}

// In-place edits build the very tree that persistent edits build, and the
// versions kept along the way never change.
TEST(RopeModel, InPlaceEditsMatchPersistentEdits) {
    for (uint64_t seed : tolva::testing::seeds(21, 4)) {
        TOLVA_SEED_TRACE(seed);
        Model rng(seed, seed % 2 == 0);
        std::string model = rng.text(20000);
        Text persistent(Build(model));
        // Built separately, so that it shares no nodes with `persistent`, whose hold on them would
        // get in the way of editing in place.
        Text inPlace(Build(model));
        std::vector<std::pair<Text, std::string>> kept;
        for (int step = 0; step < 400; ++step) {
            int64_t at = rng.below(static_cast<int64_t>(model.size()) + 1);
            int64_t end = at;
            std::string s;
            switch (rng.below(6)) {
                case 0:  // a delete, sometimes across leaves
                    // One delete in four can reach 5999 bytes and cross leaves; the rest stay
                    // below 8, and a length of 0 makes an edit that changes nothing.
                    end = at + rng.below(rng.below(4) == 0 ? 6000 : 8);
                    break;
                case 1:  // a large insert
                    s = rng.text(rng.below(4) == 0 ? 9000 : 300);
                    break;
                case 2:  // a replacement of the same length
                    end = at + 1;
                    s = "q";
                    break;
                default:  // typing
                    end = at + rng.below(3);
                    s = rng.text(5);
                    break;
            }
            // Clipping comes after the switch, for all cases at once; at the end of the text the
            // same-length replacement turns into an insert.
            end = std::min<int64_t>(end, static_cast<int64_t>(model.size()));
            persistent = persistent.Replace(at, end, s);
            inPlace.ReplaceInPlace(at, end, s);
            model.replace(static_cast<size_t>(at), static_cast<size_t>(end - at), s);
            // The copy shares its nodes with `inPlace`, so the next edits must leave those alone.
            // Copying only about once in 20 steps leaves runs of edits between copies.
            if (rng.below(20) == 0) kept.emplace_back(inPlace, model);
            if (step % 40 == 0 || step == 399) {
                ASSERT_EQ(inPlace.String(), model) << step;
                // Compares heights, counts and leaf borders, which a comparison of the strings
                // would miss.
                ASSERT_EQ(shapeOf(inPlace.Root().get()), shapeOf(persistent.Root().get())) << step;
                ASSERT_NO_FATAL_FAILURE(expectValidTree(inPlace.Root().get())) << step;
                ASSERT_NO_FATAL_FAILURE(expectConversions(inPlace, model, rng)) << step;
            }
        }
        for (const auto& [text, content] : kept)
            ASSERT_EQ(text.String(), content);
    }
}

// A version read on another thread never sees the in-place edits of a newer
// version that shares its nodes.
TEST(RopeModel, ReaderOfAnOldVersionSeesNoInPlaceEdit) {
    for (uint64_t seed : tolva::testing::seeds(31, 1)) {
        TOLVA_SEED_TRACE(seed);
        Model rng(seed);
        std::string model = rng.text(200000);
        Text t(Build(model));
        // Starts out sharing the whole tree with `t`.
        const Text old = t;
        const Summary oldSum = old.Root()->sum();
        // The reader uses `old`, `model` and `oldSum` by reference, so this thread must not change
        // them before the join; its own edits go to `now`.
        std::thread reader([&] {
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(old.String(), model);
                ASSERT_EQ(old.Root()->sum(), oldSum);
            }
        });
        std::string now = model;
        for (int step = 0; step < 3000; ++step) {
            int64_t at = rng.below(static_cast<int64_t>(now.size()));
            // One byte replaces one byte, so the length stays the same and every offset below it
            // remains valid.
            t.ReplaceInPlace(at, at + 1, "#");
            now[static_cast<size_t>(at)] = '#';
        }
        // There is no ASSERT between the thread's start and this join: an early return would
        // destroy a joinable std::thread, which ends the program.
        reader.join();
        EXPECT_EQ(t.String(), now);
        EXPECT_EQ(old.String(), model);
    }
}

}  // namespace
}  // namespace tolva::rope
