/*
 * Drives the dialog through a headless window: the tests click labels, choose options and type,
 * then compare the settings in memory, the written file and the state record. The fixture's
 * `saves` counts repaints, which stand for saves, so an unchanged count shows that a control wrote
 * nothing. Settings or state changed directly by a test take effect in the dialog at the next
 * `redraw`.
 */
#include "app/ui/settings_dialog/settings_dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/ui/menu/menu.h"
#include "app/ui/settings_dialog/pages.h"
#include "app/ui/settings_dialog/settings_dialog_testing.h"

namespace tolva::app {
namespace {

namespace ui = platform::ui;
namespace keys = ui::keys;
using testing::DialogFixture;

// --- the frame ---

TEST(SettingsDialog, SizeFollowsTheWindowAndTheOffsetStaysInside) {
    struct Case {
        ui::Size window;
        ui::Size dialog;
    };
    // The small window is bounded by its margins (600 − 32 = 568, 400 − 32 = 368), the large one
    // by the fixed maximum.
    for (const Case& c : {Case{{600, 400}, {568, 368}}, Case{{1920, 1080}, {720, 500}}}) {
        DialogFixture f({}, c.window);
        f.open();
        const ui::Rect box = f.h->rect("settings box");
        EXPECT_EQ(box.w, c.dialog.w);
        EXPECT_EQ(box.h, c.dialog.h);
        EXPECT_EQ(box.x, (c.window.w - c.dialog.w) / 2) << "centred";
    }
    DialogFixture f({}, {1000, 700});
    f.open();
    // Dragged far to the right by its title band, the dialog stops at the edge.
    const ui::Rect band = f.h->rect("settings title band");
    // The pointer travels 860, far more than the room there is.
    f.h->drag({band.x + 40, band.y + 10}, {band.x + 900, band.y + 10});
    f.redraw();
    // Half the spare width: (1000 − 720) / 2 = 140. After the resize to 800 it is (800 − 720) / 2
    // = 40, and the redraw pulls the stored offset in.
    EXPECT_EQ(f.prefs().offset.x, 140);
    EXPECT_EQ(f.h->rect("settings box").right(), 1000);
    f.h->resize({800, 700});
    f.redraw();
    EXPECT_EQ(f.prefs().offset.x, 40);
}

TEST(SettingsDialog, ReopensOnTheLastPageAndUnknownPagesShowGeneral) {
    DialogFixture f;
    EXPECT_FALSE(f.h->find("settings box")) << "closed while never opened";
    f.open();
    EXPECT_EQ(f.prefs().page, "general");
    EXPECT_FALSE(f.h->findByText("Language").empty());
    f.clickLabel("Fonts");
    EXPECT_EQ(f.prefs().page, "fonts");
    // Within the limits of the 1200 × 800 window, 240 and 150, so the clamp leaves it as it is and
    // reopening can show that it was kept.
    f.prefs().offset = {30, -20};
    f.clickLabel("Close");
    EXPECT_FALSE(f.prefs().open);
    EXPECT_FALSE(f.h->find("settings box"));
    f.open();
    EXPECT_EQ(f.prefs().page, "fonts");
    EXPECT_EQ(f.prefs().offset.x, 30);
    EXPECT_FALSE(f.h->findByText("Preview").empty());
    // `open` calls `showSettings` first and then overwrites the page, so the unknown text reaches
    // the dialog as it stands. Both the title and the body have to fall back to General.
    f.open("bogus");
    EXPECT_EQ(pageTitle(Messages(), "bogus"), "General");
    EXPECT_FALSE(f.h->findByText("General").empty());
    EXPECT_FALSE(f.h->findByText("Fallback Encoding").empty());
    // Escape closes it.
    f.h->key(keys::Escape);
    EXPECT_FALSE(f.prefs().open);
}

// A recording is faked by setting its `id` and the menu's paused flag by hand; the redraws then
// run the check that ends it.
TEST(SettingsDialog, LeavingTheShortcutsPageEndsARecording) {
    DialogFixture f;
    f.open("shortcuts");
    appMenu(*f.t).installed = false;
    f.prefs().rec.id = "save";
    appMenu(*f.t).paused = true;
    f.redraw();
    EXPECT_EQ(f.prefs().rec.id, "save") << "kept on its own page";
    f.clickLabel("Editor");
    EXPECT_TRUE(f.prefs().rec.id.empty());
    EXPECT_FALSE(appMenu(*f.t).paused);
    // Closing ends it too, the step running while the dialog is closed.
    f.prefs().page = "shortcuts";
    f.prefs().rec.id = "save";
    // The page is still "shortcuts", so only the cleared flag can end the recording here.
    f.prefs().open = false;
    f.redraw();
    EXPECT_TRUE(f.prefs().rec.id.empty());
}

// Steps add or take 1 and do not round: 13.5 goes to 14.5, and two steps down give 12.5.
TEST(SettingsDialog, AFontStepKeepsTheSizesFraction) {
    Settings s;
    s.FontSize = 13.5;
    DialogFixture f(s);
    f.open("fonts");
    f.clickLabel("Increase content font size");
    EXPECT_EQ(f.t->set->FontSize, 14.5f);
    f.clickLabel("Decrease content font size");
    f.clickLabel("Decrease content font size");
    EXPECT_EQ(f.t->set->FontSize, 12.5f);
}

// The interface size starts at its lower limit of 10 and the tab size at its upper limit of 8, so
// the first click on each has nowhere to go.
TEST(SettingsDialog, AStepAtItsLimitWritesNothing) {
    Settings s;
    s.UIFontSize = 10;
    s.TabSize = 8;
    DialogFixture f(s);
    f.open("fonts");
    f.clickLabel("Decrease interface font size");
    EXPECT_EQ(f.t->set->UIFontSize, 10);
    EXPECT_EQ(f.saves, 0);
    f.clickLabel("Increase interface font size");
    EXPECT_EQ(f.t->set->UIFontSize, 11);
    EXPECT_EQ(f.saves, 1);
    f.open("editor");
    f.clickLabel("Increase tab size");
    EXPECT_EQ(f.t->set->TabSize, 8);
    EXPECT_EQ(f.saves, 1);
    // A stored 0 lies below the range. The step down brings it to 1, which is a change and
    // therefore saves.
    f.t->set->TabSize = 0;
    f.redraw();
    f.clickLabel("Decrease tab size");
    EXPECT_EQ(f.t->set->TabSize, 1);
    EXPECT_EQ(f.saves, 2);
}

TEST(SettingsDialog, APopupOpensAboveTheDialogAndTakesEscapeFirst) {
    DialogFixture f;
    f.open();
    f.h->click(ui::Key("settings language"));
    auto items = ui::widgets::inOrder(f.h->findByRole(ui::Role::MenuItem));
    // "Follow System" and the two interface languages.
    ASSERT_EQ(items.size(), 3u);
    // The menu is hit above the dialog: a click on its item chooses it.
    f.h->key(keys::Escape);
    EXPECT_TRUE(f.h->findByRole(ui::Role::MenuItem).empty());
    EXPECT_TRUE(f.prefs().open) << "Escape closed only the popup";
    f.h->key(keys::Escape);
    EXPECT_FALSE(f.prefs().open);
    // Tab walks the dialog's controls and never leaves for the window below.
    f.open("editor");
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        f.h->key(keys::Tab);
        const ui::Node* n = f.h->window().focusedNode();
        ASSERT_TRUE(n) << "step " << i;
        if (n->access) seen.insert(std::string(n->access->label));
        const ui::Node* box = f.h->find("settings box");
        // Climbs from the focused node towards the root. It ends at the dialog's box, or at null
        // when the focus is outside the dialog.
        while (n && n != box)
            n = n->parent;
        EXPECT_TRUE(n) << "step " << i << " left the dialog";
    }
    // These two show that the walk really reached controls of the frame and of the page, and did
    // not stay on one node.
    EXPECT_TRUE(seen.contains("Close"));
    EXPECT_TRUE(seen.contains("Diff Target"));
}

// --- General and Appearance ---

TEST(SettingsDialog, LanguageAndEncodingShowTheStoredValues) {
    const auto languages = interfaceLanguages();
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[0].autonym, "English");
    EXPECT_EQ(languages[1].autonym, "简体中文");
    struct Case {
        std::string stored;
        std::size_t option;
    };
    // Option 0 follows the system, so a language stands one past its index: "zh-hans" is
    // languages[1] and option 2. Case is ignored, and a malformed or unsupported tag shows option
    // 0.
    for (const Case& c : {Case{"system", 0}, Case{"zh-hans", 2}, Case{"ZH-hans", 2}, Case{"en", 1},
                          Case{"not a tag!", 0}, Case{"fr", 0}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(languageOption(c.stored, languages), c.option);
    }
    const Messages m;
    // Names match without regard to case, and an unknown one shows as Western (Windows 1252).
    for (const auto& [stored, shown] : std::vector<std::pair<std::string, std::string>>{
             {"gbk", "GBK"},
             {"UTF-8", "UTF-8"},
             {"western (iso 8859-1)", "Western (ISO 8859-1)"},
             {"nonsense", "Western (Windows 1252)"}})
        EXPECT_EQ(fallbackShown(m, stored), shown) << stored;

    Settings s;
    s.Language = "not a tag!";
    s.FallbackEncoding = "GBK";
    DialogFixture f(s);
    f.open();
    EXPECT_EQ(f.valueOf("settings language"), "Follow System");
    EXPECT_EQ(f.valueOf("settings fallback encoding"), "GBK");
    f.choose(ui::Key("settings fallback encoding"), 2);  // GBK, already stored
    EXPECT_EQ(f.saves, 0);
    f.choose(ui::Key("settings fallback encoding"), 4);
    EXPECT_EQ(f.t->set->FallbackEncoding, "Big5");
    EXPECT_EQ(f.saves, 1);
    EXPECT_NE(f.file().find("\"fallback_encoding\": \"Big5\""), std::string::npos);
    // The malformed tag already showed as option 0, yet choosing that option still replaces the
    // stored text with "system".
    f.choose(ui::Key("settings language"), 0);
    EXPECT_EQ(f.t->set->Language, "system");
}

TEST(SettingsDialog, TheSettingsFileRowNeedsADataFolder) {
    {
        // The last argument leaves the fixture without a data folder, so there is no settings file
        // to offer.
        DialogFixture f({}, {1200, 800}, false);
        f.open();
        EXPECT_TRUE(f.h->findByText("Settings File").empty());
    }
    DialogFixture f;
    f.open();
    // The button closes the dialog and makes the settings file the window's current one.
    f.clickLabel("Open in Editor");
    EXPECT_FALSE(f.prefs().open);
    ASSERT_TRUE(f.a->current());
    EXPECT_EQ(f.a->current()->path, settingsPath(f.dir));
}

TEST(SettingsDialog, ThemeCardsMarkTheChosenSchemeAndInUseFollowsTheWindow) {
    Settings s;
    s.Appearance = "dark";
    // The name of a light scheme is stored for dark on purpose: the window must fall back to
    // GitHub Dark, and the card marked as chosen must be that one, not the stored name.
    s.DarkTheme = "GitHub Light";
    DialogFixture f(s);
    f.open("appearance");
    ASSERT_TRUE(f.view->scheme);
    EXPECT_EQ(f.view->scheme->name, "GitHub Dark");
    const auto* card = f.h->accessibility().findByLabel("GitHub Dark");
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->states & ui::states::Selected);
    // The vertical place of the first node with this text, or -1 when there is none.
    auto row = [&](std::string_view text) {
        auto found = f.h->findByText(text);
        return found.empty() ? -1.f : found.front()->rect.y;
    };
    EXPECT_NEAR(row("In Use"), row("Dark Theme"), 4) << "the tag stands on the dark section";
    EXPECT_EQ(f.h->findByText("In Use").size(), 1u);
    // A click on another dark card writes it; one on the chosen card nothing.
    f.clickLabel("GitHub Dark");
    // The stored name is still "GitHub Light", so the comparison goes by the scheme in effect, not
    // by the text in the settings.
    EXPECT_EQ(f.saves, 0);
    // Set behind the dialog's back, so it adds no save; the count of 1 below comes from the click
    // on "Dark" alone.
    f.t->set->Appearance = "light";
    f.redraw();
    EXPECT_EQ(f.view->scheme->name, "GitHub Light");
    EXPECT_NEAR(row("In Use"), row("Light Theme"), 4);
    f.clickLabel("Dark");
    EXPECT_EQ(f.t->set->Appearance, "dark");
    EXPECT_EQ(f.saves, 1);
}

