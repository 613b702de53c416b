#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/markdown/tree.h"

// Our passes over what cmark-gfm gives: "$$" math, alerts, @-mentions and
// "#123" issue references. None of them reaches inside code or links.
namespace tolva::platform::markdown::detail {

// Appends a text run with `look`'s styles, split where "$$…$$" math,
// mentions and issue references stand (outside links only).
void addText(std::vector<Inline>& out, std::string_view text, const Inline& look);

// A quote opening with "[!NOTE]" (or TIP, IMPORTANT, WARNING, CAUTION) on a
// line of its own becomes that alert, the marker taken out.
void markAlert(Block& quote);

// A paragraph of plain text from "$$" to "$$" becomes a math block.
void markMath(Block& paragraph);

}  // namespace tolva::platform::markdown::detail
