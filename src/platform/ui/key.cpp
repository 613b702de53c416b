/*
 * Hashes numbers, strings and parent-child pairs into 64-bit element ids; each hash leaves through
 * nonZero, which keeps 0 free to mean an empty key.
 */
#include "platform/ui/key.h"

#include <atomic>

namespace tolva::platform::ui {
namespace {

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t nonZero(std::uint64_t h) {
    return h ? h : 1;
}

}  // namespace

std::uint64_t Key::mixNumber(std::uint64_t n) {
    return nonZero(splitmix(n ^ 0x6E756D6265720000ull));
}

std::uint64_t Key::mixString(std::string_view s) {
    std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a, then mixed
    for (unsigned char c : s)
        h = (h ^ c) * 0x100000001B3ull;
    return nonZero(splitmix(h ^ 0x737472696E670000ull ^ s.size()));
}

Key Key::within(Key parent, Key name) {
    // The parent is mixed and multiplied before the name joins it, so swapping the two gives
    // another key.
    std::uint64_t h = splitmix(parent.hash_ ^ 0x73636F7065000000ull) * 0x100000001B3ull;
    return Key(Hashed{}, nonZero(splitmix(h ^ splitmix(name.hash_ + 0x696E000000000000ull))));
}

std::uint64_t nextKeyNumber() {
    // Relaxed order is enough: callers need distinct numbers, and no other data is published
    // through the counter. The first number is 1.
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace detail {

std::uint64_t childId(std::uint64_t parent, std::uint32_t index) {
    return nonZero(splitmix(parent * 31 + index + 0x7061746800000000ull));
}

std::uint64_t duplicateId(std::uint64_t key, std::uint64_t parent) {
    return nonZero(splitmix(key ^ splitmix(parent + 0x6475700000000000ull)));
}

}  // namespace detail
}  // namespace tolva::platform::ui
