#pragma once

#include <cstdint>
#include <string>

namespace tolva::bench {

// A Go file of `lines` lines (no final line break) repeating one block of a
// comment, a function with tabs, strings and a block comment, and a struct
// with a raw string; about 23.6 bytes a line. Made once per line count.
const std::string& goSource(int64_t lines);

}  // namespace tolva::bench
