#include "app/model/files/line_endings.h"

#include <algorithm>
#include <array>

namespace tolva::app {
namespace {

constexpr std::array<LineEnding, 3> kEndings{{
    {"windows", "\r\n", &Messages::MenuWindows},
    {"unix", "\n", &Messages::MenuUnix},
    {"cr", "\r", &Messages::MenuMacOS9},
}};

}  // namespace

std::string LineEnding::commandID() const {
    return "set_line_ending " + std::string(typ);
}

std::span<const LineEnding> lineEndingTable() {
    return kEndings;
}

SplitText splitLines(std::string text) {
    // The buffer turns every CRLF and every lone CR into a break of its own,
    // so only the CR-only text needs rewriting here.
    if (text.find("\r\n") != std::string::npos) return {std::move(text), "\r\n"};
    if (text.find('\r') == std::string::npos || text.find('\n') != std::string::npos)
        return {std::move(text), "\n"};
    std::replace(text.begin(), text.end(), '\r', '\n');
    return {std::move(text), "\r"};
}

std::string_view documentEnding(bool cr, std::string_view bufferEnding) {
    return cr ? "\r" : bufferEnding;
}

std::string_view endingName(std::string_view ending) {
    if (ending == "\r") return "CR";
    if (ending == "\r\n") return "CRLF";
    return "LF";
}

}  // namespace tolva::app
