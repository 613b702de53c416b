/*
 * Searches a loaded text for its line ending and rewrites it only when CR stands alone; the
 * returned ending views a string literal, so it stays valid after the text is gone.
 */
#include "app/workspace/split_lines.h"

#include <algorithm>

namespace tolva::app {

SplitText splitLines(std::string text) {
    if (text.find("\r\n") != std::string::npos) return {std::move(text), "\r\n"};
    if (text.find('\r') == std::string::npos || text.find('\n') != std::string::npos) {
        return {std::move(text), "\n"};
    }
    std::replace(text.begin(), text.end(), '\r', '\n');
    return {std::move(text), "\r"};
}

}  // namespace tolva::app
