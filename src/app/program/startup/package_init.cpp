/*
 * Builds the process-wide tables in a fixed order from a numbered list of steps. `initPackage`
 * hands the list to `runSteps` once; steps without a function are passed over, and a failing one
 * ends the process. The list is a compile-time constant, so its numbering is checked before the
 * program can run. In this list steps 6, 10, 18, 21 and 23 have something to run.
 */
#include "app/program/startup/package_init.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "app/model/files/encodings.h"
#include "app/model/keys/key_tables.h"
#include "app/model/theme/scheme.h"
#include "app/model/workspace/model_slots.h"
#include "app/services/commands/command.h"
#include "app/services/keys/keymap.h"
#include "app/ui/shortcuts/catalogue.h"
#include "editor/edit/clipboard.h"
#include "editor/editor.h"
#include "editor/find/finder.h"

namespace tolva::app {
namespace {

// What the window reads of the code editor directly is checked by the
// compiler, so no run-time look-up can fail.
static_assert(std::is_same_v<decltype(editor::Editor::scroll), editor::ScrollState>);
// `is_same_v` demands the exact type: a change from float to double fails to compile here even
// though the values would convert.
static_assert(std::is_same_v<decltype(editor::ScrollState::x), float>);
static_assert(std::is_same_v<decltype(editor::Editor::find), editor::Finder>);
static_assert(std::is_same_v<decltype(editor::Finder::query), std::string>);
static_assert(std::is_same_v<decltype(editor::Finder::caseSens), bool>);
static_assert(std::is_same_v<decltype(editor::Finder::wholeWord), bool>);
static_assert(std::is_same_v<decltype(editor::Finder::regex), bool>);
static_assert(std::is_same_v<decltype(editor::Finder::stale), bool>);
// The clipboard record is shared with the editor in the same way; step 25 has no function because
// these three lines do its work.
static_assert(std::is_same_v<decltype(editor::ClipboardRecord::text), std::string>);
static_assert(std::is_same_v<decltype(editor::ClipboardRecord::pieces), std::vector<std::string>>);
static_assert(std::is_same_v<decltype(editor::ClipboardRecord::lines), std::vector<bool>>);

Result<void> buildEncodings() {
    // Called for its effect alone; the returned table is not needed here.
    encodingTable();
    return {};
}

Result<void> buildSchemes() {
    theme::initSchemes();
    return {};
}

// New documents start with the editor key table from here on.
Result<void> buildKeyTables() {
    // Step 10, so it runs ahead of the commands and default keys of step 23.
    initKeyTables();
    return {};
}

// The default keys per command need the command table's editor commands.
Result<void> buildCommands() {
    // Keep this order: `initKeys` reads what `initCommands` has built.
    initCommands();
    initKeys();
    return {};
}

// After the tables of the command families it lists.
Result<void> buildShortcuts() {
    initShortcuts();
    return {};
}

// Each part fills its own step at its number; the language map (15) is a
// once-guard built at its first use.
constexpr std::array kSteps{
    PackageStep{1, "avatar icon and load slots"},
    PackageStep{2, "changes panel icon"},
    PackageStep{3, "environment broadcast library (another platform)"},
    PackageStep{4, "commit view icons"},
    PackageStep{5, "definition keywords"},
    PackageStep{6, "file encodings", buildEncodings},
    PackageStep{7, "git maps"},
    PackageStep{8, "file icons"},
    PackageStep{9, "editor fields (checked when compiling)"},
    PackageStep{10, "key tables and key names", buildKeyTables},
    PackageStep{11, "markup extensions"},
    PackageStep{12, "duotone icons"},
    PackageStep{13, "default file excludes"},
    PackageStep{14, "rampage colours (constant)"},
    PackageStep{15, "language map (built at first use)"},
    PackageStep{16, "white-space bits"},
    PackageStep{17, "settings dialog icons"},
    PackageStep{18, "shortcut catalogue and its icons", buildShortcuts},
    PackageStep{19, "side bar icons"},
    PackageStep{20, "terminal dock icons"},
    PackageStep{21, "colour schemes", buildSchemes},
    PackageStep{22, "window view icons"},
    PackageStep{23, "command table, its index and the default keys", buildCommands},
    PackageStep{24, "git processes without a console (another platform)"},
    PackageStep{25, "editor clipboard record (checked when compiling)"},
};

// Entry i must carry number i + 1, so index 5 holds step 6. A step inserted, dropped or moved
// without renumbering stops the build, and callers may find step n at index n - 1.
static_assert([] {
    for (size_t i = 0; i < kSteps.size(); ++i)
        if (kSteps[i].number != int(i) + 1) return false;
    return kSteps.size() == 25;
}());

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const PackageStep> packageSteps() {
    return kSteps;
}

// An empty list or one with no functions does nothing. Order is that of the list; the numbers are
// not consulted.
void detail::runSteps(std::span<const PackageStep> steps) {
    for (const PackageStep& step : steps) {
        if (!step.run) continue;
        // The message goes to stderr before the abort, which runs no destructors or exit handlers.
        if (Result<void> done = step.run(); !done) {
            std::fprintf(stderr, "%s\n", done.error().message.c_str());
            std::abort();
        }
    }
}

void initPackage() {
    // The comma expression runs the steps and yields true for the static. The language runs this
    // initializer once, even with several threads calling, and the others wait until it is done. A
    // step must therefore not call `initPackage` itself.
    static const bool once = (detail::runSteps(kSteps), true);
    (void)once;
}

}  // namespace tolva::app
