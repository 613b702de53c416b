#include "app/model/workspace/path_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/workspace_testing.h"

namespace tolva::app {
namespace {
namespace fs = std::filesystem;

TEST(FoldBucketKey, CaseFoldedForms) {
    struct Case {
        std::string in, want;
    };
    const Case cases[] = {
        {"src/app.go", "SRC/APP.GO"},
        {"/Work/A.TXT", "/WORK/A.TXT"},
        {"/1/2/_-.", "/1/2/_-."},              // no lower-case ASCII: unchanged
        {"/caf\u00e9/x", "/CAF\u00c9/X"},      // é → É, ASCII upper-cased too
        {"/\u212a/k/K", "/K/K/K"},             // Kelvin sign shares the bucket of k
        {"/\u03c9/\u2126", "/\u03a9/\u03a9"},  // ω and the ohm sign
        {"/bad\xff/a", "/BAD\uFFFD/A"},        // an invalid byte is U+FFFD
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldBucketKey(c.in), c.want) << c.in;
    EXPECT_EQ(foldBucketKey("/caf\u00e9/ReadMe"), foldBucketKey("/CAF\u00c9/README"));
}

class PathKeys : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-keys-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // The real path, so keys compare as texts even when /tmp is a link.
        dir_ = fs::canonical(tmpl).string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string file(const std::string& name, const std::string& content = "x") {
        std::string p = dir_ + "/" + name;
        std::ofstream(p) << content;
        return p;
    }
    std::string dir_;
};

TEST_F(PathKeys, CanonicalKeysAndSameFile) {
    std::string real = file("Real.txt");
    fs::create_symlink(real, dir_ + "/link.txt");
    fs::create_directory(dir_ + "/sub");
    fs::create_directory_symlink(dir_ + "/sub", dir_ + "/sublink");
    fs::create_hard_link(real, dir_ + "/hard.txt");

    EXPECT_EQ(openedPathKey(dir_ + "/link.txt"), real);
    EXPECT_EQ(openedPathKey(dir_ + "/./sub/../link.txt"), real);
    // A missing file in a linked folder: the folder resolved, the name kept.
    EXPECT_EQ(openedPathKey(dir_ + "/sublink/new.txt"), dir_ + "/sub/new.txt");
    // Missing file and missing parent: only cleaned.
    EXPECT_EQ(openedPathKey(dir_ + "/nope/../gone/x.txt//"), dir_ + "/gone/x.txt");

    // A hard link differs in more than case: never the same key.
    EXPECT_FALSE(sameOpenedKeys(openedPathKey(dir_ + "/hard.txt"), real));
    // Same letters but different files on this case-sensitive file system.
    std::string lower = file("real.txt");
    EXPECT_FALSE(sameOpenedKeys(lower, real));
}

TEST_F(PathKeys, MissingNamesDifferingInCaseFollowTheFolderCase) {
    std::string a = dir_ + "/Missing.txt";
    std::string b = dir_ + "/missing.TXT";
    std::string seenFolder;
    const auto sensitive = [&](std::string_view folder) {
        seenFolder = folder;
        return false;
    };
    const auto insensitive = [](std::string_view) { return true; };
    EXPECT_FALSE(sameOpenedKeys(a, b));
    EXPECT_FALSE(sameOpenedKeys(a, b, sensitive));
    EXPECT_EQ(seenFolder, dir_);
    EXPECT_TRUE(sameOpenedKeys(a, b, insensitive));
    EXPECT_FALSE(sameOpenedKeys(a, dir_ + "/Missing.txu", insensitive));
    // One present, one missing: never the same.
    std::string present = file("Here.txt");
    EXPECT_FALSE(sameOpenedKeys(present, dir_ + "/here.txt", insensitive));
}

TEST_F(PathKeys, DocAtFindsOtherSpellings) {
    fake::Workspace ws;
    std::string real = file("a.txt");
    fs::create_symlink(real, dir_ + "/alias.txt");
    auto d = ws.open(real, "x");
    EXPECT_EQ(ws.w->docAt(real), d);
    EXPECT_EQ(ws.w->docAt(dir_ + "/alias.txt"), d);
    EXPECT_EQ(ws.w->docAt(dir_ + "/sub/../a.txt"), d);
    EXPECT_EQ(ws.w->docAt(dir_ + "/b.txt"), nullptr);
    EXPECT_EQ(ws.w->docAt(""), nullptr);
}

TEST_F(PathKeys, StampsTellReplacedFilesApart) {
    std::string p = file("s.txt", "12345");
    auto d = newDoc(p, "12345");
    EXPECT_FALSE(d->disk.zero());
    EXPECT_FALSE(d->changedOnDisk());

    // Rewritten in place with the same size and time: unchanged, as it must
    // read without a content check.
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    std::ofstream(p) << "abcde";
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    EXPECT_FALSE(d->changedOnDisk());

    // Replaced by rename with the same size and time: another file.
    std::string tmp = file("s.tmp", "vwxyz");
    ASSERT_EQ(::utimensat(AT_FDCWD, tmp.c_str(), times, 0), 0);
    fs::rename(tmp, p);
    EXPECT_TRUE(d->changedOnDisk());

    fs::remove(p);
    EXPECT_FALSE(d->changedOnDisk());  // a vanished file is not a change
    EXPECT_TRUE(stampOf(p).zero());
    EXPECT_FALSE(newDocWithStamp("", "", Stamp{}).get()->changedOnDisk());
}

}  // namespace
}  // namespace tolva::app
