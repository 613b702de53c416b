#pragma once

#include <string_view>

#include "app/model/theme/scheme.h"

// The checks on the built-in literals: a malformed one is a programming error.
namespace tolva::app::theme::detail {

// Names the literal on standard error and aborts.
[[noreturn]] void stopOnLiteral(std::string_view what, std::string_view literal);

// The colour of "#rrggbb" (opaque) or "#rrggbbaa"; anything else stops.
Color parseColor(std::string_view literal);

}  // namespace tolva::app::theme::detail
