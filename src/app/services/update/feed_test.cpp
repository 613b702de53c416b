/*
 * Runs the feed check and the download against a local HTTP server whose replies are set by path.
 * The tables compare exact error texts and count the requests that reached the server, which shows
 * whether a failure was caught before any traffic or after it. Downloads are signed with a test
 * key whose public half goes into the configuration.
 */
#include "app/services/update/feed.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>

#include "app/services/update/update_testing.h"
#include "platform/net/http_testing.h"
#include "platform/shell/test_dir.h"

namespace tolva::app::update {
namespace {

namespace fs = std::filesystem;
using platform::net::testing::ScriptedReply;
using platform::net::testing::ServedRequest;
using platform::net::testing::TestHttpServer;

// A feed server whose replies each test sets by path.
struct FeedFixture : ::testing::Test {
    // Guards `replies`, which the test changes while the server's handler reads it from another
    // thread.
    std::mutex mu;
    std::map<std::string, ScriptedReply> replies;
    // The handler uses `mu` and `replies`, so both are declared before the server: they are built
    // before it and destroyed after it.
    TestHttpServer server{[this](const ServedRequest& r) {
        std::lock_guard lock(mu);
        auto it = replies.find(r.target);
        return it != replies.end() ? it->second
                                   : ScriptedReply{.status = 404, .reason = "Not Found"};
    }};
    platform::crypto::testing::Ed25519TestKey key;
    // The callback gets a duration and returns true at once, so no test spends time in it.
    platform::net::HttpClient http{
        [](platform::net::Milliseconds, const CancelToken&) { return true; }};
    platform::shell::TestDir dir;
    UpdaterConfig config;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running with an unusable key.
        ASSERT_TRUE(key.valid());
        config.feedUrl = server.url(kFeedPath);
        config.publicKey = base64Encode(key.publicKey());
        config.runningVersion = "1.2.0";
        config.programDir = dir.path();
    }
    void serve(const std::string& path, ScriptedReply reply) {
        std::lock_guard lock(mu);
        replies[path] = std::move(reply);
    }
    void serveManifest(std::string json) {
        serve(std::string(kFeedPath), {.body = std::move(json)});
    }
};

TEST_F(FeedFixture, OffersOnlyNewerVersions) {
    const std::pair<const char*, bool> cases[] = {
        {"v1.2.0", false}, {"1.2.0", false},  {"1.2.0-beta.3", false}, {"1.1.9", false},
        {"1.2.1", true},   {"v1.10.0", true}, {"1.2.0.1", true},
    };
    for (const auto& [offered, newer] : cases) {
        serveManifest(testing::manifestJson(offered, "https://u.example/a", 10, "c2ln"));
        auto got = checkForUpdate(http, config, {});
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(got->has_value(), newer) << offered;
        // The outer result says that the check worked, the inner optional whether there is an
        // offer; the offer keeps its version text as sent, "v" included.
        if (*got) {
            EXPECT_EQ((*got)->version, offered);
            EXPECT_EQ((*got)->notes, "Faster.");
        }
    }
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.target, kFeedPath);
        EXPECT_EQ(request.header("User-Agent"), "zepho-updater");
    }
}

TEST_F(FeedFixture, CheckFailures) {
    // The notes alone fill the allowed size, so the JSON around them takes the manifest over it.
    const std::string tooBig = R"({"version":"9","url":"u","signature":"s","notes":")" +
                               std::string(kMaxManifestBytes, 'n') + "\"}";
    struct Case {
        const char* what;
        std::string feedUrl;
        ScriptedReply reply;
        std::string error;
        // How many requests reach the server: 0 when the URL is refused before connecting, 1 when
        // the reply is at fault. A refused redirect also counts 1, as its target is never asked.
        size_t requests;
    };
    const std::string feed = server.url(kFeedPath);
    const Case cases[] = {
        {"plain HTTP elsewhere",
         "http://updates.example/feed",
         {},
         "refusing to download http://updates.example/feed: updates need HTTPS",
         0},
        {"not a URL", "updates", {}, "refusing to download updates: updates need HTTPS", 0},
        {"redirect to plain HTTP elsewhere",
         feed,
         {.status = 302, .reason = "Found", .headers = {{"Location", "http://updates.example/x"}}},
         "refusing to download http://updates.example/x: updates need HTTPS",
         1},
        {"missing feed",
         feed,
         {.status = 404, .reason = "Not Found"},
         "GET " + feed + ": 404 Not Found",
         1},
        {"over 1 MiB",
         feed,
         {.body = tooBig},
         "checking for updates: the manifest is over 1 MiB",
         1},
        {"incomplete",
         feed,
         {.body = R"({"version":"9"})"},
         "checking for updates: the manifest lacks a version, url or signature",
         1},
        {"not JSON",
         feed,
         {.body = "<html>"},
         "checking for updates: the manifest is not valid JSON",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server's list grows over all cases, so each one counts from where the last ended.
        const size_t before = server.requests().size();
        serveManifest("");
        serve(std::string(kFeedPath), c.reply);
        UpdaterConfig changed = config;
        changed.feedUrl = c.feedUrl;
        auto got = checkForUpdate(http, changed, {});
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().message, c.error);
        EXPECT_EQ(server.requests().size() - before, c.requests);
    }
    // The feed URL is still set here: a missing key alone turns updates off, and no request goes
    // out.
    UpdaterConfig off = config;
    off.publicKey.clear();
    const size_t before = server.requests().size();
    auto got = checkForUpdate(http, off, {});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "updates are disabled for this build");
    EXPECT_EQ(server.requests().size(), before);
}

