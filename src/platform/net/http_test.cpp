/*
 * Runs the client against a scripted server on the loopback address and checks what arrived, what
 * was asked for and how long it would have waited. A test writes the server's replies as a
 * handler, and `fetch` sends the request with sinks that collect the body. `RecordedWaits` takes
 * the place of real sleeping, so retry tests finish at once and can compare the planned waits
 * exactly. Handlers run on the server's threads, so what they share with a test is constant or
 * atomic, while requests are read back through the server's own locked copy. The last two tests
 * need no server and check duration text and loopback host names.
 */
#include "platform/net/http.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/net/http_testing.h"
#include "platform/net/url.h"

namespace tolva::platform::net {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedReply;
using testing::ServedRequest;
using testing::TestHttpServer;

// Records the waits between attempts instead of sleeping.
struct RecordedWaits {
    std::vector<Milliseconds> waits;
    // The returned function writes through `this`, so the object has to stay in place for as long
    // as the sleeper may be called.
    Sleeper sleeper() {
        return [this](Milliseconds wait, const CancelToken&) {
            waits.push_back(wait);
            // True means the wait ran its full length, so the client goes straight on to its next
            // attempt.
            return true;
        };
    }
};

// The outcome of a request together with the body bytes its last attempt delivered, so a failed
// fetch can still be checked for partial data.
struct Fetched {
    Result<void> result;
    std::string body;
};

// Takes the request by value because it installs its own `beginBody` and `onBody`, replacing those
// a caller may have set. Both write to the local `out` by reference, which works because `get`
// blocks until the transfer is over.
Fetched fetch(const HttpClient& client, HttpGet request) {
    Fetched out;
    request.beginBody = [&] {
        // Runs before each attempt, so bytes from a failed attempt never mix with those of the
        // next.
        out.body.clear();
        return Result<void>{};
    };
    request.onBody = [&](std::string_view bytes) {
        out.body += bytes;
        return Result<void>{};
    };
    out.result = client.get(request);
    return out;
}

TEST(HttpTest, SendsTheGivenHeadersAndDeliversTheBody) {
    TestHttpServer server([](const ServedRequest&) { return ScriptedReply{.body = "manifest"}; });
    RecordedWaits waits;
    HttpClient client(waits.sleeper());
    auto got = fetch(
        client, {.url = server.url("/feed.json"), .headers = {{"User-Agent", "zepho-updater"}}});
    ASSERT_TRUE(got.result) << got.result.error().message;
    EXPECT_EQ(got.body, "manifest");
    // Stops the test here if the count is wrong, since the lines below index the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/feed.json");
    // The lookup ignores case, so the check holds however the client spells the header name on the
    // wire.
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "zepho-updater");
    EXPECT_TRUE(waits.waits.empty());
}

// A status named as empty ends the request as a success, its body unread;
// another stays an error.
TEST(HttpTest, EmptyStatusesSucceedWithoutABody) {
    TestHttpServer server([](const ServedRequest& r) {
        if (r.target == "/gone")
            return ScriptedReply{.status = 404, .reason = "Not Found", .body = "page"};
        return ScriptedReply{.status = 410, .reason = "Gone", .body = "page"};
    });
    RecordedWaits waits;
    HttpClient client(waits.sleeper());
    auto gone = fetch(client, {.url = server.url("/gone"), .emptyStatuses = {404}});
    ASSERT_TRUE(gone.result) << gone.result.error().message;
    // The server did send "page", so an empty body here shows that `onBody` was not given the
    // bytes of an accepted empty status.
    EXPECT_EQ(gone.body, "");
    auto other = fetch(client, {.url = server.url("/other"), .emptyStatuses = {404}});
    ASSERT_FALSE(other.result);
    EXPECT_EQ(other.result.error().message, "GET " + server.url("/other") + ": 410 Gone");
}

