#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolva::platform::ui {

// The identity of an element across frames: a 64-bit number (drawn from
// `nextKeyNumber`, as documents, groups and terminal tabs do) or a string.
// Numbers and strings never collide with each other.
class Key {
public:
    Key() = default;
    template <std::integral T>
    Key(T number) : hash_(mixNumber(std::uint64_t(number))) {}
    Key(std::string_view s) : hash_(mixString(s)) {}
    Key(const char* s) : Key(std::string_view(s)) {}
    Key(const std::string& s) : Key(std::string_view(s)) {}

    std::uint64_t hash() const { return hash_; }
    bool empty() const { return hash_ == 0; }
    friend bool operator==(Key, Key) = default;

private:
    static std::uint64_t mixNumber(std::uint64_t n);
    static std::uint64_t mixString(std::string_view s);

    std::uint64_t hash_ = 0;
};

// A fresh number from the process-wide counter; safe from any thread.
std::uint64_t nextKeyNumber();

namespace detail {
// The id of a child built without a key: its parent's id and its place there.
std::uint64_t childId(std::uint64_t parent, std::uint32_t index);
// The id of a second element built with a key already taken in the frame.
std::uint64_t duplicateId(std::uint64_t key, std::uint64_t parent);
}  // namespace detail

}  // namespace tolva::platform::ui
