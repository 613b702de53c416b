#pragma once

#include <string_view>

// The file-name glob of exclude patterns and of the Where field: "*" any run
// of runes other than "/", "?" one rune other than "/", "[...]" one rune of a
// class ("^" right after "[" negates; ranges "a-z"), "\" makes the next rune
// literal. Case-sensitive.
namespace tolva::app::project {

// Whether `pattern` matches the whole of `name`. A malformed pattern (an
// unclosed or empty class, a class bound that is "-" or "]", a trailing "\")
// matches nothing.
bool globMatch(std::string_view pattern, std::string_view name);

}  // namespace tolva::app::project
