#pragma once

#include <compare>
#include <string_view>

namespace tolva::app::update {

// Orders release versions such as "v1.10.0", "1.2.0-beta.3" and "1.2+build5":
// a leading "v" and anything from the first "+" are ignored; the core before
// the first "-" compares field by field ("."-separated; a missing field is
// lower; all-digit fields as numbers, below any other field; other fields
// byte-wise); with equal cores, no pre-release is greater than any, and two
// pre-releases compare like cores.
std::strong_ordering compareVersions(std::string_view a, std::string_view b);

}  // namespace tolva::app::update
