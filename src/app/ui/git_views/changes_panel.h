#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/model/theme/scheme.h"
#include "app/services/git/changes.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets/menu.h"
#include "platform/ui/window.h"

// The git side panel's Changes tab as drawn: the tab switcher, the list of
// conflicts, staged and unstaged files (flat or as a folder tree) and its
// rows. UI thread; per frame.
namespace tolva::app::git {

class Avatars;

// Which tab the git panel shows.
enum class GitTab : uint8_t { changes, history };

// What a stage box covers: a section, a folder of it (path ends with "/")
// or one file (its path).
struct StageScope {
    Section sec = Section::Staged;
    std::string_view path;
};

// An icon of the panel drawn in `color` at `size`.
using PanelIcon = platform::ui::El (*)(float size, platform::ui::Color color);

// What the panel's views need of the window until the window view offers
// it. The pointers outlive the frames that build with them.
struct ChangesEnv {
    theme::Chrome chrome;  // the window chrome palette
    bool dark = false;
    platform::ui::Color accent;  // the colour scheme's
    // The editor theme's colours of added, deleted and modified text.
    platform::ui::Color added, deleted, modified;
    // The content_font setting; empty for "monospace".
    std::string contentFont;
    GitTab* tab = nullptr;
    // The program's author pictures; none draws plain boxes.
    std::shared_ptr<Avatars> avatars;
    bool* treeView = nullptr;  // the git_tree_view setting
    std::function<void()> saveSettings = [] {};
    // Opens a file as a document; shows a commit view ("staged" or
    // "unstaged") of `root` scrolled to `path`.
    std::function<void(std::string path)> openFile = [](std::string) {};
    std::function<void(const std::string& root, std::string_view hash, const std::string& path)>
        showCommit = [](const std::string&, std::string_view, const std::string&) {};
    // Stages or unstages the chosen changes (Space).
    std::function<void()> stageChosen = [] {};
    // A stage box over `scope`; none draws no box.
    std::function<platform::ui::El(platform::ui::Context&, const StageScope&)> stageBox;
    // Fills the context menu of file and folder rows from the selection;
    // none gives the rows no menu.
    platform::ui::widgets::MenuBuilder changeMenu;
    // The commit box below the list; none draws none.
    std::function<platform::ui::El(platform::ui::Context&)> commitBox;
    // The icon of a file (`folder` false) or folder, open or not; the
    // panel's own outlines when unset. `color` is set when the row is
    // emphasized.
    std::function<platform::ui::El(std::string_view path, bool folder, bool open,
                                   platform::ui::Color color)>
        icon;
};

// The 24 × 22 icon button of view bars, keyed by its label, which is also
// its tooltip: the icon muted, or in the accent on a tinted background
// while `active`.
platform::ui::El barButton(platform::ui::Context& c, const ChangesEnv& env, PanelIcon icon,
                           std::string_view label, bool active, platform::ui::ActionFn action);

// The Changes/History switcher and, on Changes, the "View as Tree" button:
// a click flips the setting, clears the selection and saves the settings.
platform::ui::El gitTabs(platform::ui::Context& c, Changes& changes, ChangesEnv& env);

// The list, then the commit box.
platform::ui::El changesView(platform::ui::Context& c, Changes& changes, ChangesEnv& env);

// The rows laid out for the setting, or "No Changes". Clicks select by the
// list's rules (Ctrl toggles, Shift extends from the anchor); with the
// focus, Up and Down move the current row, Space stages, Left collapses and
// Right expands a folder. A new current row is shown (`showChange`).
platform::ui::El changesList(platform::ui::Context& c, Changes& changes, ChangesEnv& env);

// Row `i` of `changes.rows`; `emphasis` draws its texts in the accent text
// colour. A secondary click on a file or folder row outside the selection
// makes that row the selection, inside it keeps it, then opens the row's
// menu; the row is outlined while the menu is open.
platform::ui::El changeRow(platform::ui::Context& c, Changes& changes, ChangesEnv& env, size_t i,
                           bool emphasis);

// Opens what `row` points at: a conflict as a document, a staged or
// unstaged file in that commit view; headers and folders nothing.
void showChange(const Changes& changes, const ChangesEnv& env, const ChangeRow& row);

// The panel's outline icons.
platform::ui::El treeIcon(float size, platform::ui::Color color);
platform::ui::El folderIcon(float size, platform::ui::Color color, bool open);
platform::ui::El fileIcon(float size, platform::ui::Color color);

}  // namespace tolva::app::git
