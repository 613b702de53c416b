#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text form of the rulers setting: columns separated by commas or white
// space.
namespace tolva::app {

// The columns in order, in decimal, joined by ", "; empty for none.
std::string formatRulers(const std::vector<int64_t>& rulers);

// The fields between commas and Unicode white space, each read as a decimal
// `int64_t` with an optional sign; fields that are no such number are
// dropped, and of the rest those above 0 are kept in order (duplicates and
// any size included).
std::vector<int64_t> parseRulers(std::string_view text);

}  // namespace tolva::app
