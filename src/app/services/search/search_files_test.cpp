/*
 * Runs searchFiles over temporary folders and checks order, duplicates, skipped files, the match
 * limit and cancellation, then checks readSearched's decoding on its own. Most searches go through
 * `run`, which supplies a literal matcher, a fallback encoding and a scope made from plain root
 * paths. The beforeRead hook is the tests' way into a run: it delays workers, counts reads or
 * cancels midway. Workers call it, so what it shares is atomic or under a mutex.
 */
#include "app/services/search/search_files.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "app/services/project/project_testing.h"
#include "app/services/search/read_searched.h"
#include "base/random_testing.h"

namespace tolva::app::search {
namespace {

using project::FindMatcher;
using project::fake::TempDir;

// Case-sensitive, with neither regular expression nor whole-word matching. The result is
// dereferenced unchecked, so `q` must be a query that make accepts.
FindMatcher literal(std::string_view q) {
    return *FindMatcher::make(q, false, true, false);
}

project::Scope scopeOf(std::vector<std::string> roots) {
    project::Scope s;
    s.paths = std::move(roots);
    return s;
}

std::vector<std::string> names(const Outcome& o) {
    std::vector<std::string> out;
    for (const FileHits& f : o.files)
        out.push_back(f.src.name);
    return out;
}

Outcome run(const std::vector<std::string>& roots, std::string_view query = "hit",
            const SearchKnobs& knobs = {}, const std::vector<Source>& sources = {},
            int64_t limit = 10000) {
    return searchFiles(CancelToken::never(), literal(query), sources, "Western (Windows 1252)",
                       limit, scopeOf(roots), knobs);
}

// Takes the snapshot at once, so edits made to the document after this call are not searched.
// `name` is passed separately because an untitled document has no path to use as its heading.
Source openDoc(const std::shared_ptr<Doc>& d, std::string name) {
    Source s;
    s.name = std::move(name);
    s.path = d->path;
    s.d = d;
    s.open = true;
    s.text = d->state.Document->Snapshot();
    return s;
}

TEST(SearchFiles, ListsInWalkOrderWhateverTheWorkersTiming) {
    TempDir t;
    const std::vector<std::string> rels = {"a/x.txt", "a/b/deep.txt", "a/b/z.txt", "a/c.txt",
                                           "b.txt",   "c/1.txt",      "c/10.txt",  "c/2.txt"};
    for (const std::string& r : rels)
        t.write(r, "hit\n");
    // Entries sort by name as text with folders among the files: a/b comes before a/c.txt, and
    // 10.txt before 2.txt.
    const std::vector<std::string> order = {"a/b/deep.txt", "a/b/z.txt", "a/c.txt",  "a/x.txt",
                                            "b.txt",        "c/1.txt",   "c/10.txt", "c/2.txt"};
    for (uint64_t seed : tolva::testing::seeds(1, 8)) {
        TOLVA_SEED_TRACE(seed);
        std::mutex mu;
        std::mt19937_64 rng(seed);
        SearchKnobs knobs;
        knobs.workers = 4;
        knobs.beforeRead = [&](const Source&) {
            int us;
            {
                // The four workers share one generator. The lock ends before the sleep, as holding
                // it would make the delays run one after another and hide ordering mistakes.
                std::lock_guard lock(mu);
                us = int(rng() % 3000);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(us));
        };
        const Outcome o = run({t.path}, "hit", knobs);
        std::vector<std::string> want;
        for (const std::string& r : order)
            want.push_back(t.path + "/" + r);
        EXPECT_EQ(names(o), want);
        EXPECT_EQ(o.searched, 8);
        EXPECT_EQ(o.matches, 8);
    }
}

TEST(SearchFiles, AFileMetTwiceIsSearchedOnceAndOpenTextWins) {
    TempDir t;
    t.write("sub/a.txt", "hit on disk\n");
    t.write("b.txt", "hit\n");
    fake::Workspace ws;
    auto saved = ws.open(t.path + "/sub/a.txt", "no match\nunsaved hit\n");
    auto u1 = ws.open("", "hit one");
    auto u2 = ws.open("", "hit two");
    // a.txt can be reached through both folders and as an open document, and is listed where it is
    // met first. The two untitled documents share a name and an empty path, yet both must be
    // listed, so neither may serve to spot duplicates.
    const std::vector<Source> sources = {openDoc(saved, saved->path), openDoc(u1, "untitled"),
                                         openDoc(u2, "untitled")};
    const Outcome o =
        run({t.path + "/sub", t.path, std::string(project::kOpenFiles)}, "hit", {}, sources);
    EXPECT_EQ(names(o), (std::vector<std::string>{t.path + "/sub/a.txt", t.path + "/b.txt",
                                                  "untitled", "untitled"}));
    ASSERT_EQ(o.files[0].lines.size(), 1u);
    EXPECT_EQ(o.files[0].lines[0].line, 1) << "the document's own text";
    EXPECT_TRUE(o.files[0].src.open);
    EXPECT_EQ(o.files[0].src.d.lock(), saved);
}

TEST(SearchFiles, PassesOverWhatItCannotOrShouldNotRead) {
    TempDir t;
    // Three bytes short of the maximum, so adding "hit" lands exactly on it and "hit!" goes one
    // byte over.
    const std::string limitBytes(size_t(kMaxSearched) - 3, 'a');
    struct Case {
        std::string rel;
        std::string bytes;
        bool searched;
    };
    // A null byte at offset 3 makes a file binary, but one at offset 8000 does not. The UTF-16
    // file is full of null bytes and is still searched, thanks to its byte order mark.
    const std::vector<Case> cases = {
        {"big_exact.txt", limitBytes + "hit", true},
        {"big_over.txt", limitBytes + "hit!", false},
        {"nul_early.txt", std::string("hit\0", 4), false},
        {"nul_late.txt", std::string(8000, 'a') + std::string("\0 hit", 5), true},
        {"image.png", "hit", false},
        {"utf16.txt", std::string("\xFF\xFEh\0i\0t\0", 8), true},
        {"empty.txt", "", true},
    };
    for (const Case& c : cases)
        t.write(c.rel, c.bytes);
    ::mkfifo((t.path + "/pipe.txt").c_str(), 0600);
    std::atomic<int> reads = 0;
    SearchKnobs knobs;
    // The hook runs before the read, so it would see the image's path if the walker ever handed
    // the image to a worker.
    knobs.beforeRead = [&](const Source& s) {
        ++reads;
        EXPECT_EQ(s.path.find("image.png"), std::string::npos) << "never read";
    };
    // The pipe is also given as a root of its own, to cover a path named directly. It has no
    // writer, so an ordinary blocking open for reading would hang the test.
    const Outcome o = run({t.path, t.path + "/pipe.txt"}, "hit", knobs);
    std::vector<std::string> want;
    for (const char* n : {"big_exact.txt", "nul_late.txt", "utf16.txt"})
        want.push_back(t.path + "/" + n);
    EXPECT_EQ(names(o), want);
    EXPECT_EQ(o.searched, 4) << "the three with hits and the empty file";
    EXPECT_FALSE(readSearched(t.path + "/pipe.txt", "").has_value()) << "and it did not block";
}

TEST(SearchFiles, LineBreaksCountAlike) {
    TempDir t;
    for (const auto& [rel, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"lf.txt", "a\nb\nhit\n"},
                                                          {"crlf.txt", "a\r\nb\r\nhit\r\n"},
                                                          {"cr.txt", "a\rb\rhit"}}) {
        t.write(rel, bytes);
        const Outcome o = run({t.path + "/" + rel});
        ASSERT_EQ(o.files.size(), 1u) << rel;
        EXPECT_EQ(o.files[0].lines[0].line, 2) << rel;
        EXPECT_EQ(o.files[0].lines[0].text, "hit") << rel;
    }
}

TEST(SearchFiles, StopsAtTheLimitWithinAFileAndReadsNoFurther) {
    TempDir t;
    // Four files of 3,000 matches in 1,000 lines: the limit falls inside
    // the fourth's line 334 (the 10,000th match is its 1,000th).
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "x x x\n";
    for (int i = 0; i < 4; ++i)
        t.write(fmt::format("f{}.txt", i), text);
    for (int i = 0; i < 200; ++i)
        t.write(fmt::format("g{:03}.txt", i), text);
    std::atomic<int> reads = 0;
    SearchKnobs knobs;
    // One worker means 8 permits, which keeps the bound on reads below small beside the 200
    // further files.
    knobs.workers = 1;
    knobs.beforeRead = [&](const Source&) { ++reads; };
    const Outcome o = run({t.path}, "x", knobs);
    EXPECT_EQ(o.matches, 10000);
    ASSERT_EQ(o.files.size(), 4u);
    const auto& last = o.files[3].lines;
    ASSERT_EQ(last.size(), 334u);
    EXPECT_EQ(last.back().spans.size(), 1u) << "the line that passes the limit is cut";
    EXPECT_LT(reads.load(), 4 + 8 + 2) << "at most the permits' worth beyond the limit";
}

TEST(SearchFiles, EveryWayOfCancellingEndsTheRun) {
    TempDir t;
    for (int i = 0; i < 300; ++i)
        t.write(fmt::format("f{:03}.txt", i), "hit\n");
    {
        CancelSource src;
        src.cancel();
        EXPECT_TRUE(
            searchFiles(src.token(), literal("hit"), {}, "", 10, scopeOf({t.path})).files.empty())
            << "an ended token starts nothing";
        EXPECT_TRUE(run({t.path}, "hit", {}, {}, 0).files.empty()) << "nor a limit below 1";
    }
    for (int workers : {1, 4}) {
        CancelSource src;
        std::atomic<int> reads = 0;
        SearchKnobs knobs;
        knobs.workers = workers;
        knobs.beforeRead = [&](const Source&) {
            // Testing for exactly 20 on the atomic counter makes one worker cancel, once, however
            // the reads interleave.
            if (++reads == 20) src.cancel();
        };
        const Outcome o =
            searchFiles(src.token(), literal("hit"), {}, "", 10000, scopeOf({t.path}), knobs);
        // For 4 workers the bound is 20 + 32 + 4 + 1 = 57, far below the 300 files. It allows for
        // files already permitted when the token ends.
        EXPECT_LT(reads.load(), 20 + 8 * workers + workers + 1) << "cancelled mid-run";
        EXPECT_LT(o.searched, 300);
    }
}

TEST(ReadSearched, DecodesAndNormalises) {
    TempDir t;
    struct Case {
        std::string bytes;
        std::optional<std::string> text;
    };
    // Byte order marks are dropped from the text. The lone E9 byte is not valid UTF-8, so the
    // fallback encoding decodes it. CRLF followed by CR gives two line breaks, and a mark followed
    // by a null character gives no text.
    const std::vector<Case> cases = {
        {"plain\n", "plain\n"},
        {"\xEF\xBB\xBFmark", "mark"},
        {std::string("\xFE\xFF\0h\0i", 6), "hi"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"a\r\n\rb", "a\n\nb"},
        {std::string("\xFF\xFE\0\0", 4), std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string p = t.write(fmt::format("c{}", i), cases[i].bytes);
        EXPECT_EQ(readSearched(p, "Western (Windows 1252)"), cases[i].text) << i;
    }
    EXPECT_FALSE(readSearched(t.path, "").has_value()) << "a folder";
    EXPECT_FALSE(readSearched(t.path + "/missing", "").has_value());
}

}  // namespace
}  // namespace tolva::app::search