// The redirect leads to plain HTTP at localhost, which the URL rule allows by name; the same kind
// of redirect to another host is refused in CheckFailures.
TEST_F(FeedFixture, RedirectsOnThisMachineAreFollowed) {
    serve(std::string(kFeedPath),
          {.status = 301,
           .reason = "Moved Permanently",
           .headers = {
               {"Location", "http://localhost:" + std::to_string(server.port()) + "/moved"}}});
    serve("/moved", {.body = testing::manifestJson("2.0.0", "https://u.example/a", 10, "c2ln")});
    auto got = checkForUpdate(http, config, {});
    ASSERT_TRUE(got) << got.error().message;
    ASSERT_TRUE(*got);
    EXPECT_EQ((*got)->version, "2.0.0");
}

// The archive is plain text, which is enough because downloading never unpacks it. Each failing
// case breaks one thing and leaves the rest valid, so the expected error can only come from that
// check.
TEST_F(FeedFixture, DownloadsAreCheckedForSizeAndSignature) {
    const std::string archive = "pretend this is a gzip tar archive";
    const std::string good = testing::signArchive(key, archive);
    platform::crypto::testing::Ed25519TestKey stranger;
    const fs::path file = dir.path() / "update.tar.gz";
    struct Case {
        const char* what;
        std::string body;
        int64_t size;
        std::string signature;
        std::string error;  // empty: success
        size_t requests;
    };
    const auto n = static_cast<int64_t>(archive.size());
    // The archive is 34 bytes long. Both oversized bodies report 35, since counting stops one byte
    // past the size, and the short one reports 33. The changed archive differs in one letter but
    // keeps its length, so only the signature can catch it. Cases with 0 requests fail on the
    // offer alone, before the server is asked.
    const Case cases[] = {
        {"good", archive, n, good, "", 1},
        {"one byte more", archive + "!", n, good,
         fmt::format("downloaded {} bytes, want {}", n + 1, n), 1},
        {"much more", archive + std::string(100000, '!'), n, good,
         fmt::format("downloaded {} bytes, want {}", n + 1, n), 1},
        {"one byte less", archive.substr(1), n, good,
         fmt::format("downloaded {} bytes, want {}", n - 1, n), 1},
        {"bad base64", archive, n, good.substr(1), "the update is not signed with the app's key",
         0},
        {"another key", archive, n, testing::signArchive(stranger, archive),
         "the update is not signed with the app's key", 1},
        {"changed archive", "Pretend this is a gzip tar archive", n, good,
         "the update is not signed with the app's key", 1},
        {"size 0", archive, 0, good, "invalid size 0", 0},
        {"size over 1 GiB", archive, kMaxArchiveSize + 1, good,
         fmt::format("invalid size {}", kMaxArchiveSize + 1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = server.requests().size();
        serve("/a.tar.gz", {.body = c.body});
        Manifest offer{.version = "2.0.0",
                       .url = server.url("/a.tar.gz"),
                       .size = c.size,
                       .signature = c.signature};
        auto got = downloadUpdate(http, config, offer, file, {});
        EXPECT_EQ(server.requests().size() - before, c.requests);
        if (c.error.empty()) {
            ASSERT_TRUE(got) << got.error().message;
            // Read back in binary and compared whole, so a lost or doubled piece would show.
            std::ifstream in(file, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), archive);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().message, c.error);
            // The good case leaves its file behind, so the case after it also shows that an
            // existing file is replaced and then removed.
            EXPECT_FALSE(fs::exists(file));
        }
    }
    // A wrong key in the build reads the same as a wrong signature.
    UpdaterConfig badKey = config;
    badKey.publicKey = "not base64";
    serve("/a.tar.gz", {.body = archive});
    // Archive, size and signature all match here, leaving the key as the only cause of the
    // failure.
    auto got = downloadUpdate(
        http, badKey,
        {.version = "2", .url = server.url("/a.tar.gz"), .size = n, .signature = good}, file, {});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "the update is not signed with the app's key");
}

}  // namespace
}  // namespace tolva::app::update