// --- Fonts ---

TEST(SettingsDialog, FontListsAndSizes) {
    // The flag beside each name marks a monospaced family.
    platform::text::FakeTextSystem text(
        {.families = {{"A", false}, {"M", true}, {"B", false}, {"N", true}}});
    Tolva t;
    EXPECT_EQ(fontNames(t, text, false), (std::vector<std::string>{"", "A", "M", "B", "N"}));
    // Monospaced families move to the front, and both groups keep the platform's order. The empty
    // first entry is the slot for the default label.
    EXPECT_EQ(fontNames(t, text, true), (std::vector<std::string>{"", "M", "N", "A", "B"}));
    EXPECT_EQ(sizeText(13), "13");
    EXPECT_EQ(sizeText(13.5f), "13.5");
    // The float must be printed at its own precision; widened to double it would read
    // 0.10000000149011612.
    EXPECT_EQ(sizeText(0.1f), "0.1");

    Settings s;
    s.FontSize = 16;
    s.LinePaddingTop = 2;
    s.LinePaddingBottom = 2;
    DialogFixture f(s);
    f.open("fonts");
    EXPECT_EQ(f.accessValue("Interface Font"), "System Default");
    EXPECT_EQ(f.accessValue("Content Font"), "System Monospace");
    ASSERT_TRUE(f.prefs().preview);
    EXPECT_FLOAT_EQ(f.prefs().preview->LineHeight, 1.75f);
    EXPECT_TRUE(f.prefs().preview->ReadOnly);
    EXPECT_FALSE(f.h->findByText("16").empty());
    // Choosing the default label stores the empty text; a typed name is kept.
    f.t->set->UIFont = "Fake Sans";
    f.redraw();
    EXPECT_EQ(f.accessValue("Interface Font"), "Fake Sans");
    f.clickLabel("Interface Font");
    // Selects the whole name, so the typed text replaces it.
    f.h->key(keys::A, ui::mods::Primary);
    f.h->type("Nowhere Sans");
    EXPECT_EQ(f.t->set->UIFont, "Nowhere Sans");
    f.h->key(keys::A, ui::mods::Primary);
    f.h->type("System Default");
    EXPECT_EQ(f.t->set->UIFont, "");

    // A second window keeps its own sample over the one family list.
    const auto* list = f.t->fonts.get();
    editor::State* first = f.prefs().preview.get();
    // This drops the first window's harness, but the fixture keeps that window's state record and
    // the sample in it, so `first` stays valid for the comparison. From here on `redraw` draws the
    // second window.
    auto second = f.window({1200, 800});
    showSettings(f.prefsOf(*second));
    f.prefsOf(*second).page = "fonts";
    f.redraw();
    ASSERT_TRUE(f.prefsOf(*second).preview);
    EXPECT_NE(f.prefsOf(*second).preview.get(), first);
    EXPECT_EQ(f.t->fonts.get(), list);
}

