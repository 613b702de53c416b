#pragma once

#include <string>
#include <string_view>

namespace tolva::app {

// The text to load and its line ending.
struct SplitText {
    std::string text;
    // "\r\n", "\n" or "\r".
    std::string_view ending;
};

// The line ending of a text being loaded: CRLF as soon as one occurs; LF when
// there is no CR, or an LF too; otherwise (CR but no LF) CR, with every CR
// turned into LF. The text is not cut into lines.
SplitText splitLines(std::string text);

}  // namespace tolva::app
