/*
 * Tests the address, the fetch, the disk cache and the drawn element against a local HTTP server.
 * The fixture points the global hosting settings at that server and gives each test its own
 * temporary data folder. `replyFor` picks the answer from the local part of the address, so a test
 * chooses a case by its email: "none" gets a 404, "big" too long a body. Tests of `Avatars` use a
 * test queue in place of a window's: loads run on threads, and their results take effect when the
 * test runs the queue.
 */
#include "app/ui/git_views/avatar.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/services/git/git_testing.h"
#include "app/services/git/hosting.h"
#include "app/ui/git_views/avatar_load.h"
#include "platform/gfx/image.h"
#include "platform/net/http_testing.h"
#include "platform/ui/harness.h"

namespace tolva::app::git {
namespace {

namespace fs = std::filesystem;
using platform::net::testing::ScriptedReply;
using platform::net::testing::ServedRequest;
using platform::net::testing::TestHttpServer;

// A square of four bytes a pixel, all 0xC0; a side of 4 makes 4 × 4 × 4 = 64 bytes before
// encoding. Widening `side` first keeps the product out of `int`.
std::string pngOf(int side) {
    platform::gfx::Image image{side, side, std::vector<uint8_t>(size_t(side) * side * 4, 0xC0)};
    const auto bytes = platform::gfx::encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

// The endpoint: the local part of the address says what it answers.
class AvatarTest : public ::testing::Test {
protected:
    // The server is up once the constructor is done, so `SetUp` can put its port into the hosting
    // settings.
    AvatarTest()
        : server_([this](const ServedRequest& r) { return answer(r); }),
          http_([](platform::net::Milliseconds, const CancelToken&) { return true; }) {}

    // The hosting settings are global to the process, so the old ones are kept for `TearDown`.
    // Setting the scheme to "http" is also what makes `fetchAvatar` accept plain http addresses.
    void SetUp() override {
        saved_ = hosting();
        Hosting h;
        h.scheme = "http";
        h.avatarHost = "127.0.0.1:" + std::to_string(server_.port());
        h.noReplyDomain = "users.noreply.test";
        setHosting(h);
        std::string tmpl = (fs::temp_directory_path() / "tolva-avatar-XXXXXX").string();
        // `mkdtemp` replaces the X's in place, so `tmpl` must be a writable string and holds the
        // real folder name afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // Otherwise later tests in the process would ask a server that has gone.
        setHosting(saved_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Measures how many requests are answered at the same moment: `inFlight_` is the current
    // number and `most_` the highest seen. Requests may be answered on several threads, hence the
    // atomics.
    ScriptedReply answer(const ServedRequest& r) {
        const int now = ++inFlight_;
        // Raises `most_` to `now` unless it is already as high. A failed exchange reloads `seen`,
        // so the comparison is made afresh: with `most_` at 2 and `now` at 3 it stores 3, but if
        // another thread stores 4 first, the loop ends.
        for (int seen = most_; now > seen && !most_.compare_exchange_weak(seen, now);) {
        }
        ScriptedReply reply = replyFor(r.target);
        --inFlight_;
        return reply;
    }

    ScriptedReply replyFor(const std::string& target) {
        // Case matters here: "WAIT0" does not match "email=wait".
        const auto has = [&](std::string_view s) { return target.find(s) != target.npos; };
        // Far beyond the 300 ms that `fetch` allows, so this one ends in a time-out.
        if (has("email=slow")) return {.body = png_, .delay = std::chrono::milliseconds(1500)};
        // Sleeps inside the handler, so that `inFlight_` stays raised and overlapping loads show
        // up in `most_`; a reply's `delay` would pass after the count had dropped again.
        if (has("email=wait")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return {.body = png_};
        }
        if (has("email=none")) return {.status = 404, .reason = "Not Found", .body = "no"};
        if (has("email=broken")) return {.status = 500, .reason = "Internal Server Error"};
        if (has("email=moved"))
            return {.status = 302,
                    .reason = "Found",
                    .headers = {{"Location", server_.url("/u/e?email=png%40x.test&s=128")}}};
        // A scheme that `allowUrl` refuses, so the fetch fails rather than follows.
        if (has("email=elsewhere"))
            return {.status = 302, .reason = "Found", .headers = {{"Location", "ftp://x.test/a"}}};
        // 2 MiB, twice what `fetchAvatar` accepts.
        if (has("email=big")) return {.body = std::string(2 << 20, 'x')};
        if (has("email=garbage")) return {.body = "not a picture"};
        // A valid PNG whose 600 pixels a side exceed the 512 allowed, so the fetch succeeds and
        // `loadAvatar` refuses it.
        if (has("email=huge")) return {.body = pngOf(600)};
        return {.body = png_};
    }

    size_t requests() const { return server_.requests().size(); }
    Result<std::string> fetch(std::string_view email) {
        return fetchAvatar(http_, email, std::chrono::milliseconds(300));
    }
    // The counting is done by the server: tests compare `requests()` before and after a load.
    AvatarFetch counted() {
        return [this](std::string_view email) { return fetch(email); };
    }

    // Declared before `server_`, because its handler uses the picture and the counters: they exist
    // before the first request and are destroyed after the server.
    std::string png_ = pngOf(4);
    std::atomic<int> inFlight_{0}, most_{0};
    TestHttpServer server_;
    platform::net::HttpClient http_;
    Hosting saved_;
    fs::path dir_;
};

TEST_F(AvatarTest, EndpointAddresses) {
    // The plus must become %2B, since a bare "+" in a query stands for the space, as it does
    // between "b" and "c" here.
    EXPECT_EQ(avatarURL("a+b c@x.test"),
              "http://" + hosting().avatarHost + "/u/e?email=a%2Bb+c%40x.test&s=128");
    EXPECT_EQ(avatarURL("ci[bot]@users.noreply.test"), "");
    // The bot's name alone is not enough; the domain has to be the service's no-reply one.
    EXPECT_NE(avatarURL("ci[bot]@example.test"), "");
}

TEST_F(AvatarTest, AnswersOfTheEndpoint) {
    struct Case {
        std::string email;
        bool ok;
        std::string bytes;
    };
    // A 404 is a success without bytes, and a redirect within the server is followed. Another
    // status, a time-out, an oversized body and a refused redirect are errors.
    const std::vector<Case> cases = {
        {"png@x.test", true, png_},      {"none@x.test", true, ""},  {"moved@x.test", true, png_},
        {"broken@x.test", false, ""},    {"slow@x.test", false, ""}, {"big@x.test", false, ""},
        {"elsewhere@x.test", false, ""},
    };
    for (const Case& c : cases) {
        auto got = fetch(c.email);
        EXPECT_EQ(got.has_value(), c.ok) << c.email;
        if (got) {
            EXPECT_EQ(*got, c.bytes) << c.email;
        } else {
            // An error has to say which address it concerns; "x.test" is part of each address in
            // the table.
            EXPECT_NE(got.error().message.find("x.test"), std::string::npos) << got.error().message;
        }
    }
    // The bot's empty answer comes from `fetchAvatar` itself, before the client is used.
    const size_t before = requests();
    EXPECT_EQ(fetch("ci[bot]@users.noreply.test"), std::string());
    EXPECT_EQ(requests(), before);
    // No header of the program's own.
    for (const ServedRequest& r : server_.requests())
        EXPECT_EQ(r.header("User-Agent"), "") << r.target;
}

TEST_F(AvatarTest, TheDiskCacheRemembersPicturesAndTheirAbsence) {
    auto image = loadAvatar(dir_, "png@x.test", counted());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    const fs::path file = avatarFile(dir_, "png@x.test");
    // SHA-256 gives 32 bytes, written as two hex digits each.
    EXPECT_EQ(file.filename().string().size(), 64u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask leaves the permission bits without the file type. The modes are exact because they
    // are set by `chmod`, which the process's umask does not affect.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // Only the picture is left in the folder: no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);

    // Case variants share the file: no second request.
    const size_t before = requests();
    // The picture comes back although the server saw nothing new, so it was read from the file
    // stored under the lower-case address.
    EXPECT_TRUE(loadAvatar(dir_, "PNG@X.test", counted()));
    EXPECT_EQ(requests(), before);

    // A 404 is an empty file, and the next run asks no more.
    EXPECT_FALSE(loadAvatar(dir_, "none@x.test", counted()));
    // The size matters as much as the existence: zero bytes is the mark for "no picture".
    EXPECT_EQ(fs::file_size(avatarFile(dir_, "none@x.test")), 0u);
    const size_t after404 = requests();
    EXPECT_FALSE(loadAvatar(dir_, "none@x.test", counted()));
    EXPECT_EQ(requests(), after404);

    // Failures cache nothing, so a later run tries again.
    for (const char* email : {"broken@x.test", "big@x.test"}) {
        // One fails by its status, the other part way through its body; neither may leave a file,
        // or the failure would be remembered as an answer.
        EXPECT_FALSE(loadAvatar(dir_, email, counted())) << email;
        EXPECT_FALSE(fs::exists(avatarFile(dir_, email))) << email;
    }
    // A bot has no picture, remembered without a request.
    const size_t beforeBot = requests();
    // The request count is unchanged because the address is empty, yet the empty answer is stored
    // like a 404's.
    EXPECT_FALSE(loadAvatar(dir_, "ci[bot]@users.noreply.test", counted()));
    EXPECT_EQ(requests(), beforeBot);
    EXPECT_TRUE(fs::exists(avatarFile(dir_, "ci[bot]@users.noreply.test")));

    // What does not decode, or is larger than an avatar, is no picture.
    EXPECT_FALSE(loadAvatar(dir_, "garbage@x.test", counted()));
    EXPECT_FALSE(loadAvatar(dir_, "huge@x.test", counted()));
}

// Ten addresses asked for at once compete for four slots, and each answer takes at least 150 ms,
// which gives the loads time to overlap.
TEST_F(AvatarTest, LoadsRunFourAtATimeAndRepaint) {
    testing::TestQueue queue;
    window::ImageStore images;
    int redraws = 0;
    const auto avatars = Avatars::make({.dataDir = dir_,
                                        .poster = [&] { return queue.poster(); },
                                        .redraw = [&] { ++redraws; },
                                        .images = &images});
    std::vector<std::string> emails;
    for (int i = 0; i < 10; ++i)
        emails.push_back("wait" + std::to_string(i) + "@x.test");
    // Every first ask gives 0, since the load has only been started.
    for (const auto& e : emails)
        EXPECT_EQ(avatars->image(e), 0u);
    // Numbers appear only after the queue has run the ten results, because `images_` is filled by
    // the posted functions.
    queue.finish(10);
    for (const auto& e : emails)
        EXPECT_NE(avatars->image(e), 0u) << e;
    EXPECT_EQ(images.size(), 10u);
    EXPECT_EQ(redraws, 10);
    // An upper bound only: a slow machine may overlap fewer loads, but five at once would mean the
    // slots do not hold.
    EXPECT_LE(most_.load(), 4);
    EXPECT_EQ(requests(), 10u);

    // Another case is another entry, loaded from the same file.
    EXPECT_EQ(avatars->image("WAIT0@x.test"), 0u);
    queue.finish(1);
    EXPECT_NE(avatars->image("WAIT0@x.test"), 0u);
    EXPECT_EQ(requests(), 10u);
}

// A load that ends after the pictures have gone writes to nothing.
TEST_F(AvatarTest, ALoadEndingAfterThePicturesHaveGoneIsDropped) {
    testing::TestQueue queue;
    window::ImageStore images;
    int redraws = 0;
    auto avatars = Avatars::make({.dataDir = dir_,
                                  .poster = [&] { return queue.poster(); },
                                  .redraw = [&] { ++redraws; },
                                  .images = &images});
    EXPECT_EQ(avatars->image("wait0@x.test"), 0u);
    // Drops the only owner while the load may still be running. The thread has its own hold on the
    // client and the slots, so it finishes and posts; the posted function then finds the weak
    // reference empty and adds nothing.
    avatars.reset();
    queue.finish(1);
    EXPECT_EQ(images.size(), 0u);
    EXPECT_EQ(redraws, 0);
}

TEST_F(AvatarTest, ThePersonIconUnlessARemoteIsOnTheService) {
    testing::TestQueue queue;
    window::ImageStore images;
    window::IconCache icons(images);
    const auto avatars = Avatars::make({.dataDir = dir_,
                                        .poster = [&] { return queue.poster(); },
                                        .redraw = [] {},
                                        .images = &images,
                                        .icons = &icons});
    const theme::Chrome chrome = theme::chrome(theme::schemes().front());
    // Lists the numbers of the images drawn, in order. The person icon counts too, as the icon
    // cache draws it through an image, so a test can tell icon and picture apart by number.
    auto imagesDrawn = [](ui::Harness& h) {
        std::vector<uint64_t> ids;
        for (const auto& op : h.displayList().ops())
            if (auto* image = std::get_if<ui::DrawImage>(&op)) ids.push_back(image->image);
        return ids;
    };
    // `fetch` and `email` are captured by reference: changing them takes effect at the next
    // rebuild.
    bool fetch = false;
    std::string email = "png@x.test";
    ui::Harness h([&](ui::Context& c) {
        return ui::row().child(avatar(c, avatars.get(), chrome, email, 40, fetch));
    });
    h.frame();
    // With `fetch` false the element is drawn without asking for a picture.
    EXPECT_EQ(requests(), 0u);
    ASSERT_EQ(imagesDrawn(h).size(), 1u);  // the person icon
    const uint64_t person = imagesDrawn(h).front();

    fetch = true;
    h.window().rebuild();
    h.frame();
    // The frame before started the load, the queue now stores its result, and the rebuild after it
    // picks up the number.
    queue.finish(1);
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(requests(), 1u);
    ASSERT_EQ(imagesDrawn(h).size(), 1u);
    EXPECT_NE(imagesDrawn(h).front(), person);
    // Asking again here is harmless: the address is already known, so `image` just returns its
    // number.
    EXPECT_EQ(imagesDrawn(h).front(), avatars->image(email));

    // An undecodable picture keeps the icon.
    email = "garbage@x.test";
    h.window().rebuild();
    h.frame();
    // An undecodable answer posts nothing, so there is no result to wait for; the pause gives the
    // load time to end, and draining would bring out anything it had posted by mistake.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    queue.queue->drain();
    h.window().rebuild();
    h.frame();
    ASSERT_EQ(imagesDrawn(h).size(), 1u);
    // The address stays at 0 in `images_`, so the box falls back to the same icon as at the start.
    EXPECT_EQ(imagesDrawn(h).front(), person);
}

}  // namespace
}  // namespace tolva::app::git
