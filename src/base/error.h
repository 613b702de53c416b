#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tolva {

// A failure as a value. `message` is the text the user sees.
struct Error {
    std::string message;
};

template <typename T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error{std::move(message)});
}

}  // namespace tolva
