// A small program that keeps a session the way the application does: it
// restores the data folder given as its argument, then runs the 3-second
// tick on the real clock while text arriving on standard input (a 4-byte
// length, then the bytes) replaces the first document's text. After each
// text it writes one byte to standard output. The test kills it at will.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "app/services/session/session.h"
#include "app/services/slots/services.h"

using namespace tolva::app;

namespace {

bool readExact(char* out, size_t n) {
    while (n > 0) {
        ssize_t got = ::read(0, out, n);
        if (got <= 0) return false;
        out += got;
        n -= size_t(got);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    auto t = newTolva(argv[1], Settings{});
    auto keeper = session::SessionKeeper::make(t);
    keeper->restoreSession();
    if (t->wins.empty()) t->newWindow();
    auto& w = *t->wins.front();
    auto d = w.current();
    if (!d) d = w.addDoc(newDocWithStamp("", "", Stamp{}));
    using Clock = std::chrono::steady_clock;
    // Shorter than the program's own tick, so the test's rounds stay short;
    // the kill still falls across writes of a megabyte.
    constexpr auto kTick = std::chrono::milliseconds(600);
    auto next = Clock::now() + kTick;
    for (;;) {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        pollfd in{0, POLLIN, 0};
        int ready = ::poll(&in, 1, int(std::max<int64_t>(0, wait.count())));
        if (ready > 0) {
            uint32_t len = 0;
            if (!readExact(reinterpret_cast<char*>(&len), sizeof len)) return 0;
            std::string text(len, '\0');
            if (!readExact(text.data(), len)) return 0;
            d->state.Document->Set(std::move(text));
            char ack = 1;
            if (::write(1, &ack, 1) != 1) return 1;
        }
        if (Clock::now() >= next) {
            keeper->autosave();
            next += kTick;
        }
    }
}
