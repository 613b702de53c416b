#pragma once

#include <string>
#include <string_view>

namespace tolva::platform::unicode {

// `s` in Unicode normalisation form C (ICU). ASCII text comes back as it is
// without a look at the tables; bytes that are not valid UTF-8 are kept, and
// the valid runs between them are normalised each on its own.
std::string toNfc(std::string_view s);

}  // namespace tolva::platform::unicode
