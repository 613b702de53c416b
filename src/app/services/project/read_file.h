#pragma once

#include <optional>
#include <string>

// Whole-file reads for the walks, which pass over what they cannot read.
namespace tolva::app::project {

// The bytes of `path`; none when it cannot be opened or read, or when it is a
// symbolic link and `followLink` is false.
std::optional<std::string> readWholeFile(const std::string& path, bool followLink);

}  // namespace tolva::app::project
