#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/messages.h"

// A document's one line ending: chosen from its text when it is loaded,
// given to every break of its buffer, written back on save.
namespace tolva::app {

// One row of lineEndingTable.
struct LineEnding {
    std::string_view typ;   // the id in "set_line_ending " commands
    std::string_view text;  // the break it writes
    std::string (Messages::*label)() const;

    // "set_line_ending " followed by `typ`.
    std::string commandID() const;
};

// Windows ("\r\n"), Unix ("\n"), Mac OS 9 ("\r"): the order of the commands
// and of the menu.
std::span<const LineEnding> lineEndingTable();

struct SplitText {
    std::string text;
    std::string_view ending;  // "\r\n", "\n" or "\r"
};

// The text to load and its ending: CRLF as soon as one "\r\n" occurs; else
// LF when there is no "\r" or there is a "\n"; else (CR only) CR, with every
// "\r" turned into "\n". The text is not cut into lines.
SplitText splitLines(std::string text);

// A document's ending: "\r" when its `cr` flag is set, else its buffer's.
std::string_view documentEnding(bool cr, std::string_view bufferEnding);

// The status bar's fixed name of an ending: "CR", "CRLF", else "LF".
std::string_view endingName(std::string_view ending);

}  // namespace tolva::app
