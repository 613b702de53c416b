#include "app/services/update/unpack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "app/services/update/archive_testing.h"
#include "base/random_testing.h"
#include "platform/shell/test_dir.h"

namespace tolva::app::update {
namespace {

namespace fs = std::filesystem;
using testing::NameForm;
using testing::TarMember;

// A program folder and a folder beside it that no archive may reach.
struct UnpackFixture : ::testing::Test {
    platform::shell::TestDir dir;
    fs::path outside = dir.path() / "outside";
    fs::path work = dir.path() / "program" / "work";
    fs::path staging = work / "staging";
    fs::path archive = work / "update.tar.gz";

    void SetUp() override {
        fs::create_directories(outside);
        fs::create_directories(work);
    }
    void writeArchive(const std::string& bytes) {
        std::ofstream(archive, std::ios::binary) << bytes;
    }
    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every path under the test folder, to see that nothing else was made.
    std::vector<std::string> everything() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir.path(), ec), end; !ec && it != end;
             it.increment(ec))
            out.push_back(it->path().lexically_relative(dir.path()).string());
        std::ranges::sort(out);
        return out;
    }
};

TEST_F(UnpackFixture, HostileArchivesAreRefusedAndLeaveNothing) {
    const std::string big(600, 'b');
    const std::string escape = "../../outside/evil";
    struct Case {
        const char* what;
        std::vector<TarMember> members;
        const char* error;
    };
    const Case cases[] = {
        {"absolute name", {{.name = (outside / "evil").string(), .data = "x"}}, "is absolute"},
        {"dot-dot", {{.name = escape, .data = "x"}}, "leads out of the folder"},
        {"dot-dot inside a name", {{.name = "a/../../x", .data = "x"}}, "leads out of the folder"},
        {"dot-dot in a long name",
         {{.name = std::string(120, 'd') + "/../../../x",
           .data = "x",
           .form = NameForm::gnuLongName}},
         "leads out of the folder"},
        {"dot-dot in a pax path",
         {{.name = "placeholder/../../x", .data = "x", .form = NameForm::pax}},
         "leads out of the folder"},
        {"hard link",
         {{.name = "version", .data = "1"}, {.name = "hard", .type = '1', .link = "version"}},
         "is a hard link"},
        {"character device", {{.name = "dev", .type = '3'}}, "is a device"},
        {"FIFO", {{.name = "pipe", .type = '6'}}, "is a FIFO"},
        {"sparse file", {{.name = "sparse", .type = 'S'}}, "unsupported type"},
        {"absolute link",
         {{.name = "link", .type = '2', .link = outside.string()}},
         "leads outside"},
        {"link out, then a file through it",
         {{.name = "out", .type = '2', .link = "../../outside"}, {.name = "out/evil", .data = "x"}},
         "passes through a link"},
        {"link leading out",
         {{.name = "sub/out", .type = '2', .link = "../../../outside"}},
         "leads outside"},
        {"link chain up and out",
         {{.name = "sub/up", .type = '2', .link = ".."},
          {.name = "m", .type = '2', .link = "sub/up/.."}},
         "leads outside"},
        {"link chain, later link first",
         {{.name = "m", .type = '2', .link = "sub/up/.."},
          {.name = "sub/up", .type = '2', .link = ".."}},
         "leads outside"},
        {"folder replaced by a link",
         {{.name = "d", .type = '5'}, {.name = "d", .type = '2', .link = "."}},
         "is already there"},
        {"same file twice",
         {{.name = "f", .data = "1"}, {.name = "f", .data = "2"}},
         "is already there"},
        {"data on a folder",
         {{.name = "d", .type = '5', .data = std::string(512, 'x')}},
         "cannot hold"},
        {"data on a link", {{.name = "l", .type = '2', .data = "x", .link = "f"}}, "cannot hold"},
        {"one entry over the cap",
         {{.name = "huge", .data = std::string(1001, 'h')}},
         "more than 1000 bytes"},
        {"total over the cap",
         {{.name = "a", .data = big}, {.name = "b", .data = big}},
         "more than 1000 bytes"},
    };
    writeArchive("");
    const auto before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeArchive(testing::tarGz(c.members));
        auto made = unpackArchive(archive, staging, 1000);
        ASSERT_FALSE(made);
        EXPECT_NE(made.error().message.find(c.error), std::string::npos) << made.error().message;
        EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(UnpackFixture, BrokenStreamsAreRefused) {
    std::string tar = testing::tarBytes({{.name = "version", .data = "2.0.0"}});
    std::string badChecksum = tar;
    badChecksum[10] ^= 1;
    std::string gz = testing::gzipBytes(tar);
    const std::pair<const char*, std::string> cases[] = {
        {"not gzip", tar},
        {"bad checksum", testing::gzipBytes(badChecksum)},
        {"cut gzip", gz.substr(0, gz.size() / 2)},
        {"garbage", std::string(100, 'g')},
        {"data cut short",
         testing::gzipBytes(testing::tarBytes({{.name = "short", .data = "abc", .statedSize = 600}})
                                .substr(0, 515))},
        {"header cut short", testing::gzipBytes(tar.substr(0, 300))},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        writeArchive(bytes);
        EXPECT_FALSE(unpackArchive(archive, staging));
        EXPECT_FALSE(fs::exists(staging));
    }
}

TEST_F(UnpackFixture, AGoodArchiveUnpacksEveryForm) {
    const std::string longName = "share/" + std::string(150, 'n') + "/file.txt";
    const std::string paxName = "share/" + std::string(200, 'p') + ".md";
    writeArchive(testing::tarGz({
        {.name = "./", .type = '5'},
        {.name = "./version", .data = "2.0.0\n"},
        {.name = "bin/", .type = '5', .mode = 0755},
        {.name = "lib/tool", .data = "#!/bin/sh\n", .mode = 0755},
        {.name = "bin/tool", .type = '2', .link = "../lib/tool"},
        {.name = "lib/libx.so", .type = '2', .link = "libx.so.1"},
        {.name = longName, .data = "long", .form = NameForm::gnuLongName},
        {.name = paxName, .data = "pax", .form = NameForm::pax},
        {.name = "empty", .data = ""},
    }));
    auto made = unpackArchive(archive, staging);
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_EQ(*made, (std::vector<std::string>{"version", "lib/tool", "bin/tool", "lib/libx.so",
                                               longName, paxName, "empty"}));
    EXPECT_EQ(contents(staging / "version"), "2.0.0\n");
    EXPECT_EQ(contents(staging / "bin/tool"), "#!/bin/sh\n");
    EXPECT_EQ(contents(staging / longName), "long");
    EXPECT_EQ(contents(staging / paxName), "pax");
    EXPECT_EQ(fs::read_symlink(staging / "lib/libx.so"), "libx.so.1");
    struct stat st {};
    ASSERT_EQ(::stat((staging / "lib/tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((staging / "version").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Random archives drawn from names and link targets that try every way out:
// whatever is accepted or refused, nothing appears outside the staging
// folder, a refusal leaves no staging folder, and every link of an accepted
// tree resolves inside it.
TEST_F(UnpackFixture, RandomArchivesNeverReachOutside) {
    const std::vector<std::string> names = {"a",      "b",     "a/b",    "a/b/c",    "l", "l/x",
                                            "a/l",    "a/l/x", "sub/up", "sub/up/x", "m", "../x",
                                            "a/../b", "./a",   "a//b",   "d/"};
    const std::vector<std::string> targets = {
        ".",         "..",     "../..",      "a",       "a/b",    "l",    "l/..",
        "sub/up/..", "sub/up", "../outside", "a/../..", "b/../a", "/tmp", "x/../../.."};
    const std::vector<char> types = {'0', '0', '0', '5', '2', '2', '2', '1', '6'};
    writeArchive("");
    const auto before = everything();
    for (uint64_t seed : tolva::testing::seeds(1, 300)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::vector<TarMember> members;
        const int64_t count = rng.between(1, 6);
        for (int64_t i = 0; i < count; ++i) {
            TarMember m{.name = rng.pick(std::span<const std::string>(names)),
                        .type = rng.pick(std::span<const char>(types))};
            if (m.type == '0') m.data = "data";
            if (m.type == '2' || m.type == '1')
                m.link = rng.pick(std::span<const std::string>(targets));
            members.push_back(std::move(m));
        }
        writeArchive(testing::tarGz(members));
        auto made = unpackArchive(archive, staging);
        auto now = everything();
        std::erase_if(now,
                      [](const std::string& p) { return p.starts_with("program/work/staging"); });
        ASSERT_EQ(now, before);
        if (!made) {
            ASSERT_FALSE(fs::exists(fs::symlink_status(staging)));
            continue;
        }
        const fs::path root = fs::canonical(staging);
        std::error_code ec;
        for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_symlink(ec)) continue;
            const fs::path resolved = fs::weakly_canonical(it->path(), ec);
            if (ec) {
                ec.clear();  // a loop: fails to open, leads nowhere
                continue;
            }
            const auto rel = resolved.lexically_relative(root);
            EXPECT_FALSE(rel.empty() || *rel.begin() == "..") << it->path() << " -> " << resolved;
        }
        ASSERT_FALSE(ec) << ec.message();
        fs::remove_all(staging);
    }
}

// Damaged archives (sizes that disagree with the data, odd names and types,
// flipped bytes) are read without a fault and fail, or succeed, cleanly.
TEST_F(UnpackFixture, DamagedArchivesFailCleanly) {
    const std::vector<char> types = {'0', '5', '2', 'L', 'K', 'x', 'g', '7', '\0'};
    const std::vector<NameForm> forms = {NameForm::header, NameForm::gnuLongName, NameForm::pax};
    writeArchive("");
    const auto before = everything();
    for (uint64_t seed : tolva::testing::seeds(1, 300)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::vector<TarMember> members;
        for (int64_t i = rng.between(1, 4); i > 0; --i) {
            TarMember m{.name = {},
                        .type = rng.pick(std::span<const char>(types)),
                        .form = rng.pick(std::span<const NameForm>(forms))};
            for (int64_t n = rng.between(1, 12); n > 0; --n)
                m.name += rng.chance(0.8) ? static_cast<char>('a' + rng.below(3))
                                          : static_cast<char>(rng.below(256));
            m.data = std::string(static_cast<size_t>(rng.below(1500)), 'd');
            if (rng.chance(0.3)) m.statedSize = rng.below(3000);
            if (rng.chance(0.3)) m.link = "a";
            members.push_back(std::move(m));
        }
        std::string tar = testing::tarBytes(members);
        for (int64_t flips = rng.below(4); flips > 0; --flips)
            tar[static_cast<size_t>(rng.below(static_cast<int64_t>(tar.size())))] ^=
                static_cast<char>(1 + rng.below(255));
        writeArchive(testing::gzipBytes(tar));
        auto made = unpackArchive(archive, staging, 4000);
        auto now = everything();
        std::erase_if(now,
                      [](const std::string& p) { return p.starts_with("program/work/staging"); });
        ASSERT_EQ(now, before);
        if (!made) {
            ASSERT_FALSE(fs::exists(fs::symlink_status(staging)));
        }
        std::error_code ec;
        fs::remove_all(staging, ec);
    }
}

TEST_F(UnpackFixture, TheStagingFolderMustBeNew) {
    fs::create_directories(staging);
    std::ofstream(staging / "mine") << "x";
    writeArchive(testing::tarGz({{.name = "version", .data = "2"}}));
    EXPECT_FALSE(unpackArchive(archive, staging));
    EXPECT_TRUE(fs::exists(staging / "mine"));
}

}  // namespace
}  // namespace tolva::app::update
