#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolva::app::terminal {

// A file a terminal link names: an absolute path, with the line and column
// it carried (0 when absent).
struct LinkTarget {
    std::string path;
    int line = 0;
    int col = 0;
    friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

// A path followed by ":line" and optionally ":column" (positive numbers),
// split; anything else is all path.
LinkTarget splitLineColumn(std::string_view text);

// The file a link text names: white space trimmed, a leading "~/" put in the
// home directory (when there is one), a relative path joined to `base` (when
// not empty) and made absolute. Only a regular file (links followed) is a
// link: a directory, a device, a FIFO or a socket is not.
std::optional<LinkTarget> resolveTerminalLink(std::string_view text, const std::string& base,
                                              const std::string& home);

}  // namespace tolva::app::terminal
