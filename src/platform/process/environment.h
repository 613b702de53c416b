#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolva::platform::process {

// A child's environment ("NAME=value" entries): `inherited` with later
// duplicates of a name dropped (the first is the one a lookup sees) and every
// name that `additions` sets removed, followed by the additions in order.
// Entries without "=" are kept as they are.
std::vector<std::string> childEnvironment(
    const std::vector<std::string_view>& inherited,
    const std::vector<std::pair<std::string, std::string>>& additions);

// This process's environment, entry by entry.
std::vector<std::string_view> currentEnvironment();

}  // namespace tolva::platform::process
