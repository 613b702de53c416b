/*
 * Performs GET requests with curl, adding time limits, cancellation, redirects and retries.
 * HttpClient::get repeats attempt, which follows redirects by running one Transfer per hop; a
 * Transfer drives curl's multi interface, and its callbacks fill the reply and pass body bytes to
 * the caller. A Failure carries the error together with the retry flag and the server's wait, from
 * which get decides whether and when to try again. The callbacks run inside curl_multi_perform on
 * the calling thread, so a Transfer's fields need no lock; only the cancel wake-up may come from
 * elsewhere.
 */
#include "platform/net/http.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace tolva::platform::net {
namespace {

using Steady = std::chrono::steady_clock;

// How a failed attempt ends the request: tried again or given up.
struct Failure {
    Error error;
    bool retry = false;
    // Zero when the server named no wait, which leaves the configured wait in force.
    Milliseconds retryAfter{0};
};

struct Reply {
    int status = 0;
    std::string statusLine;  // "404 Not Found"
    std::optional<Milliseconds> retryAfter;
};

// A failure with another status, such as 404 or 501, is final.
bool retriedStatus(int status) {
    return status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

bool redirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Line ends are cut only at the back, where curl leaves the CRLF of a header line. The result
// points into the caller's text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The reason phrase HTTP/2 leaves out.
std::string_view standardReason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 410:
            return "Gone";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "";
    }
}

void initCurlOnce() {
    // A static local is initialised once, and threads arriving meanwhile wait for it to finish.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// One request/response exchange, driven through the multi interface so the
// time limits and cancellation are checked between short polls.
class Transfer {
public:
    Transfer(const HttpGet& request, std::string url) : request_(request), url_(std::move(url)) {}

    // The reply of one hop; a failure when nothing usable came back.
    std::expected<Reply, Failure> run(std::string& location) {
        initCurlOnce();
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(),
                                                                 &curl_easy_cleanup);
        std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                                    &curl_multi_cleanup);
        if (!easy || !multi) return std::unexpected(Failure{Error{"GET: curl is not available"}});
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                            &curl_slist_free_all);
        for (const auto& [name, value] : request_.headers) {
            curl_slist* grown =
                curl_slist_append(headers.get(), fmt::format("{}: {}", name, value).c_str());
            if (grown == nullptr) return std::unexpected(Failure{Error{"GET: out of memory"}});
            // curl_slist_append returns the same head for a list that already has entries, so
            // reset without release would free the list it is about to hold. When the append
            // fails, the old list is untouched and headers still frees it.
            headers.release();
            headers.reset(grown);
        }
        char errorText[CURL_ERROR_SIZE] = {};
        CURL* e = easy.get();
        curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are left to attempt, which can put each new address through allowUrl before it
        // is fetched.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Without this curl may use signals for timeouts, which disturbs a program with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
        if (curl_multi_add_handle(multi.get(), e) != CURLM_OK)
            return std::unexpected(Failure{Error{"GET: curl is not available"}});
        // Declared after `multi`, so the wake-up is gone before the handle is.
        CancelRegistration wake =
            request_.cancel.onCancel([m = multi.get()] { curl_multi_wakeup(m); });

        started_ = lastData_ = Steady::now();
        std::optional<Failure> failure;
        int running = 1;
        // After a successful perform, the order of checks decides which outcome wins: a receiver's
        // error first, then cancellation, even if the transfer has just finished, and only then
        // completion and the time limits.
        while (running > 0) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                failure = Failure{Error{fmt::format("GET {}: curl failed", url_)}, true};
                break;
            }
            if (sinkError_) break;
            if (request_.cancel.ended()) {
                failure = Failure{
                    Error{fmt::format("GET {}: {}", url_, request_.cancel.error().message)}};
                break;
            }
            if (running == 0) break;
            const auto now = Steady::now();
            // Before the first header the wait counts from the start; afterwards it counts from
            // the last header or body bytes, so a slow but steady download does not time out.
            const auto limit = responded_ ? request_.limits.stall : request_.limits.firstResponse;
            const auto since =
                std::chrono::duration_cast<Milliseconds>(now - (responded_ ? lastData_ : started_));
            if (since >= limit) {
                failure = Failure{
                    Error{fmt::format(fmt::runtime(responded_ ? "GET {}: no data for {}"
                                                              : "GET {}: no response within {}"),
                                      url_, goDuration(limit))},
                    true};
                break;
            }
            // Sleeps at most 200 ms, and less when the limit is nearer: 50 ms before the limit it
            // waits 50. Cancellation or socket activity ends the poll early.
            const auto left =
                std::clamp<Milliseconds>(limit - since, Milliseconds{1}, Milliseconds{200});
            curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(left.count()), nullptr);
        }
        CURLcode code = CURLE_OK;
        int queued = 0;
        // Read before the handle is removed, since the message does not outlive that call.
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
            if (message->msg == CURLMSG_DONE) code = message->data.result;
        curl_multi_remove_handle(multi.get(), e);

        // Checked first because refusing a body also makes curl report a write error, which would
        // otherwise be returned as retryable.
        if (sinkError_) return std::unexpected(Failure{*sinkError_});
        if (failure) return std::unexpected(*failure);
        if (code != CURLE_OK) {
            std::string why(errorText[0] != '\0' ? trim(errorText) : curl_easy_strerror(code));
            return std::unexpected(Failure{Error{fmt::format("GET {}: {}", url_, why)}, true});
        }
        if (redirectStatus(reply_.status)) {
            char* target = nullptr;
            // curl gives the absolute address, resolving a relative Location. The string belongs
            // to the easy handle, so it is copied before that is cleaned up.
            curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &target);
            location = target != nullptr ? target : "";
        }
        return reply_;
    }

