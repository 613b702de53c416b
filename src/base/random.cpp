#include "base/random.h"

#include <sys/random.h>

#include <bit>
#include <cerrno>
#include <chrono>

namespace tolva {
namespace {

// Spreads one seed over the four words of state, as xoshiro's authors advise.
uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

// GCC's 128-bit integer: one multiply gives the high word Lemire's method needs.
__extension__ using Wide = unsigned __int128;

}  // namespace

Random::Random(uint64_t seed) {
    for (auto& word : s_)
        word = splitMix(seed);
}

Random Random::system() {
    uint64_t seed = 0;
    ssize_t got = 0;
    do {
        got = getrandom(&seed, sizeof seed, 0);
    } while (got < 0 && errno == EINTR);
    // Without the kernel's source (a seccomp filter, an ancient kernel) the
    // clock still gives a different sequence per run.
    if (got != static_cast<ssize_t>(sizeof seed))
        seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return Random(seed);
}

uint64_t Random::next() {
    const uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = std::rotl(s_[3], 45);
    return result;
}

uint64_t Random::below(uint64_t n) {
    if (n == 0) return 0;
    // Lemire's method: multiply into 128 bits and reject the short tail.
    Wide m = static_cast<Wide>(next()) * n;
    auto low = static_cast<uint64_t>(m);
    if (low < n) {
        const uint64_t threshold = -n % n;
        while (low < threshold) {
            m = static_cast<Wide>(next()) * n;
            low = static_cast<uint64_t>(m);
        }
    }
    return static_cast<uint64_t>(m >> 64);
}

int64_t Random::between(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    const uint64_t offset = span == UINT64_MAX ? next() : below(span + 1);
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + offset);
}

double Random::unit() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

}  // namespace tolva