// Every hop asks `allowUrl`; a refusal ends the request before it connects
// and is not retried; more than the allowed redirects fail.
TEST(HttpTest, RedirectsAreFollowedByTheClientAndChecked) {
    TestHttpServer server([](const ServedRequest& r) {
        // "/50" leads off the machine; any other "/n" to "/n-1", for ever.
        const int hop = std::stoi(r.target.substr(1));
        return ScriptedReply{.status = 302,
                             .reason = "Found",
                             .headers = {{"Location", hop == 50 ? std::string("http://example.com/")
                                                                : "/" + std::to_string(hop - 1)}}};
    });
    struct Case {
        std::string start;
        int maxRedirects;
        bool succeeds;
        const char* error;
        size_t requests;
    };
    const Case cases[] = {
        {"/50", 10, false, "refused http://example.com/", 1},
        {"/3", 10, false, "stopped after 10 redirects", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // One server serves both cases and its list keeps growing, so each case counts from where
        // the previous one ended.
        const size_t before = server.requests().size();
        RecordedWaits waits;
        HttpClient client(waits.sleeper());
        std::vector<std::string> asked;
        auto got = fetch(client, {.url = server.url(c.start),
                                  .limits = {.maxRedirects = c.maxRedirects},
                                  .allowUrl = [&](std::string_view url) -> Result<void> {
                                      asked.emplace_back(url);
                                      // Refuses only the outside host, so the loopback hops before
                                      // it pass and the refusal falls on the redirect target, not
                                      // on the start URL.
                                      if (url.find("example.com") != url.npos)
                                          return fail("refused " + std::string(url));
                                      return {};
                                  }});
        ASSERT_FALSE(got.result);
        EXPECT_NE(got.result.error().message.find(c.error), std::string::npos)
            << got.result.error().message;
        // With a limit of 10, "/3" is requested, then "/2" down to "/-7": 11 requests, the first
        // plus ten redirects. "/50" makes a single request, because its target is refused before
        // connecting.
        EXPECT_EQ(server.requests().size() - before, c.requests);
        // From "/50" the start and the refused target are both asked about, so two questions go
        // with one request. From "/3" the limit stops the chain before the next target is asked
        // about, so both counts are 11.
        EXPECT_EQ(asked.size(), c.requests + (c.start == "/50" ? 1 : 0));
        EXPECT_TRUE(waits.waits.empty());
    }
}

// The other side of the limit: "/10" counts down to "/0" through exactly ten redirects, the
// default maximum, and must still succeed. It uses 307 where the test above uses 302, so both
// statuses are covered.
TEST(HttpTest, TenRedirectsAreFollowed) {
    TestHttpServer server([](const ServedRequest& r) {
        const int left = std::stoi(r.target.substr(1));
        if (left == 0) return ScriptedReply{.body = "end"};
        return ScriptedReply{.status = 307,
                             .reason = "Temporary Redirect",
                             .headers = {{"Location", "/" + std::to_string(left - 1)}}};
    });
    HttpClient client(RecordedWaits{}.sleeper());
    std::vector<std::string> asked;
    auto got = fetch(client, {.url = server.url("/10"), .allowUrl = [&](std::string_view url) {
                                  asked.emplace_back(url);
                                  return Result<void>{};
                              }});
    ASSERT_TRUE(got.result) << got.result.error().message;
    EXPECT_EQ(got.body, "end");
    // Eleven questions: one for the start URL and one for each of the ten redirects, the last
    // being "/0" in absolute form although the Location header held only a path.
    EXPECT_EQ(asked.size(), 11u);
    EXPECT_EQ(asked.back(), server.url("/0"));
}

// The replies of consecutive attempts, and the waits and outcome they lead to.
TEST(HttpTest, RetriesFollowTheStatusAndRetryAfter) {
    struct Case {
        const char* what;
        std::vector<ScriptedReply> replies;
        std::vector<Milliseconds> waits;
        const char* error;  // null: success
    };
    // Every case below runs on the default limits: planned waits of 1s and 3s, hence at most three
    // attempts, and a Retry-After cap of 30s.
    const ScriptedReply unavailable{.status = 503, .reason = "Service Unavailable"};
    auto retryAfter = [&](const char* seconds) {
        ScriptedReply r = unavailable;
        r.headers = {{"Retry-After", seconds}};
        return r;
    };
    const ScriptedReply ok{.body = "fine"};
    // A Retry-After of 2 replaces the planned 1s because it is longer, and the second wait stays
    // at 3s. A value of 120 is cut to 30s both times. A date leaves the planned 1s as it is. When
    // all attempts fail, the error comes from the last one, so 500, 502, 504 reports 504.
    const Case cases[] = {
        {"503 three times",
         {unavailable, unavailable, unavailable},
         {1s, 3s},
         "503 Service Unavailable"},
        {"Retry-After 2", {retryAfter("2"), unavailable, unavailable}, {2s, 3s}, "503"},
        {"Retry-After 120",
         {retryAfter("120"), retryAfter("120"), retryAfter("120")},
         {30s, 30s},
         "503"},
        {"Retry-After as a date", {retryAfter("Wed, 21 Oct 2026 07:28:00 GMT"), ok}, {1s}, nullptr},
        {"404 at once", {{.status = 404, .reason = "Not Found"}}, {}, "404 Not Found"},
        {"429 then 200", {{.status = 429, .reason = "Too Many Requests"}, ok}, {1s}, nullptr},
        {"500 502 504",
         {{.status = 500, .reason = "Internal Server Error"},
          {.status = 502, .reason = "Bad Gateway"},
          {.status = 504, .reason = "Gateway Timeout"}},
         {1s, 3s},
         "504 Gateway Timeout"},
        {"403", {{.status = 403, .reason = "Forbidden"}}, {}, "403 Forbidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts the requests and picks the reply for each. It is atomic because the handler runs
        // on a connection thread while the test reads it.
        std::atomic<size_t> served = 0;
        TestHttpServer server([&](const ServedRequest&) {
            const size_t i = served++;
            // A request beyond the script gets 418, which is not a status to retry, so a surplus
            // attempt ends quickly and shows up in the count below.
            return i < c.replies.size() ? c.replies[i] : ScriptedReply{.status = 418};
        });
        RecordedWaits waits;
        HttpClient client(waits.sleeper());
        auto got = fetch(client, {.url = server.url("/f")});
        EXPECT_EQ(waits.waits, c.waits);
        if (c.error == nullptr) {
            ASSERT_TRUE(got.result) << got.result.error().message;
            EXPECT_EQ(got.body, "fine");
        } else {
            ASSERT_FALSE(got.result);
            // Position 0 means the message starts with the method and URL, and the next check
            // looks for the reason anywhere after that.
            EXPECT_EQ(got.result.error().message.find("GET " + server.url("/f") + ": "), 0u);
            EXPECT_NE(got.result.error().message.find(c.error), std::string::npos)
                << got.result.error().message;
        }
        // Equality catches both a missing retry and one too many.
        EXPECT_EQ(served.load(), c.replies.size());
    }
}

// Covers the two time limits separately: one server sends nothing for 5s against a limit of 150ms,
// the other sends 10 of 100 bytes and then pauses for 30s. The client has to give up first in
// both.
TEST(HttpTest, SilentAndStalledServersTimeOutAndAreRetried) {
    const std::string body(100, 'x');
    struct Case {
        const char* what;
        ScriptedReply reply;
        HttpLimits limits;
        const char* error;
    };
    const Case cases[] = {
        {"no response",
         {.body = body, .delay = 5s},
         {.firstResponse = 150ms},
         "no response within 150ms"},
        // A generous first limit, so a slow start on a busy machine is not taken for the stall.
        {"stalled body",
         {.body = body, .stallAfter = 10, .stall = 30s},
         {.firstResponse = 20s, .stall = 150ms},
         "no data for 150ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHttpServer server([&](const ServedRequest&) { return c.reply; });
        RecordedWaits waits;
        HttpClient client(waits.sleeper());
        auto got = fetch(client, {.url = server.url("/slow"), .limits = c.limits});
        ASSERT_FALSE(got.result);
        EXPECT_EQ(got.result.error().message, "GET " + server.url("/slow") + ": " + c.error);
        // The cases set only time limits, so the default retry waits apply: a timeout counts as a
        // failure worth retrying, giving two waits and three requests.
        EXPECT_EQ(waits.waits, (std::vector<Milliseconds>{1s, 3s}));
        EXPECT_EQ(server.requests().size(), 3u);
        // What a stalled attempt delivered was dropped before the next one.
        EXPECT_EQ(got.body, c.reply.stallAfter == 10 ? body.substr(0, 10) : "");
    }
}

TEST(HttpTest, ConnectionFailuresAreRetried) {
    int port = 0;
    {
        // Started only to learn a free port. Leaving the block closes its listener, so the request
        // below finds nobody to connect to.
        TestHttpServer gone([](const ServedRequest&) { return ScriptedReply{}; });
        port = gone.port();
    }
    RecordedWaits waits;
    HttpClient client(waits.sleeper());
    auto got = fetch(client, {.url = "http://127.0.0.1:" + std::to_string(port) + "/"});
    ASSERT_FALSE(got.result);
    EXPECT_EQ(waits.waits, (std::vector<Milliseconds>{1s, 3s}));
}

// The sink fails once it has seen more than 10 of 100000 bytes. Its message must come back
// unchanged, without the "GET <url>: " prefix other errors carry, and without a second request.
TEST(HttpTest, ABodySinkErrorStopsWithoutRetry) {
    TestHttpServer server(
        [](const ServedRequest&) { return ScriptedReply{.body = std::string(100000, 'z')}; });
    RecordedWaits waits;
    HttpClient client(waits.sleeper());
    size_t seen = 0;
    auto got = client.get({.url = server.url("/big"), .onBody = [&](std::string_view bytes) {
                               seen += bytes.size();
                               return seen > 10 ? fail("too long") : Result<void>{};
                           }});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "too long");
    EXPECT_TRUE(waits.waits.empty());
    EXPECT_EQ(server.requests().size(), 1u);
}

// Cancels at two different points, while a response is awaited and while a retry is pending. Both
// parts share one server, so their requests add up in its list.
TEST(HttpTest, CancellationEndsTransfersAndWaits) {
    TestHttpServer server([](const ServedRequest& r) {
        if (r.target == "/hang") return ScriptedReply{.delay = 10s};
        return ScriptedReply{.status = 503, .reason = "Service Unavailable"};
    });
    {
        // Cancelled while the server is silent: ends long before any limit.
        CancelSource source;
        // Cancels from a second thread because `get` blocks this one. The 100ms give the request
        // time to reach the server, whose reply is 10s away.
        std::thread canceller([&] {
            std::this_thread::sleep_for(100ms);
            source.cancel();
        });
        RecordedWaits waits;
        auto got =
            HttpClient(waits.sleeper()).get({.url = server.url("/hang"), .cancel = source.token()});
        // Joined before any assertion, because a failing ASSERT returns from the test and
        // destroying a thread that is still joinable ends the program.
        canceller.join();
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().message, "GET " + server.url("/hang") + ": cancelled");
        EXPECT_TRUE(waits.waits.empty());
    }
    {
        // Cancelled once the first attempt was answered, so during the wait
        // before the retry (or at worst just before it): the real sleeper wakes.
        CancelSource source;
        std::thread canceller([&] {
            // The "/hang" request is already the first in the list, so a size of two means "/busy"
            // has arrived. The server records a request before it answers, hence the further 50ms
            // for the reply to get through.
            while (server.requests().size() < 2)
                std::this_thread::sleep_for(5ms);
            std::this_thread::sleep_for(50ms);
            source.cancel();
        });
        // Uses the real sleeper with a single planned wait of 600s, so the test ends soon only if
        // cancelling wakes that wait.
        auto got = HttpClient().get({.url = server.url("/busy"),
                                     .limits = {.retryWaits = {600s}},
                                     .cancel = source.token()});
        canceller.join();
        ASSERT_FALSE(got);
        EXPECT_NE(got.error().message.find("cancelled"), std::string::npos);
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

// Larger units bring the smaller ones along even when zero, as in "1m0s", and fractions drop
// trailing zeros. 3725250ms is 1h, 2m and 5250ms, hence "1h2m5.25s".
TEST(HttpTest, GoDurations) {
    const std::pair<Milliseconds, const char*> cases[] = {
        {0ms, "0s"},   {150ms, "150ms"}, {1s, "1s"},        {1500ms, "1.5s"},         {30s, "30s"},
        {60s, "1m0s"}, {90s, "1m30s"},   {3600s, "1h0m0s"}, {3725250ms, "1h2m5.25s"},
    };
    for (const auto& [d, text] : cases)
        EXPECT_EQ(goDuration(d), text);
}

TEST(UrlTest, LoopbackHosts) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/x", true},    {"http://127.1.2.3/", true},
        {"http://localhost/", true},          {"http://LocalHost:1/", true},
        {"http://[::1]:80/", true},           {"http://128.0.0.1/", false},
        {"http://127.0.0.256/", false},       {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example/", false}, {"http://[::2]/", false},
        {"http://127.0.0/", false},           {"http://example.com/", false},
    };
    for (const auto& [raw, loopback] : cases) {
        auto url = parseUrl(raw);
        ASSERT_TRUE(url) << raw;
        EXPECT_EQ(isLoopbackHost(hostnameOf(*url)), loopback) << raw;
    }
}

}  // namespace
}  // namespace tolva::platform::net