// --- Editor ---

TEST(SettingsDialog, RulersSaveWhileTypingAndTidyOnLeaving) {
    DialogFixture f;
    f.open("editor");
    f.clickLabel("Rulers");
    f.h->type("8");
    EXPECT_EQ(f.t->set->Rulers, (std::vector<int64_t>{8}));
    EXPECT_EQ(f.saves, 1);
    f.h->type("0");
    EXPECT_EQ(f.t->set->Rulers, (std::vector<int64_t>{80}));
    EXPECT_EQ(f.saves, 2);
    // "80," still parses to the one column 80, so there is nothing new to save.
    f.h->type(",");
    EXPECT_EQ(f.saves, 2) << "the list is unchanged";
    f.h->type("120  9223372036854775807 -4");
    EXPECT_EQ(f.t->set->Rulers, (std::vector<int64_t>{80, 120, INT64_MAX}));
    EXPECT_EQ(f.prefs().rulers, "80,120  9223372036854775807 -4") << "kept while focused";
    f.h->key(keys::Tab);
    f.redraw();
    // Once the focus has left, the field shows the stored list in its formatted form: single
    // separators, and no -4.
    EXPECT_EQ(f.prefs().rulers, "80, 120, 9223372036854775807");
    EXPECT_NE(f.file().find("9223372036854775807"), std::string::npos);
}

