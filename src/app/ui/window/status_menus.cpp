/*
 * Makes the text, the accessible label and the menu builder of three status-bar buttons. Nothing
 * here changes a document: each item only passes a command id to `run`. The builders are called
 * after these functions have returned, so they capture copies of the messages, the callback and
 * the values to tick.
 */
#include "app/ui/window/status_menus.h"

#include "app/model/files/line_endings.h"
#include "app/services/files/file_commands.h"

namespace tolva::app {
namespace {

using platform::ui::widgets::Menu;

// A menu action that runs one command.
std::move_only_function<void()> runs(const RunCommand& run, std::string id) {
    // Owns both the callback and the id, because the item may be chosen long after the menu was
    // filled.
    return [run, id = std::move(id)] { run(id); };
}

}  // namespace

StatusButton encodingButton(const Messages& m, const FileEncoding* encoding, bool canReopen,
                            RunCommand run) {
    // Without an encoding the button shows UTF-8, and the menu is the same as for any other
    // document.
    const FileEncoding& shown = encoding ? *encoding : utf8Encoding();
    std::string text = shown.title(m);
    std::string label = m.StatusEncoding(text);
    auto build = [m, canReopen, run](Menu& menu) {
        menu.submenu(m.MenuReopenWithEncoding(),
                     [m, run](Menu& sub) {
                         for (const FileEncoding& row : encodingTable())
                             sub.item(row.title(m), runs(run, row.reopenID()));
                     })
            .enable(canReopen);
        menu.submenu(m.MenuSaveWithEncoding(), [m, run](Menu& sub) {
            for (const FileEncoding& row : encodingTable())
                sub.item(row.title(m), runs(run, row.saveID()));
        });
    };
    return {std::move(text), std::move(label), std::move(build)};
}

StatusButton lineEndingButton(const Messages& m, std::string_view ending, RunCommand run) {
    std::string text(endingName(ending));
    std::string label = m.CmdLineEndings(text);
    // The ending is copied into a string, since the view passed in need not last until the menu
    // opens.
    auto build = [m, ending = std::string(ending), run](Menu& menu) {
        // `row.label` is a pointer to a member function of Messages, called here on the captured
        // copy to get the name in its locale.
        for (const LineEnding& row : lineEndingTable())
            menu.item((m.*row.label)(), runs(run, row.commandID())).check(row.text == ending);
    };
    return {std::move(text), std::move(label), std::move(build)};
}

StatusButton indentButton(const Messages& m, int64_t tabSize, bool spaces, RunCommand run) {
    std::string text = spaces ? m.StatusSpaces(tabSize) : m.StatusTabSize(tabSize);
    std::string label = text;
    auto build = [m, tabSize, spaces, run](Menu& menu) {
        menu.item(m.MenuIndentUsingSpaces(), runs(run, std::string(kToggleIndentSpacesID)))
            .check(spaces);
        menu.separator();
        // A tab size of 3 ticks the third row; one outside 1 to 8 ticks none.
        for (int64_t n = 1; n <= 8; ++n)
            menu.item(m.MenuTabWidth(n), runs(run, tabSizeCommandID(n))).check(n == tabSize);
        menu.separator();
        menu.item(m.MenuGuessIndentation(), runs(run, std::string(kGuessIndentationID)));
        menu.separator();
        menu.item(m.MenuConvertToSpaces(), runs(run, std::string(kConvertToSpacesID)));
        menu.item(m.MenuConvertToTabs(), runs(run, std::string(kConvertToTabsID)));
    };
    return {std::move(text), std::move(label), std::move(build)};
}

}  // namespace tolva::app
