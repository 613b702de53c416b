#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"

// Messages in the ICU MessageFormat subset the catalogs use: literal text,
// "{name}", "{name, number}" and "{name, number, ::skeleton}", and
// "{name, plural, …}" with CLDR keywords and "=N" cases, "#" inside a case.
namespace tolva::platform::msgfmt {

// An argument is text or an integer.
using Value = std::variant<std::string_view, std::int64_t>;

struct Arg {
    std::string_view name;
    Value value;
};

using Args = std::span<const Arg>;

// How a placeholder is used in one message; a placeholder may be used in several ways.
enum Use : unsigned {
    kSimple = 1,  // {name}
    kNumber = 2,  // {name, number…}
    kPlural = 4,  // {name, plural, …}
};

struct Placeholder {
    std::string name;
    unsigned uses = 0;  // bits of Use
};

// The placeholders of `pattern` in the order they first appear, or why it does not parse.
Result<std::vector<Placeholder>> placeholders(std::string_view pattern);

}  // namespace tolva::platform::msgfmt
