#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/messages.h"
#include "app/model/files/encodings.h"
#include "app/model/files/indentation.h"
#include "app/model/files/line_endings.h"

// The commands that change how a document's file is read and written: its
// encoding, line ending and indentation. Each describes its action as a
// value; the command table runs it on the window's current document when
// that is a text document, and does nothing otherwise.
namespace tolva::app {

// Reads the file again in this encoding (clean documents with a path only).
struct ReopenWithEncoding {
    const FileEncoding* encoding;
};
// Saves the source document in this encoding.
struct SaveWithEncoding {
    const FileEncoding* encoding;
};
// Gives every line break this ending; the document is modified until saved.
struct SetLineEnding {
    const LineEnding* ending;
};
// Indents with tabs when the document indents with spaces, else with spaces.
struct ToggleIndentSpaces {};
// Adopts the guess from the document's text.
struct GuessIndentation {};
// Rewrites the leading blanks and sets the style.
struct ConvertIndentation {
    IndentDirection direction;
};
// The document's own tab size becomes `size`; the settings stay.
struct SetTabSize {
    int64_t size;
};

using FileAction =
    std::variant<ReopenWithEncoding, SaveWithEncoding, SetLineEnding, ToggleIndentSpaces,
                 GuessIndentation, ConvertIndentation, SetTabSize>;

inline constexpr std::string_view kToggleIndentSpacesID = "toggle_setting translate_tabs_to_spaces";
inline constexpr std::string_view kGuessIndentationID = "detect_indentation";
inline constexpr std::string_view kConvertToSpacesID = "expand_tabs";
inline constexpr std::string_view kConvertToTabsID = "unexpand_tabs";

struct FileCommand {
    std::string id;
    // The palette caption in the locale of the messages.
    std::function<std::string(const Messages&)> caption;
    FileAction action;
};

// "reopen " and "save " for each encoding, in table order: 22 commands.
std::vector<FileCommand> encodingCommands();
// "set_line_ending " for each ending, in table order: 3 commands.
std::vector<FileCommand> lineEndingCommands();
// The indentation toggle, guess, both conversions and "set_setting tab_size"
// 1 to 8: 12 commands.
std::vector<FileCommand> indentCommands();

// "set_setting tab_size " followed by `size`.
std::string tabSizeCommandID(int64_t size);

}  // namespace tolva::app