private:
    // Called once per header line, status line included; returning anything but size * count makes
    // curl abort. "HTTP/1.1 404 Not Found" gives status 404 with its own phrase, while "HTTP/2
    // 404" gets the phrase from standardReason; a code missing there leaves just the number.
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->heard();
        std::string_view line = trim(std::string_view(data, size * count));
        if (line.starts_with("HTTP/")) {
            // A new status line (after a 1xx interim reply) starts the reply over.
            t->reply_ = Reply{};
            auto space = line.find(' ');
            std::string_view rest = space == line.npos ? "" : trim(line.substr(space + 1));
            int status = 0;
            size_t digits = 0;
            while (digits < rest.size() && digits < 3 &&
                   std::isdigit(static_cast<unsigned char>(rest[digits])))
                status = status * 10 + (rest[digits++] - '0');
            t->reply_.status = status;
            std::string_view reason = trim(rest.substr(digits));
            if (reason.empty()) reason = standardReason(status);
            t->reply_.statusLine =
                reason.empty() ? fmt::format("{}", status) : fmt::format("{} {}", status, reason);
            return size * count;
        }
        auto colon = line.find(':');
        if (colon != line.npos && equalsIgnoringCase(trim(line.substr(0, colon)), "Retry-After")) {
            // At most nine digits keep std::stoll and the multiplication in range; "120" becomes
            // 120000 ms.
            std::string_view value = trim(line.substr(colon + 1));
            // Whole seconds only; a date or anything else is ignored.
            if (!value.empty() && value.size() <= 9 &&
                std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; }))
                t->reply_.retryAfter = Milliseconds{std::stoll(std::string(value)) * 1000};
        }
        return size * count;
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->heard();
        // Only a 200 body is wanted; error pages and redirect bodies are dropped.
        if (t->reply_.status != 200 || !t->request_.onBody) return size * count;
        if (auto ok = t->request_.onBody(std::string_view(data, size * count)); !ok) {
            // Kept here because curl carries only an error code back; run turns it into a Failure
            // without retry.
            t->sinkError_ = ok.error();
            return CURL_WRITEFUNC_ERROR;
        }
        return size * count;
    }

    void heard() {
        responded_ = true;
        lastData_ = Steady::now();
    }

    const HttpGet& request_;
    std::string url_;
    Reply reply_;
    bool responded_ = false;
    Steady::time_point started_, lastData_;
    std::optional<Error> sinkError_;
};

