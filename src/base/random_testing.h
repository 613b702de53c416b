#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Replayable randomness for randomized tests. A test draws its seeds from
// `seeds(first, count)`; `TOLVA_SEED` replaces the first seed and
// `TOLVA_ITERATIONS` the count, so a failure seen once can be run again
// (`TOLVA_SEED=17 TOLVA_ITERATIONS=1`) or widened (`TOLVA_ITERATIONS=1000`).
// `TOLVA_SEED_TRACE(seed)` names the seed in every failure of its scope.
namespace tolva::testing {

namespace detail {

inline std::optional<uint64_t> environmentNumber(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    uint64_t value = std::strtoull(text, &end, 10);
    if (*end != '\0') return std::nullopt;
    return value;
}

}  // namespace detail

// The seeds a randomized test runs: `count` consecutive seeds from `first`,
// unless the environment says otherwise.
inline std::vector<uint64_t> seeds(uint64_t first, uint64_t count) {
    first = detail::environmentNumber("TOLVA_SEED").value_or(first);
    count = detail::environmentNumber("TOLVA_ITERATIONS").value_or(count);
    std::vector<uint64_t> out;
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

// How many steps a randomized test takes per seed: `steps`, scaled by
// `TOLVA_STEPS` when set (a percentage, so 1000 runs ten times as long).
inline int64_t steps(int64_t steps) {
    auto percent = detail::environmentNumber("TOLVA_STEPS");
    return percent ? std::max<int64_t>(1, steps * static_cast<int64_t>(*percent) / 100) : steps;
}

// The usual draws over one seeded generator.
class TestRng {
public:
    explicit TestRng(uint64_t seed) : engine_(seed) {}

    // A number in [0, n); 0 when n <= 0.
    int64_t below(int64_t n) {
        if (n <= 0) return 0;
        return std::uniform_int_distribution<int64_t>(0, n - 1)(engine_);
    }
    // A number in [lo, hi].
    int64_t between(int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(engine_);
    }
    // True with probability `p`.
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    // One element of a non-empty list.
    template <typename T>
    const T& pick(std::span<const T> items) {
        return items[static_cast<size_t>(below(static_cast<int64_t>(items.size())))];
    }
    template <typename T>
    const T& pick(std::initializer_list<T> items) {
        return pick(std::span<const T>(items.begin(), items.size()));
    }
    // `length` bytes drawn from `alphabet`, each one byte of it.
    std::string text(int64_t length, std::string_view alphabet) {
        std::string out;
        out.reserve(static_cast<size_t>(length));
        for (int64_t i = 0; i < length; ++i)
            out.push_back(
                alphabet[static_cast<size_t>(below(static_cast<int64_t>(alphabet.size())))]);
        return out;
    }
    // The generator itself, for distributions of the test's own.
    std::mt19937_64& engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace tolva::testing

// Names `seed` in every failure reported in the enclosing scope, in the form
// that replays it.
#define TOLVA_SEED_TRACE(seed) \
    SCOPED_TRACE(::testing::Message() << "TOLVA_SEED=" << (seed) << " TOLVA_ITERATIONS=1")
