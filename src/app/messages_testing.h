#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/messages.h"

namespace tolva::app {

// One generated accessor in both shapes, called with a sample argument per
// placeholder (2 for a number, "x" for a text). Plain function pointers: some
// 600 std::function members take the compiler minutes in the sanitizer build.
struct MessageAccessor {
    std::string_view key;
    std::string (*method)(const Messages&);
    std::string (*function)();
};

// Every accessor, in the English file's order (generated with them by
// tolva_catalog_gen into the tests' own library).
std::span<const MessageAccessor> messageAccessors();

}  // namespace tolva::app
