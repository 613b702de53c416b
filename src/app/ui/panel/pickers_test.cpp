/*
 * Drives the palette, scheme and syntax pickers through the quick panel without drawing a frame.
 * Tests open a picker, rank its rows through listed(), then move, pick or cancel and check the
 * settings, the settings file, the recorded operations or the document. The fixture builds an
 * application over a temporary data folder, with recording fakes for the window's operations, and
 * starts from the dark scheme "GitHub Dark".
 */
#include "app/ui/panel/pickers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/services/commands/command.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/project/project_testing.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "app/ui/panel/panel.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app::panel {
namespace {

struct PickerWindow : ::testing::Test {
    // Declared first, so destroyed last: the window and the application go before their data
    // folder.
    project::fake::TempDir data;
    std::shared_ptr<Tolva> t;
    std::shared_ptr<App> a;
    std::shared_ptr<fake::RecordingOps> ops = std::make_shared<fake::RecordingOps>();

    PickerWindow() {
        // Comes before the test bodies, which build palettes and dereference findCommand results.
        initCommands();
        Settings s;
        s.Appearance = "dark";
        s.DarkTheme = "GitHub Dark";
        t = app::newTolva(data.path, s, fake::recordingSlots(std::make_shared<fake::SlotLog>()));
        a = t->newWindow();
        ops->install(*a);
        // No frame runs here to set the scheme. Left null, currentScheme would fall back to the
        // menu's scheme and the picker could open on another row.
        windowPanel(*a).scheme = theme::findScheme("GitHub Dark");
    }
    // Does by hand what follows typing: sets the query and ranks at once, so that the rows and the
    // selection are ready for movePanel and pickPanel.
    std::shared_ptr<Panel> listed(std::string query = "") {
        auto p = windowPanel(*a).panel;
        p->query = std::move(query);
        p->refresh();
        return p;
    }
    // Needs an earlier listed(): `shown` is dereferenced unchecked.
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const Item& i : *windowPanel(*a).panel->shown)
            out.push_back(i.label);
        return out;
    }
    std::string settingsFile() { return data.path + "/settings.json"; }
};

TEST_F(PickerWindow, PaletteLeavesOutCaptionlessAndDisabledRows) {
    const auto captionOf = [](std::string_view id) {
        return findCommand(id)->caption(Messages("en"));
    };
    a->add("/tmp/tolva-pick/notes.md", "# Notes\n");
    for (const bool markdown : {false, true}) {
        // Set before opening, since commands are tested for being enabled only while the rows are
        // built; hence a new palette for each value.
        ops->previews->isMarkdown = markdown;
        showCommandPalette(*a);
        listed(captionOf("open_markdown_preview"));
        // Counts exact captions, because the fuzzy query may match other rows too.
        EXPECT_EQ(std::ranges::count(labels(), captionOf("open_markdown_preview")),
                  markdown ? 1 : 0);
        listed("Set Syntax: Plain Text");
        EXPECT_EQ(labels().front(), "Set Syntax: Plain Text");
    }
}

TEST_F(PickerWindow, AnEnglishWordFindsACommandInChinese) {
    platform::msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
    showCommandPalette(*a);
    auto p = listed("Goto Line");
    // The rows were fixed at opening, so the hook can go now. It has to go before the ASSERT,
    // which returns on failure and would leave the Chinese locale to later tests.
    platform::msgfmt::setLocaleHook(nullptr);
    ASSERT_FALSE(p->shown->empty());
    EXPECT_EQ(p->shown->front().label, findCommand("goto_line")->caption(Messages("zh-Hans")));
    EXPECT_EQ(p->shown->front().alias, "Goto Line");
}

TEST_F(PickerWindow, FontSizeRowsActOnTheTerminalFocusedAtOpening) {
    // Ties the setter to the fake's flag, so the swap around the command reaches the terminal
    // operations.
    windowPanel(*a).setTermPanelFocused = [this](bool on) { ops->terminal->panelFocused = on; };
    ops->terminal->panelFocused = true;
    showCommandPalette(*a);
    // The palette's input took the focus.
    ops->terminal->panelFocused = false;
    listed(findCommand("increase_font_size")->caption(Messages("en")));
    // Drops what opening recorded, so the last entry can only come from the pick.
    ops->log.clear();
    pickPanel(*a);
    ASSERT_FALSE(ops->log.empty());
    // rfind from position 0 can match only at the start, so a result of 0 means the entry begins
    // with that name, whatever follows it.
    EXPECT_EQ(ops->log.back().rfind("setTerminalFontSize", 0), 0u) << ops->log.back();
    // Back to the value just before the pick, false, not the one at opening, true.
    EXPECT_FALSE(ops->terminal->panelFocused);
}

