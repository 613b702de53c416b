#pragma once

#include <string_view>
#include <vector>

#include "diff/hunk.h"

namespace tolva::diff {

// The changed parts of two strings: ranges of `a` and ranges of `b`.
struct Changed {
    std::vector<Range> a;
    std::vector<Range> b;
};

// Compares token by token, a token being a run of word characters, a run of
// white space other than "\n", or any other single character.
Changed Words(std::string_view a, std::string_view b);

// Compares character by character, a character keeping the combining marks,
// joiners and variation selectors that follow it.
Changed Chars(std::string_view a, std::string_view b);

}  // namespace tolva::diff
