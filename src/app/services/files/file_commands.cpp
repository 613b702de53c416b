/*
 * Builds the lists of commands for encodings, line endings and indentation from the model's tables
 * and a few fixed entries. Each command pairs an id with a caption made on demand from the
 * messages passed in, and with an action value that is only described here, not run.
 */
#include "app/services/files/file_commands.h"

namespace tolva::app {

std::vector<FileCommand> encodingCommands() {
    std::vector<FileCommand> out;
    for (const FileEncoding& row : encodingTable()) {
        // Caption and action both keep this pointer, so the table's rows must outlive the
        // commands.
        const FileEncoding* r = &row;
        out.push_back({row.reopenID(),
                       [r](const Messages& m) { return m.CmdReopenWithEncoding(r->title(m)); },
                       ReopenWithEncoding{r}});
        out.push_back({row.saveID(),
                       [r](const Messages& m) { return m.CmdSaveWithEncoding(r->title(m)); },
                       SaveWithEncoding{r}});
    }
    return out;
}

std::vector<FileCommand> lineEndingCommands() {
    std::vector<FileCommand> out;
    for (const LineEnding& row : lineEndingTable()) {
        const LineEnding* r = &row;
        out.push_back({row.commandID(),
                       [r](const Messages& m) { return m.CmdLineEndings((m.*r->label)()); },
                       SetLineEnding{r}});
    }
    return out;
}

std::vector<FileCommand> indentCommands() {
    std::vector<FileCommand> out{
        {std::string(kToggleIndentSpacesID),
         [](const Messages& m) { return m.CmdIndentUsingSpaces(); }, ToggleIndentSpaces{}},
        {std::string(kGuessIndentationID),
         [](const Messages& m) { return m.CmdGuessIndentation(); }, GuessIndentation{}},
        {std::string(kConvertToSpacesID), [](const Messages& m) { return m.CmdConvertToSpaces(); },
         ConvertIndentation{IndentDirection::toSpaces}},
        {std::string(kConvertToTabsID), [](const Messages& m) { return m.CmdConvertToTabs(); },
         ConvertIndentation{IndentDirection::toTabs}},
    };
    // Each caption captures its own copy of `n`.
    for (int64_t n = 1; n <= 8; ++n) {
        out.push_back({tabSizeCommandID(n), [n](const Messages& m) { return m.CmdTabWidth(n); },
                       SetTabSize{n}});
    }
    return out;
}

std::string tabSizeCommandID(int64_t size) {
    return "set_setting tab_size " + std::to_string(size);
}

}  // namespace tolva::app
