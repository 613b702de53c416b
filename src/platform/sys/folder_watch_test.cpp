#include "platform/sys/folder_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace tolva::platform::sys {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A temporary folder for one test.
class FolderWatch : public ::testing::Test {
public:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-watch-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Next on another thread, so a test that goes wrong fails instead of
    // hanging: the answer, or none after 10 s.
    static std::optional<Result<FolderEvents>> nextWithin(FolderWatcher& w,
                                                          const CancelToken& token) {
        auto next = std::async(std::launch::async, [&] { return w.Next(token); });
        if (next.wait_for(10s) != std::future_status::ready) {
            (void)w.Close();
            next.wait();
            return std::nullopt;
        }
        return next.get();
    }
    fs::path dir_;
};

TEST_F(FolderWatch, ChangesInTheFolderArriveAsOneBatch) {
    ASSERT_TRUE(folderWatchAvailable());
    auto w = watchFolder(dir_.string(), 200ms);
    ASSERT_TRUE(w) << w.error().message;
    // Several changes in quick succession: one batch gathers them.
    std::ofstream(dir_ / "a.txt") << "one";
    std::ofstream(dir_ / "b.txt") << "two";
    fs::rename(dir_ / "b.txt", dir_ / "c.txt");
    auto batch = nextWithin(**w, CancelToken::never());
    ASSERT_TRUE(batch);
    ASSERT_TRUE(*batch) << (*batch).error().message;
    EXPECT_GE((*batch)->count, 5);  // create, close-write twice, moved from and to

    // A change in a subfolder is not the folder's.
    fs::create_directory(dir_ / "sub");
    ASSERT_TRUE(nextWithin(**w, CancelToken::never()).value());
    std::ofstream(dir_ / "sub" / "deep.txt") << "x";
    CancelSource source = CancelSource::withTimeout(CancelToken::never(), 400ms);
    auto quiet = nextWithin(**w, source.token());
    ASSERT_TRUE(quiet);
    EXPECT_FALSE(*quiet);
}

TEST_F(FolderWatch, TheWatchEnds) {
    struct Case {
        const char* label;
        // Ends the watch while a Next waits, or before.
        std::function<void(FolderWatch&, FolderWatcher&, const CancelSource&)> end;
    };
    const Case cases[] = {
        {"cancelled", [](FolderWatch&, FolderWatcher&, const CancelSource& s) { s.cancel(); }},
        {"closed", [](FolderWatch&, FolderWatcher& w, const CancelSource&) { (void)w.Close(); }},
        {"folder removed",
         [](FolderWatch& t, FolderWatcher&, const CancelSource&) { fs::remove_all(t.dir_); }},
        {"folder moved",
         [](FolderWatch& t, FolderWatcher&, const CancelSource&) {
             fs::rename(t.dir_, t.dir_.string() + "-moved");
             fs::rename(t.dir_.string() + "-moved", t.dir_);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::create_directories(dir_);
        auto w = watchFolder(dir_.string(), 50ms);
        ASSERT_TRUE(w) << w.error().message;
        CancelSource source;
        auto next = std::async(std::launch::async, [&] {
            // Batches before the end (the removal's deletions) may come first.
            for (;;) {
                auto r = (*w)->Next(source.token());
                if (!r) return r;
            }
        });
        std::this_thread::sleep_for(50ms);
        c.end(*this, **w, source);
        ASSERT_EQ(next.wait_for(10s), std::future_status::ready);
        EXPECT_FALSE(next.get());
        // Ended for good.
        EXPECT_FALSE((*w)->Next(CancelToken::never()));
    }
}

TEST_F(FolderWatch, WhatCannotBeWatchedFails) {
    std::ofstream(dir_ / "file") << "x";
    for (const fs::path& p : {dir_ / "missing", dir_ / "file"}) {
        EXPECT_FALSE(watchFolder(p.string())) << p;
    }
}

}  // namespace
}  // namespace tolva::platform::sys
