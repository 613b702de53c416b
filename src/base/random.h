#pragma once

#include <array>
#include <cstdint>

namespace tolva {

// Pseudo-random numbers (xoshiro256**), not for secrets. Code that draws
// numbers takes a `Random&`, so tests pass a seeded one and get the same
// draws every run.
class Random {
public:
    // The same seed gives the same sequence.
    explicit Random(uint64_t seed);
    // Seeded from the kernel's random source.
    static Random system();

    // The next 64 random bits.
    uint64_t next();
    // A number in [0, n), every value equally likely; 0 when n is 0.
    uint64_t below(uint64_t n);
    // A number in [lo, hi]; lo when hi < lo.
    int64_t between(int64_t lo, int64_t hi);
    // A number in [0, 1).
    double unit();

private:
    std::array<uint64_t, 4> s_;
};

}  // namespace tolva
