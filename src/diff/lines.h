#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diff/hunk.h"

namespace tolva::diff {

// The line diff of `a` (old) and `b` (new): a histogram diff with a Myers
// fallback, its changed runs slid to the most readable place. Lines compare
// as exact bytes; the caller decides whether they carry their line breaks.
std::vector<Hunk> Lines(std::span<const std::string_view> a, std::span<const std::string_view> b);
std::vector<Hunk> Lines(std::span<const std::string> a, std::span<const std::string> b);

// The same diff over ids, without sliding.
std::vector<Hunk> Ints(std::span<const uint32_t> a, std::span<const uint32_t> b);

struct Interned {
    std::vector<uint32_t> a;
    std::vector<uint32_t> b;
};

// One id per distinct string, numbered from 0 in order of first appearance
// through `a` and then `b`.
Interned Intern(std::span<const std::string_view> a, std::span<const std::string_view> b);

}  // namespace tolva::diff
