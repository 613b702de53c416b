/*
 * Tests building documents, their titles, the modified test and the text comparison beneath it.
 * Documents are made from literal strings and edited through their buffers, so no file is read.
 * The comparison tests put the same bytes into differently cut ropes, because the result must
 * depend on content and never on where chunks end. A table covers the hint's edge cases with fixed
 * offsets, and a seeded random test checks offsets and ranges against the standard algorithms on
 * plain strings.
 */
#include "app/model/workspace/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/model/files/line_endings.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/stamp.h"
#include "base/random_testing.h"
#include "rope/tree.h"

namespace tolva::app {
namespace {

// The text mixes a CRLF and an LF: one CRLF is enough to make the whole document CRLF, and
// `MixedLineEndings` must be false once the ending is set.
TEST(NewDoc, FileDocumentFields) {
    Stamp stamp{1'700'000'000'123'456'789, 7, 3, 99};
    auto d = newDocWithStamp("/src/main.go", "a\r\nb\nc", stamp);
    auto e = newDocWithStamp("/src/main.go", "x", stamp);
    EXPECT_NE(d->keyAny, e->keyAny);
    EXPECT_EQ(d->path, "/src/main.go");
    EXPECT_EQ(d->savedEnding, "\r\n");
    EXPECT_FALSE(d->crEnding);
    EXPECT_EQ(d->state.Document->LineEnding(), "\r\n");
    EXPECT_FALSE(d->state.Document->MixedLineEndings());
    EXPECT_EQ(d->saved.String(), "a\nb\nc");
    EXPECT_EQ(d->peak, 5);
    EXPECT_EQ(d->disk, stamp);
    EXPECT_TRUE(d->state.NoActiveLine);
    EXPECT_FALSE(d->state.Bindings.empty());
    ASSERT_NE(d->state.Document->Language(), nullptr);
    ASSERT_NE(d->state.DiffBase, nullptr);
    EXPECT_EQ(d->state.DiffBase->String(), "a\nb\nc");
    EXPECT_EQ(d->base, "");
    EXPECT_FALSE(d->dirty());
}

// The stamp passed in is nonzero on purpose, to show that a document without a path drops it.
TEST(NewDoc, UntitledHasNoLanguageBaseOrStamp) {
    auto d = newDocWithStamp("", "one\rtwo", Stamp{5, 5, 5, 5});
    EXPECT_TRUE(d->crEnding);
    EXPECT_EQ(d->savedEnding, "\r");
    EXPECT_EQ(d->lineEnding(), "\r");
    EXPECT_EQ(d->state.Document->String(), "one\ntwo");
    EXPECT_EQ(d->state.Document->Language(), nullptr);
    EXPECT_EQ(d->state.DiffBase, nullptr);
    EXPECT_TRUE(d->disk.zero());
    EXPECT_FALSE(d->dirty());
}

// 20,000,000 bytes lie above the limit of 16,777,216, so no base is built.
TEST(NewDoc, LargeTextGetsNoDiffBase) {
    auto d = newDocWithStamp("/big.txt", std::string(20'000'000, 'x'), Stamp{});
    EXPECT_EQ(d->state.DiffBase, nullptr);
    auto small = newDocWithStamp("/small.txt", "abc", Stamp{});
    auto baseBuffer = small->state.DiffBase;
    setDiffBase(*small, "0123abcd", "other");
    EXPECT_EQ(small->state.DiffBase, baseBuffer);  // reused, not rebuilt
    EXPECT_EQ(small->state.DiffBase->String(), "other");
    EXPECT_EQ(small->base, "0123abcd");
    // Goes back to the saved text "abc" and drops the blob id, since that text came from no blob.
    diffDisk(*small);
    EXPECT_EQ(small->state.DiffBase->String(), "abc");
    EXPECT_EQ(small->base, "");
    // One byte over the limit: an existing base is removed, not kept with its old text.
    setDiffBase(*small, "feed", std::string(size_t(kMaxDiffBase) + 1, 'y'));
    EXPECT_EQ(small->state.DiffBase, nullptr);
}

// A view with a fixed title that stands in for attached views of either kind. It holds its source
// weakly, so `source` gives null once the document has gone or when none was passed.
class FixedView : public ComparisonView {
public:
    FixedView(std::string title, std::shared_ptr<Doc> source)
        : title_(std::move(title)), source_(source) {}
    std::string title() const override { return title_; }
    std::shared_ptr<Doc> source() const override { return source_.lock(); }

private:
    std::string title_;
    std::weak_ptr<Doc> source_;
};

// Adds views step by step to show the precedence: results over "untitled", a preview over the file
// name, a comparison over a preview.
TEST(DocName, FirstRuleThatApplies) {
    Messages m;
    auto file = newDocWithStamp("/a/b/notes.md", "", Stamp{});
    EXPECT_EQ(file->name(m), "notes.md");
    EXPECT_EQ(file->source(), file);
    auto untitled = newDocWithStamp("", "", Stamp{});
    EXPECT_EQ(untitled->name(m), "untitled");
    untitled->results = std::make_shared<FixedView>("ignored", nullptr);
    EXPECT_EQ(untitled->name(m), "Find Results");
    file->preview = std::make_shared<FixedView>("Preview notes.md", nullptr);
    EXPECT_EQ(file->name(m), "Preview notes.md");
    auto cmp = newDocWithStamp("", "", Stamp{});
    cmp->comparison = std::make_shared<FixedView>("notes.md ↔ HEAD", file);
    cmp->preview = std::make_shared<FixedView>("loses to the comparison", nullptr);
    EXPECT_EQ(cmp->name(m), "notes.md ↔ HEAD");
    EXPECT_EQ(cmp->source(), file);
}

// An empty range at `at` makes the edit a pure insertion.
void insertAt(Doc& d, int64_t at, std::string text) {
    editor::Edit e{at, at, std::move(text)};
    d.state.Document->Edit(std::span(&e, 1));
}

void eraseAt(Doc& d, int64_t at, int64_t n) {
    editor::Edit e{at, at + n, ""};
    d.state.Document->Edit(std::span(&e, 1));
}

// Covers both halves of the cache: the same version is answered without a comparison, and a new
// version is compared again even when the text is back to the saved one.
TEST(Dirty, TypeThenDeleteComparesOncePerVersion) {
    auto d = newDocWithStamp("/t.txt", "hello world", Stamp{});
    insertAt(*d, 5, "!");
    EXPECT_TRUE(d->dirty());
    uint64_t v = d->state.Document->Version();
    EXPECT_EQ(d->checked, v);
    // A second question at the same version answers from the cache: a
    // planted answer comes back unexamined.
    d->modified = false;
    EXPECT_FALSE(d->dirty());
    // Plants the wrong answer once more; the erase below makes a new version, so the real
    // comparison has to overwrite it.
    d->modified = true;
    eraseAt(*d, 5, 1);
    EXPECT_FALSE(d->dirty());
    EXPECT_EQ(d->checked, d->state.Document->Version());
    EXPECT_EQ(d->diffAt, 0);
}

// The edits replace one byte by one byte. The length stays 10,000, so the comparison gets past its
// length check and reaches the probe.
TEST(Dirty, RemembersWhereTheTextDiffers) {
    auto d = newDocWithStamp("/t.txt", std::string(10'000, 'a'), Stamp{});
    editor::Edit overwrite{7'000, 7'001, "b"};
    d->state.Document->Edit(std::span(&overwrite, 1));
    EXPECT_TRUE(d->dirty());
    EXPECT_EQ(d->diffAt, 7'000);
    // Lies inside the 64 bytes probed from 7,000, but the earlier difference at 7,000 is still
    // there, and the probe reports its own start.
    editor::Edit nearby{7'010, 7'011, "c"};
    d->state.Document->Edit(std::span(&nearby, 1));
    EXPECT_TRUE(d->dirty());
    EXPECT_EQ(d->diffAt, 7'000);  // the probe found it again
    // With both bytes restored the probe finds nothing, and the full walk that follows must find
    // the texts equal and reset the offset.
    editor::Edit back[] = {{7'000, 7'001, "a"}, {7'010, 7'011, "a"}};
    d->state.Document->Edit(back);
    EXPECT_FALSE(d->dirty());
    EXPECT_EQ(d->diffAt, 0);
}

// An undo restores the text under a version other than the saved one, so only comparing the bytes
// can tell that the document is unmodified.
TEST(Dirty, UndoToSavedAndEndingOnlyChanges) {
    auto d = newDocWithStamp("/t.txt", "a\nb\n", Stamp{});
    insertAt(*d, 0, "x");
    EXPECT_TRUE(d->dirty());
    ASSERT_TRUE(d->state.Document->Undo());
    EXPECT_NE(d->state.Document->Version(), d->saved.Version());
    EXPECT_FALSE(d->dirty());

    d->state.Document->SetLineEnding("\r\n");
    EXPECT_TRUE(d->dirty());
    d->state.Document->SetLineEnding("\n");
    EXPECT_FALSE(d->dirty());
    // Changes neither text nor buffer; the document is modified only because `lineEnding` now
    // answers "\r" against a saved "\n".
    d->crEnding = true;
    EXPECT_TRUE(d->dirty());
}

// A snapshot of `s` whose rope leaves are cut differently: built from a
// prefix, then grown by pieces of `step` bytes.
editor::Snapshot grown(const std::string& s, size_t prefix, size_t step) {
    prefix = std::min(prefix, s.size());
    rope::Text t(rope::Build(std::string_view(s).substr(0, prefix)));
    for (size_t at = prefix; at < s.size(); at += step) {
        // Appending at the end each time is what varies the layout; the bytes stay those of `s`.
        t = t.Replace(t.Len(), t.Len(), std::string_view(s).substr(at, step));
    }
    return editor::Snapshot(t, 1, {}, nullptr);
}

// The counterpart of `grown`: the whole string is built in one go.
editor::Snapshot flat(const std::string& s) {
    return editor::Snapshot(rope::Text(rope::Build(s)), 2, {}, nullptr);
}

TEST(SameTextDiff, ProbeAndFullCompare) {
    std::string base(20'000, 'a');
    // Letters run from 'a' to 'w' with period 23, so chunks compared at a wrong offset rarely
    // match, and '#' differs from every one of them.
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = char('a' + i % 23);
    auto changedAt = [&](size_t at) {
        std::string s = base;
        s[at] = '#';
        return s;
    };
    struct Case {
        const char* what;
        std::string b;
        int64_t hint;
        TextDiff want;
    };
    // The probe covers [hint, hint + 64). From 12,000 it ends before 12,064, so that difference is
    // left to the full walk, which gives its exact offset. A hint of 20,000 equals the length and
    // is not probed at all.
    const Case cases[] = {
        {"equal", base, 0, {true, 0}},
        {"equal with a hint", base, 100, {true, 0}},
        {"length differs", base + "z", 7, {false, 0}},
        {"first byte", changedAt(0), 0, {false, 0}},
        {"last byte", changedAt(19'999), 0, {false, 19'999}},
        {"probe hit", changedAt(12'000), 11'990, {false, 11'990}},
        {"probe just misses", changedAt(12'064), 12'000, {false, 12'064}},
        {"probe elsewhere", changedAt(4'100), 15'000, {false, 4'100}},
        {"hint past the end", changedAt(9'000), 20'000, {false, 9'000}},
    };
    for (const auto& c : cases) {
        // The first layout takes all 20,000 bytes as its prefix, so its step is never used; the
        // others grow by 333 and 17 bytes, which do not line up with the flat side.
        for (auto layout : {std::pair<size_t, size_t>{20'000, 1}, {100, 333}, {4'095, 17}}) {
            auto a = grown(base, layout.first, layout.second);
            auto got = sameTextDiff(a, c.hint, flat(c.b));
            EXPECT_EQ(got.equal, c.want.equal) << c.what;
            EXPECT_EQ(got.at, c.want.at) << c.what << " layout " << layout.second;
        }
    }
}

// Passes hint 0, which skips the probe, so the reported offset must be exactly the first
// difference.
TEST(SameTextDiff, RandomLayoutsFindTheFirstDifference) {
    for (uint64_t seed : tolva::testing::seeds(1, 40)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string a(size_t(rng.below(30'000) + 1), 'q');
        for (auto& c : a)
            c = char('a' + rng.below(3));
        std::string b = a;
        // Zero changes keep the equal case in the mix. The letters are 'a' to 'c', so each 'z' is
        // a real difference, though two may land on the same byte.
        int changes = int(rng.below(3));
        for (int i = 0; i < changes; ++i)
            b[size_t(rng.below(int64_t(b.size())))] = 'z';
        auto first = std::mismatch(a.begin(), a.end(), b.begin());
        bool equal = first.first == a.end();
        int64_t at = equal ? 0 : first.first - a.begin();
        auto sa = grown(a, size_t(rng.below(int64_t(a.size()))), size_t(rng.below(5000) + 1));
        auto sb = grown(b, size_t(rng.below(int64_t(b.size()))), size_t(rng.below(5000) + 1));
        auto got = sameTextDiff(sa, 0, sb);
        EXPECT_EQ(got.equal, equal);
        EXPECT_EQ(got.at, at);
        int64_t from = rng.below(int64_t(a.size()));
        // The range may be empty, which counts as the same, or reach the end of the text.
        int64_t to = from + rng.below(int64_t(a.size()) - from + 1);
        EXPECT_EQ(sameRange(sa, from, sb, to),
                  std::equal(a.begin() + from, a.begin() + to, b.begin() + from));
    }
}

}  // namespace
}  // namespace tolva::app
