#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolva::platform::ui {

// The identity of an element across frames: a 64-bit number (drawn from
// `nextKeyNumber`, as documents, groups and terminal tabs do) or a string,
// optionally scoped in a parent key. Numbers and strings never collide with
// each other, nor scoped keys with unscoped ones.
class Key {
public:
    Key() = default;
    template <std::integral T>
    Key(T number) : hash_(mixNumber(std::uint64_t(number))) {}
    Key(std::string_view s) : hash_(mixString(s)) {}
    Key(const char* s) : Key(std::string_view(s)) {}
    Key(const std::string& s) : Key(std::string_view(s)) {}

    // `name` inside `parent`: two widgets that build the same fixed names
    // (two editors' "code caret") scope them in their own keys and never
    // meet. `Key("a") / "b" / "c"` nests; the order matters.
    static Key within(Key parent, Key name);
    friend Key operator/(Key parent, Key name) { return within(parent, name); }

    std::uint64_t hash() const { return hash_; }
    bool empty() const { return hash_ == 0; }
    friend bool operator==(Key, Key) = default;

private:
    struct Hashed {};
    Key(Hashed, std::uint64_t h) : hash_(h) {}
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
