#pragma once

#include <array>
#include <span>
#include <string_view>

#include "editor/syntax/token.h"

// The built-in schemes as literal data, one row per scheme and one per token
// kind, for line-by-line review; scheme.cpp parses it.
namespace tolva::app::theme::detail {

// The base colours of one scheme. `selFactor` scales the selection's alpha.
struct BaseSource {
    std::string_view name;
    bool dark;
    std::string_view bg, fg, caret, sel;
    float selFactor;
    std::string_view accent, activeGuide, find, bracket;
};

inline constexpr std::size_t kSchemeCount = 14;
// A token table holds seven schemes side by side; "-" leaves a kind unset.
inline constexpr std::size_t kColumns = 7;
using TokenRow = std::array<std::string_view, kColumns>;
using TokenTable = std::array<TokenRow, editor::kTokenKindCount>;

inline constexpr std::string_view kUnset = "-";

std::span<const BaseSource, kSchemeCount> baseSources();
// The token styles of the first seven schemes, then of the other seven.
const TokenTable& firstTokenTable();
const TokenTable& secondTokenTable();

}  // namespace tolva::app::theme::detail