// One attempt: the request and the redirects it leads to.
std::expected<void, Failure> attempt(const HttpGet& request) {
    std::string url = request.url;
    // hop counts the redirects already followed: with maxRedirects 5, five are followed and a
    // sixth fails. Each hop is a new Transfer, so its time limits start afresh.
    for (int hop = 0;; ++hop) {
        if (request.allowUrl)
            if (auto ok = request.allowUrl(url); !ok) return std::unexpected(Failure{ok.error()});
        std::string location;
        auto reply = Transfer(request, url).run(location);
        if (!reply) return std::unexpected(reply.error());
        if (reply->status == 200 ||
            std::ranges::find(request.emptyStatuses, reply->status) != request.emptyStatuses.end())
            return {};
        // A redirect without an address falls through and fails with its status line.
        if (redirectStatus(reply->status) && !location.empty()) {
            if (hop == request.limits.maxRedirects)
                return std::unexpected(
                    Failure{Error{fmt::format("GET {}: stopped after {} redirects", request.url,
                                              request.limits.maxRedirects)}});
            url = std::move(location);
            continue;
        }
        Failure failure{Error{fmt::format("GET {}: {}", url, reply->statusLine)},
                        retriedStatus(reply->status)};
        if (reply->retryAfter)
            failure.retryAfter = std::min(*reply->retryAfter, request.limits.maxRetryAfter);
        return std::unexpected(std::move(failure));
    }
}

}  // namespace

Sleeper realSleeper() {
    return [](Milliseconds wait, const CancelToken& cancel) {
        std::mutex mu;
        std::condition_variable woken;
        bool ended = false;
        CancelRegistration registration = cancel.onCancel([&] {
            std::lock_guard lock(mu);
            ended = true;
            woken.notify_all();
        });
        // Destroyed before the registration, so mu is free again if a callback is still waiting
        // for it. The predicate covers a cancel that came before the wait, and spurious wake-ups.
        std::unique_lock lock(mu);
        woken.wait_for(lock, wait, [&] { return ended; });
        return !ended;
    };
}

HttpClient::HttpClient(Sleeper sleeper) : sleeper_(std::move(sleeper)) {}

Result<void> HttpClient::get(const HttpGet& request) const {
    const auto& waits = request.limits.retryWaits;
    // Makes at most one attempt more than there are waits: two waits allow three attempts.
    // beginBody runs before each, so the receiver can discard what a failed attempt delivered.
    for (size_t attemptIndex = 0;; ++attemptIndex) {
        if (request.beginBody)
            if (auto ok = request.beginBody(); !ok) return ok;
        auto done = attempt(request);
        if (done) return {};
        if (!done.error().retry || attemptIndex == waits.size() || request.cancel.ended())
            return std::unexpected(done.error().error);
        // The server's wait can lengthen the configured one, not shorten it: with 1 s configured,
        // Retry-After 30 and a cap of 10 s, the pause is 10 s.
        const Milliseconds wait = std::max(waits[attemptIndex], done.error().retryAfter);
        if (!sleeper_(wait, request.cancel))
            return fail(fmt::format("GET {}: {}", request.url, request.cancel.error().message));
    }
}

// Writes 90500 ms as "1m30.5s" and 3600000 ms as "1h0m0s": zero units stay once a larger one is
// shown.
std::string goDuration(Milliseconds duration) {
    const long long ms = duration.count();
    if (ms == 0) return "0s";
    if (ms < 1000) return fmt::format("{}ms", ms);
    const long long hours = ms / 3'600'000, minutes = ms / 60'000 % 60;
    const long long wholeSeconds = ms / 1000 % 60, fraction = ms % 1000;
    std::string seconds = fmt::format("{}", wholeSeconds);
    if (fraction != 0) {
        // Padding keeps the leading zeros: 1050 ms has fraction 50, written "050" and trimmed to
        // "05", giving "1.05s". The loop ends because the fraction is not zero.
        std::string digits = fmt::format("{:03}", fraction);
        while (digits.back() == '0')
            digits.pop_back();
        seconds += "." + digits;
    }
    if (hours > 0) return fmt::format("{}h{}m{}s", hours, minutes, seconds);
    if (minutes > 0) return fmt::format("{}m{}s", minutes, seconds);
    return seconds + "s";
}

}  // namespace tolva::platform::net
