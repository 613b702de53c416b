#pragma once

#include <string_view>

// git's pattern language for ignore files: "*", "?", "**", classes with
// ranges, "!" or "^" negation, a leading "]" as a member and POSIX class names,
// "\" escaping the next byte. Bytes, case-sensitive.
namespace tolva::app::project {

// Whether `pattern` matches the whole of `text`. With `pathname` a "*", "?"
// or class never matches "/" and only a "**" bounded by "/" (or the pattern's
// ends) crosses folders; without it every "*" is "**". A malformed pattern
// (an unclosed class, an unknown class name, a trailing "\") matches nothing.
bool wildmatch(std::string_view pattern, std::string_view text, bool pathname);

}  // namespace tolva::app::project
