#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::platform::msgfmt {

// The canonical form of a BCP 47 tag (language lower case, script capitalised,
// region upper case), or nothing when `tag` is not a well-formed tag with a language.
std::optional<std::string> canonicalTag(std::string_view tag);

// The best of `supported` for a reader of `desired`, by CLDR's language
// distances; nothing when none is close enough.
std::optional<std::string> bestMatch(std::string_view desired,
                                     const std::vector<std::string>& supported);

namespace detail {

// `tag` cut before its first one-letter subtag, then each parent down to the
// language: "zh-Hans-CN-u-nu-latn" gives "zh-Hans-CN", "zh-Hans", "zh".
std::vector<std::string> tagAndParents(std::string_view tag);

bool isPseudoLocale(std::string_view tag);

}  // namespace detail
}  // namespace tolva::platform::msgfmt