TEST_F(PickerWindow, SchemePickerPreviewsRestoresAndSavesOnce) {
    const auto all = theme::schemes();
    showSchemes(*a);
    auto p = listed();
    ASSERT_EQ(p->selected()->label, "GitHub Dark");
    // Relies on "GitHub Dark" not being the last scheme, as the next row is read without a check.
    const std::string next = (*p->shown)[std::size_t(p->sel + 1)].label;
    movePanel(*a, 1);
    const theme::Scheme* shown = theme::findScheme(next);
    // A scheme is written to the key of its own kind, so the key to look at depends on whether the
    // next one is dark.
    EXPECT_EQ(shown->dark ? t->set->DarkTheme : t->set->LightTheme, next);
    EXPECT_FALSE(std::filesystem::exists(settingsFile())) << "a preview is never saved";
    cancelPanel(*a);
    EXPECT_EQ(t->set->DarkTheme, "GitHub Dark");
    EXPECT_EQ(t->set->Appearance, "dark");
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));

    showSchemes(*a);
    listed("GitHub Light");
    // Picking a light scheme from a dark start has to change Appearance as well as LightTheme.
    ASSERT_EQ(windowPanel(*a).panel->selected()->label, "GitHub Light");
    pickPanel(*a);
    EXPECT_EQ(t->set->LightTheme, "GitHub Light");
    EXPECT_EQ(t->set->Appearance, "light");
    // Read back from the file, to tell a saved change from one made only in memory.
    const auto onDisk = loadSettings(data.path);
    EXPECT_EQ(onDisk.set.Appearance, "light");
    EXPECT_EQ(onDisk.set.LightTheme, "GitHub Light");
    (void)all;
}

TEST_F(PickerWindow, EscapeKeepsASettingChangedWhileOpenAndTheFileMatches) {
    showSchemes(*a);
    listed();
    movePanel(*a, 1);
    // Differs from "GitHub Dark" only if the next scheme is dark too; a light one would go to
    // LightTheme.
    const std::string previewed = t->set->DarkTheme;
    // A shortcut saves meanwhile, preview and all.
    changeSettings(*t, [](Settings& s) { s.WordWrap = !s.WordWrap; });
    const bool wrap = t->set->WordWrap;
    // Makes sure the file does hold the preview; otherwise cancelling would have nothing to
    // correct on disk.
    ASSERT_EQ(loadSettings(data.path).set.DarkTheme, previewed);
    cancelPanel(*a);
    EXPECT_EQ(t->set->WordWrap, wrap);
    EXPECT_EQ(t->set->DarkTheme, "GitHub Dark");
    const auto onDisk = loadSettings(data.path);
    EXPECT_EQ(onDisk.set.WordWrap, wrap);
    EXPECT_EQ(onDisk.set.DarkTheme, "GitHub Dark");
}

TEST_F(PickerWindow, SyntaxPickerOpensOnTheDocumentsLanguage) {
    showSyntaxes(*a);
    EXPECT_FALSE(panelOpen(*a)) << "no current document";
    auto d = a->add("/tmp/tolva-pick/x.go", "package x\n");
    // Set explicitly, so the expected row does not rest on what opening detects from the name.
    d->state.Document->SetLanguage(editor::LanguageFor("x.go"));
    showSyntaxes(*a);
    auto p = listed();
    EXPECT_EQ(p->shown->front().label, "Plain Text");
    EXPECT_EQ(p->selected()->label, editor::LanguageFor("x.go")->Name);
    listed("Plain Text");
    pickPanel(*a);
    EXPECT_EQ(d->state.Document->Language(), nullptr);
    // The one extra entry is the null language, plain text.
    EXPECT_EQ(syntaxes().size(), editor::Languages().size() + 1);
}

}  // namespace
}  // namespace tolva::app::panel