TEST(SettingsDialog, WhiteSpaceShowsTheOptionOfItsMode) {
    struct Case {
        std::vector<std::string> stored;
        std::size_t option;
    };
    // "trailing" decides for option 2 even beside "selection", while an unknown word such as
    // "none" counts as option 0.
    const Case cases[] = {
        {{}, 0},          {{"selection"}, 1}, {{"trailing"}, 2}, {{"selection", "trailing"}, 2},
        {{"leading"}, 3}, {{"all"}, 3},       {{"none"}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(whiteSpaceOption(c.stored), c.option) << ::testing::PrintToString(c.stored);
    DialogFixture f;
    f.open("editor");
    // The option writes two words, not just the one it is recognised by.
    f.choose(ui::Key("settings select") / "White Space", 2);
    EXPECT_EQ(f.t->set->DrawWhiteSpace, (std::vector<std::string>{"trailing", "isolated"}));
}

TEST(SettingsDialog, IndentDiffTargetAndSwitchesSave) {
    Settings s;
    s.TranslateTabsToSpaces = true;
    DialogFixture f(s);
    f.open("editor");
    f.choose(ui::Key("settings select") / "Indent With", 0);
    EXPECT_FALSE(f.t->set->TranslateTabsToSpaces);
    EXPECT_EQ(f.file().find("translate_tabs_to_spaces"), std::string::npos);
    // Rules out that the key was missed only because no file had been written.
    EXPECT_FALSE(f.file().empty());
    f.choose(ui::Key("settings select") / "Indent With", 1);
    EXPECT_EQ(f.t->set->TranslateTabsToSpaces, std::optional<bool>(false));

    // The second choice finds "head" already stored and must not reload again.
    f.choose(ui::Key("settings select") / "Diff Target", 1);
    f.choose(ui::Key("settings select") / "Diff Target", 1);
    EXPECT_EQ(f.t->set->GitDiffTarget, "head");
    EXPECT_EQ(f.reloads.size(), 1u) << "HEAD chosen twice reloads once";

    const int before = f.saves;
    f.clickLabel("Line Numbers");
    EXPECT_FALSE(f.t->set->LineNumbers);
    f.clickLabel("Line Numbers");
    EXPECT_TRUE(f.t->set->LineNumbers);
    // Off and on again are two changes, so two saves.
    EXPECT_EQ(f.saves, before + 2);

    f.clickLabel("Unified");
    EXPECT_TRUE(f.t->set->DiffUnified);
    f.clickLabel("Unified");
    EXPECT_EQ(f.saves, before + 3) << "the chosen card writes nothing";
}

TEST(SettingsDialog, ABrokenFileKeepsChangesInMemoryOnly) {
    DialogFixture f;
    // With a load error set, the click still changes the setting in memory, but no file is
    // written.
    f.t->setErr = Error{"broken"};
    f.open("editor");
    f.clickLabel("Word Wrap");
    EXPECT_FALSE(f.t->set->WordWrap);
    EXPECT_TRUE(f.file().empty());
}

}  // namespace
}  // namespace tolva::app
