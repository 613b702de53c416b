/*
 * Plays scripted replies over real sockets. One thread accepts connections and gives each its own
 * thread, which reads the request head, records it, asks the handler for a reply and sends that
 * with its pauses. `mu_` guards the recorded requests, the stopping flag and the list of threads.
 * The handler runs outside that lock and may run on several threads at once, so it must guard
 * whatever it changes. Destruction sets the flag, wakes the pauses and joins every thread.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 and a free port, for tests that must never
// reach the network. Each connection gets one scripted reply and is closed.
namespace tolva::platform::net::testing {

struct ServedRequest {
    std::string method, target;
    std::vector<std::pair<std::string, std::string>> headers;

    // Returns the first header whose name matches without regard to case, or an empty string, so
    // an absent header and an empty one look the same.
    std::string header(std::string_view name) const {
        for (const auto& [key, value] : headers)
            if (key.size() == name.size() &&
                std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                    // `std::tolower` is undefined for negative values, which a plain char above
                    // 127 can have.
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                }))
                return value;
        return {};
    }
};

// The defaults make a plain 200 with an empty body, so a test names only what differs. Designated
// initializers must follow the order of the fields here.
struct ScriptedReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::string body = {};
    // Waits before the status line (a server that does not answer).
    std::chrono::milliseconds delay{0};
    // Sends this many body bytes, then waits `stall` before the rest.
    size_t stallAfter = std::string::npos;
    std::chrono::milliseconds stall{0};
    // The Content-Length announced; the body's size when negative.
    long long contentLength = -1;
};

class TestHttpServer {
public:
    using Handler = std::function<ScriptedReply(const ServedRequest&)>;

    // Binds to port 0, so the system picks a free port, which `getsockname` then reads back.
    // Clients can connect once this returns, since the listening socket queues them before the
    // acceptor runs. If a step fails, the port stays 0 and no thread starts.
    explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~TestHttpServer() {
        {
            // Set under the lock so that a `pause` between testing the flag and going to sleep
            // cannot miss the wake-up.
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        // Without this, joining would sit out every scripted delay, such as a 30s stall.
        woken_.notify_all();
        ::shutdown(listener_, SHUT_RDWR);
        // The shutdown above makes the blocked accept fail, which ends the loop. There is no
        // thread to join if the constructor returned early.
        if (acceptor_.joinable()) acceptor_.join();
        ::close(listener_);
        // Comes after the acceptor is joined, because that thread is the one that adds to this
        // list.
        for (auto& t : connections_)
            t.join();
    }

    // The threads hold `this`, so the server must not be copied or moved.
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    // The requests served so far, in order of arrival.
    std::vector<ServedRequest> requests() const {
        std::lock_guard lock(mu_);
        return requests_;
    }

private:
    void acceptLoop() {
        for (;;) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // Any failure ends the loop, including the one the destructor causes.
            if (fd < 0) return;
            std::lock_guard lock(mu_);
            if (stopping_) {
                ::close(fd);
                return;
            }
            // The new thread owns `fd`, and `serve` closes it.
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Waits up to `d`; false when the server is stopping.
    bool pause(std::chrono::milliseconds d) {
        std::unique_lock lock(mu_);
        // `wait_for` returns the flag's value, so the result is negated. A zero wait returns at
        // once, true unless stopping.
        return !woken_.wait_for(lock, d, [this] { return stopping_; });
    }

    static bool sendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a client that hung up, as after a timeout, into an error return
            // instead of a SIGPIPE that would end the test program.
            ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    void serve(int fd) {
        std::string head;
        char buffer[4096];
        // Reads up to the blank line that ends the head, or about 64 KiB. A client that closes
        // early still has its partial head parsed and recorded.
        while (head.find("\r\n\r\n") == head.npos && head.size() < 65536) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        ServedRequest request = parse(head);
        {
            // Recorded before the reply, so tests can see a request that is still being delayed.
            std::lock_guard lock(mu_);
            requests_.push_back(request);
        }
        ScriptedReply reply = handler_(request);
        if (pause(reply.delay)) {
            std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason +
                              "\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(reply.contentLength >= 0
                                                 ? reply.contentLength
                                                 : static_cast<long long>(reply.body.size())) +
                              "\r\n";
            for (const auto& [name, value] : reply.headers)
                out += name + ": " + value + "\r\n";
            out += "\r\n";
            // Without a stall the minimum is the whole body, and the second send is skipped. With
            // `stallAfter` 10 and 100 bytes, 10 go out with the head and 90 after the pause.
            const size_t first = std::min(reply.stallAfter, reply.body.size());
            if (sendAll(fd, out + reply.body.substr(0, first)) && first < reply.body.size() &&
                pause(reply.stall))
                sendAll(fd, std::string_view(reply.body).substr(first));
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    // From "GET /feed.json HTTP/1.1" takes the method up to the first space and the target up to
    // the next. Headers follow until an empty line or one without a colon.
    static ServedRequest parse(std::string_view head) {
        ServedRequest request;
        size_t end = head.find("\r\n");
        std::string_view line = head.substr(0, end);
        size_t space = line.find(' ');
        request.method = std::string(line.substr(0, space));
        if (space != line.npos) {
            std::string_view rest = line.substr(space + 1);
            request.target = std::string(rest.substr(0, rest.find(' ')));
        }
        while (end != head.npos) {
            size_t start = end + 2;
            end = head.find("\r\n", start);
            // On a last line without CRLF, `end` is npos and the length is huge, but `substr` cuts
            // it to what is there.
            std::string_view header = head.substr(start, end - start);
            size_t colon = header.find(':');
            if (header.empty() || colon == header.npos) break;
            std::string_view value = header.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            request.headers.emplace_back(std::string(header.substr(0, colon)), std::string(value));
        }
        return request;
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    // Mutable so that the const `requests()` can lock it.
    mutable std::mutex mu_;
    std::condition_variable woken_;
    bool stopping_ = false;
    std::vector<std::thread> connections_;
    std::vector<ServedRequest> requests_;
};

}  // namespace tolva::platform::net::testing
