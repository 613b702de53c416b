#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// Draws the parts of a structured input off the front of the fuzzer's bytes. Past
// the end every draw gives zeros or empty text, so any input is a whole one.
namespace tolva::fuzz {

class Input {
public:
    explicit Input(std::span<const uint8_t> data) : data_(data) {}

    bool empty() const { return at_ >= data_.size(); }

    uint8_t byte() { return empty() ? 0 : data_[at_++]; }

    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | byte();
        return v;
    }

    // A number in [0, n), from as few bytes as n needs; 0 when n is 0.
    uint64_t below(uint64_t n) {
        if (n <= 1) return 0;
        uint64_t v = 0;
        for (uint64_t span = n - 1; span > 0; span >>= 8)
            v = v << 8 | byte();
        return v % n;
    }

    // The bytes up to the next NUL (which is consumed), or to the end.
    std::string_view text() {
        const char* start = reinterpret_cast<const char*>(data_.data()) + at_;
        size_t n = 0;
        while (at_ + n < data_.size() && data_[at_ + n] != 0)
            ++n;
        at_ = std::min(data_.size(), at_ + n + 1);
        return {start, n};
    }

    // Up to `n` bytes as text.
    std::string_view take(size_t n) {
        n = std::min(n, data_.size() - std::min(at_, data_.size()));
        std::string_view out(reinterpret_cast<const char*>(data_.data()) + at_, n);
        at_ += n;
        return out;
    }

    std::string_view rest() { return take(data_.size()); }

private:
    std::span<const uint8_t> data_;
    size_t at_ = 0;
};

}  // namespace tolva::fuzz
