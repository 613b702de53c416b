#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cancel.h"
#include "base/error.h"

// An HTTP client for downloads that must not hang or wander: GET only, over
// http and https, redirects followed by this code so each target is checked,
// time limits on the first response and on stalls, and retries of failures
// a later attempt may cure. Blocking; call it off the UI thread.
namespace tolva::platform::net {

using Milliseconds = std::chrono::milliseconds;

struct HttpLimits {
    Milliseconds firstResponse{30'000};  // from the start of a request to its first byte
    Milliseconds stall{60'000};          // between any two pieces of a response
    int maxRedirects = 10;
    // The waits before the second, third, … attempt; their count is the
    // number of retries.
    std::vector<Milliseconds> retryWaits{Milliseconds{1'000}, Milliseconds{3'000}};
    // A server's Retry-After longer than the planned wait replaces it, up to this.
    Milliseconds maxRetryAfter{30'000};
};

using HttpHeader = std::pair<std::string, std::string>;

// Waits `wait` unless `cancel` ends first; returns false when it did.
using Sleeper = std::function<bool(Milliseconds wait, const CancelToken& cancel)>;

struct HttpGet {
    std::string url = {};
    std::vector<HttpHeader> headers = {};
    HttpLimits limits = {};
    // Asked before the first request and before following each redirect; an
    // error refuses the URL, unconnected, and is final (no retry).
    std::function<Result<void>(std::string_view url)> allowUrl = {};
    // Called before each attempt, so a sink can drop what a failed attempt
    // delivered. May be empty.
    std::function<Result<void>()> beginBody = {};
    // Receives the body of a 200 response as it arrives; an error stops the
    // transfer and is returned as is (no retry).
    std::function<Result<void>(std::string_view bytes)> onBody = {};
    CancelToken cancel = {};
    // Final statuses besides 200 that end the request as a success, their
    // body unread (a 404 that answers "there is none").
    std::vector<int> emptyStatuses = {};
};

// A sleeper on the steady clock that wakes early when cancelled.
Sleeper realSleeper();

class HttpClient {
public:
    explicit HttpClient(Sleeper sleeper = realSleeper());

    // Fetches `request.url` until a 200 response's body has gone to `onBody`.
    // Statuses 429, 500, 502, 503 and 504 and failed attempts (neither
    // cancelled, refused by `allowUrl`, over the redirect limit nor stopped by
    // `onBody`) are tried again after the planned wait or a longer Retry-After.
    // Errors read "GET <url>: <status line | reason>", e.g. "GET <url>: 404 Not
    // Found" or "GET <url>: no response within 30s".
    Result<void> get(const HttpGet& request) const;

private:
    Sleeper sleeper_;
};

// A duration as Go prints one: "200ms", "1.5s", "30s", "1m0s", "1h0m0s".
std::string goDuration(Milliseconds duration);

}  // namespace tolva::platform::net
