#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/function_ref.h"

namespace tolva::editor {

// Expands a replacement template for one regular-expression match. `groups`
// holds start and end offsets into `text` of the match and of each group (-1
// when a group took no part); `named` gives the number of a named group, or
// -1. "$name" (the longest run of letters, digits and "_") and "${name}"
// insert a group: a name of digits is a number (0 the whole match), any other
// a named group; an unknown group or one that took no part inserts nothing.
// "$$" is one "$"; a "$" that starts no name stays as it is.
std::string expandTemplate(std::string_view tmpl, std::string_view text,
                           std::span<const int64_t> groups,
                           FunctionRef<int(std::string_view)> named);

}  // namespace tolva::editor
