/*
 * Builds the editor page: four groups of rows and the two diff layout cards, each showing what the
 * settings hold now. Changes are stored in two ways. Switches and the rulers field notice them
 * while the page is built and call `e.change`; selects, the stepper and the cards act from
 * handlers that run later, so these hold a weak pointer to the program and not the environment.
 * Selects deal in indexes, which ties the order of each label list to the code that turns the
 * index back into a value.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/model/settings/styles.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "app/ui/settings_dialog/controls.h"
#include "app/ui/settings_dialog/pages.h"
#include "app/ui/settings_dialog/rulers.h"
#include "platform/ui/widgets/select.h"
#include "platform/ui/widgets/text_input.h"
#include "platform/ui/widgets/toggle_switch.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

}  // namespace

// The 176 × 76 drawings of the two diff layouts (below).
ui::El layoutDrawing(const DialogEnv& e, bool unified);

namespace {

using Mutate = void (*)(Settings&, std::size_t);

// A switch bound to a flag of the settings; every toggle stores and saves.
ui::El flagSwitch(const DialogEnv& e, ui::Context& c, std::string_view label,
                  bool Settings::*flag) {
    // The label is part of the key, so two switches with the same label would share one state.
    const ui::Key key = ui::Key("settings switch") / label;
    const Settings& set = *e.tolva.set;
    // The lambdas may capture by reference because `bound` runs them before it returns and keeps
    // neither. If the flag was shown as false and the switch wrote true, this build stores true
    // before it reads the flag again.
    bool& on = bound<bool>(
        c, key, [&] { return set.*flag; },
        [&](const bool& v) { e.change([&](Settings& s) { s.*flag = v; }); });
    return widgets::toggleSwitch(c, key, on, {}).label(label);
}

ui::El switchRow(const DialogEnv& e, ui::Context& c, std::string_view label,
                 std::string_view description, bool Settings::*flag) {
    return settingsRow(e, label, description, flagSwitch(e, c, label, flag));
}

// A select of `options` showing option `shown`; a choice calls `chosen` on a
// handler that outlives the frame.
ui::El choiceRow(const DialogEnv& e, ui::Context& c, std::string_view label,
                 std::string_view description, std::vector<std::string> options, std::size_t shown,
                 std::function<void(std::size_t)> chosen) {
    // An index beyond the options shows an empty text instead of reading past the end.
    const std::string text = shown < options.size() ? options[shown] : std::string();
    return settingsRow(e, label, description,
                       widgets::select(c, ui::Key("settings select") / label, options, text,
                                       std::move(chosen), {.label = label, .width = 200}));
}

// A select whose choice stores through `mutate` and saves.
ui::El mutateRow(const DialogEnv& e, ui::Context& c, std::string_view label,
                 std::string_view description, std::vector<std::string> options, std::size_t shown,
                 Mutate mutate) {
    // `mutate` is a plain function pointer, so what is passed in cannot capture anything of the
    // frame and stays valid when the choice is made later. It gets the raw index and has to deal
    // with one out of range itself.
    auto chosen = [t = e.tolva.weak_from_this(), mutate](std::size_t i) {
        changeLater(t, [&](Settings& s) { mutate(s, i); });
    };
    return choiceRow(e, c, label, description, std::move(options), shown, chosen);
}

ui::El rulersField(const DialogEnv& e, ui::Context& c) {
    SettingsPrefs& p = e.prefs;
    // The text follows the settings only while the field is without focus. During typing it is
    // left alone; otherwise a half-written list would be reformatted under the caret at each
    // build.
    if (!p.ruler.focused()) p.rulers = formatRulers(e.tolva.set->Rulers);
    const std::string label = e.m.SettingsRulers();
    auto r = widgets::textInput(c, "settings rulers", p.rulers, {.label = label, .width = 200});
    // Ties the field to the handle that the focus test above asks on the next build.
    r.el.handle(p.ruler);
    if (r.changed) {
        auto parsed = parseRulers(p.rulers);
        // Edits that still parse to the stored list, such as those that only alter the spelling,
        // save nothing.
        if (parsed != e.tolva.set->Rulers) e.change([&](Settings& s) { s.Rulers = parsed; });
    }
    return settingsRow(e, label, {}, r.el);
}

// Calls each message getter on `m`, keeping the order given, so a label's position is the option's
// index.
std::vector<std::string> labelsOf(const Messages& m, std::initializer_list<Label> labels) {
    std::vector<std::string> out;
    for (Label l : labels)
        out.push_back((m.*l)());
    return out;
}

ui::El whiteSpaceRow(const DialogEnv& e, ui::Context& c) {
    using M = Messages;
    // The four labels stand in the order of whiteSpaceChoices(): none, selection, trailing, all.
    // Reordering one list without the other would store a different mode from the one picked.
    return mutateRow(e, c, e.m.SettingsWhiteSpace(), {},
                     labelsOf(e.m, {&M::SettingsWhiteSpaceNone, &M::SettingsWhiteSpaceSelection,
                                    &M::SettingsWhiteSpaceTrailing, &M::SettingsWhiteSpaceAll}),
                     whiteSpaceOption(e.tolva.set->DrawWhiteSpace), [](Settings& s, std::size_t i) {
                         const auto choices = whiteSpaceChoices();
                         if (i < choices.size()) s.DrawWhiteSpace = choices[i];
                     });
}

ui::El cursorRow(const DialogEnv& e, ui::Context& c) {
    std::vector<std::string> options;
    // A stored style that is not in the table shows the first option; the setting itself stays as
    // it is until a choice is made.
    std::size_t shown = 0;
    const auto styles = cursorStyleTable();
    for (std::size_t i = 0; i < styles.size(); ++i) {
        options.push_back((e.m.*styles[i].label)());
        if (styles[i].name == e.tolva.set->CursorStyle) shown = i;
    }
    return mutateRow(e, c, e.m.SettingsCursorStyle(), {}, std::move(options), shown,
                     [](Settings& s, std::size_t i) {
                         // Fetched again because a lambda that becomes a function pointer cannot
                         // capture `styles`.
                         const auto all = cursorStyleTable();
                         if (i < all.size()) s.CursorStyle = std::string(all[i].name);
                     });
}

ui::El typingRow(const DialogEnv& e, ui::Context& c) {
    using M = Messages;
    // Any stored mode other than "rampage" is shown as normal, and any index other than 1 stores
    // "normal".
    return mutateRow(
        e, c, e.m.SettingsTypingMode(), {}, labelsOf(e.m, {&M::TypingNormal, &M::TypingRampage}),
        e.tolva.set->TypingMode == "rampage" ? 1 : 0,
        [](Settings& s, std::size_t i) { s.TypingMode = i == 1 ? "rampage" : "normal"; });
}

ui::El tabSizeRow(const DialogEnv& e, ui::Context& c) {
    // Shown as stored, without clamping, so a size of 100 in the settings reads 100 until it is
    // stepped.
    const int64_t now = e.tolva.set->TabSize;
    auto step = [t = e.tolva.weak_from_this()](int by) {
        auto tolva = t.lock();
        if (!tolva) return;
        // Read when the button is pressed, not when the page was built, so two quick presses count
        // twice. A stored 100 stepped by -1 becomes 16, then 15, then 8; a stored -50 stepped by
        // +1 becomes -8, then -7, then 1. The inner clamp also keeps the addition from
        // overflowing.
        const int64_t was = tolva->set->TabSize;
        // Saturating, so a stored size far out of range steps into it.
        const int64_t next = std::clamp<int64_t>(std::clamp<int64_t>(was, -8, 16) + by, 1, 8);
        // At the ends nothing is saved: 8 stepped by +1 is clamped back to 8.
        if (next != was) changeSettings(*tolva, [&](Settings& s) { s.TabSize = next; });
    };
    return settingsRow(
        e, e.m.SettingsTabSize(), e.m.SettingsTabSizeDesc(),
        stepper(e, c, "settings tab size", std::to_string(now), e.m.SettingsTabSizeSmaller(),
                e.m.SettingsTabSizeLarger(), ui::Fn<void(int)>::make(c.arena(), step)));
}

ui::El indentRow(const DialogEnv& e, ui::Context& c) {
    using M = Messages;
    // Three states in an optional: unset follows the language (0), false means tabs (1) and true
    // means spaces (2). The `spaces` test has to come before the dereference. The lambda below is
    // the exact reverse.
    const auto& spaces = e.tolva.set->TranslateTabsToSpaces;
    return mutateRow(
        e, c, e.m.SettingsIndentWith(), e.m.SettingsIndentWithDesc(),
        labelsOf(e.m, {&M::SettingsFollowLanguage, &M::SettingsTabs, &M::SettingsSpaces}),
        !spaces   ? 0
        : *spaces ? 2
                  : 1,
        [](Settings& s, std::size_t i) {
            s.TranslateTabsToSpaces = i == 0 ? std::nullopt : std::optional<bool>(i == 2);
        });
}

ui::El diffTargetRow(const DialogEnv& e, ui::Context& c) {
    using M = Messages;
    // Not a mutateRow, because the windows have to be reloaded after the setting is stored.
    auto chosen = [t = e.tolva.weak_from_this()](std::size_t i) {
        auto tolva = t.lock();
        if (!tolva) return;
        const std::string target = i == 1 ? "head" : "index";
        // Choosing the current target again neither saves nor reloads the windows.
        if (tolva->set->GitDiffTarget == target) return;
        // Stored before the loop below, so that the reload works with the new target. The reload
        // itself is a slot that may be unset, in which case only the setting changes.
        changeSettings(*tolva, [&](Settings& s) { s.GitDiffTarget = target; });
        // The change gutters take their new bases.
        if (const auto& reload = tolva->services().settings.reloadChanged)
            for (const auto& w : tolva->wins)
                reload(*w);
    };
    return choiceRow(e, c, e.m.SettingsGitDiffTarget(), {},
                     labelsOf(e.m, {&M::SettingsGitDiffIndex, &M::SettingsGitDiffHead}),
                     e.tolva.set->GitDiffTarget == "head" ? 1 : 0, chosen);
}

// A block of the page: its heading and its group of rows.
ui::El block(const DialogEnv& e, std::string_view title, std::span<const ui::El> rows) {
    // Passes false for the heading's tag, as these blocks are not alternatives of which one is in
    // use.
    return ui::column()
        .fillWidth()
        .gap(10)
        .child(heading(e, title, false))
        .child(settingsGroup(e, rows));
}

ui::El diffLayout(const DialogEnv& e, ui::Context& c) {
    ui::El cards =
        ui::grid({ui::Track::fr(), ui::Track::fr()}).fillWidth().columnGap(12).rowGap(12);
    const std::array<std::string, 2> labels = {e.m.CompareSideBySide(), e.m.CompareUnified()};
    // false comes first, so side by side is the left card; the same flag picks the label, the
    // drawing and the value stored.
    for (bool unified : {false, true}) {
        const bool selected = e.tolva.set->DiffUnified == unified;
        // `selected` is the state at build time, so pressing the card already chosen stores
        // nothing.
        auto pick = [t = e.tolva.weak_from_this(), unified, selected] {
            if (!selected) changeLater(t, [&](Settings& s) { s.DiffUnified = unified; });
        };
        ui::El picture = ui::box()
                             .fillWidth()
                             .height(96)
                             .justify(ui::Justify::Center)
                             .align(ui::Align::Center)
                             .background(e.scheme.bg)
                             .child(layoutDrawing(e, unified));
        cards.child(choiceCard(e, c, labels[unified ? 1 : 0], selected,
                               ui::ActionFn::make(c.arena(), pick), picture));
    }
    return ui::column()
        .fillWidth()
        .gap(10)
        .child(heading(e, e.m.SettingsDiffLayout(), false))
        .child(cards);
}

}  // namespace

// The lists that the white space options store, by option index. They are static, so the returned
// span stays valid for callers.
std::span<const std::vector<std::string>> whiteSpaceChoices() {
    static const std::array<std::vector<std::string>, 4> choices = {
        std::vector<std::string>{}, std::vector<std::string>{"selection"},
        std::vector<std::string>{"trailing", "isolated"}, std::vector<std::string>{"all"}};
    return choices;
}

// Finds the option for the stored list by comparing what the lists mean to the editor, not their
// words. A list written differently but giving the same mode as {"trailing", "isolated"} thus
// shows option 2; one that matches none of the four shows option 0.
std::size_t whiteSpaceOption(std::span<const std::string> drawWhiteSpace) {
    const auto choices = whiteSpaceChoices();
    const editor::Whitespace stored = mode(drawWhiteSpace);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (mode(choices[i]) == stored) return i;
    return 0;
}

void editorPage(const DialogEnv& e, ui::Context& c, ui::El column) {
    const Messages& m = e.m;
    // The entries are built from left to right, so the order in this list is the order of the rows
    // on the page.
    const ui::El display[] = {
        switchRow(e, c, m.MenuWordWrap(), {}, &Settings::WordWrap),
        rulersField(e, c),
        whiteSpaceRow(e, c),
        switchRow(e, c, m.SettingsLineNumbers(), {}, &Settings::LineNumbers),
        switchRow(e, c, m.SettingsHighlightLine(), {}, &Settings::HighlightLine),
        switchRow(e, c, m.SettingsIndentGuides(), {}, &Settings::DrawIndentGuides),
        switchRow(e, c, m.SettingsScrollPastEnd(), {}, &Settings::ScrollPastEnd),
        switchRow(e, c, m.SettingsScrollBars(), {}, &Settings::ShowScrollBars),
        cursorRow(e, c),
        switchRow(e, c, m.SettingsAutoComplete(), {}, &Settings::AutoComplete),
        typingRow(e, c)};
    const ui::El indentation[] = {
        tabSizeRow(e, c), indentRow(e, c),
        switchRow(e, c, m.SettingsDetectIndentation(), m.SettingsDetectIndentationDesc(),
                  &Settings::DetectIndentation)};
    const ui::El onSave[] = {
        switchRow(e, c, m.SettingsTrimWhiteSpace(), m.SettingsTrimWhiteSpaceDesc(),
                  &Settings::TrimTrailingWhiteSpaceOnSave),
        switchRow(e, c, m.SettingsEnsureNewline(), m.SettingsEnsureNewlineDesc(),
                  &Settings::EnsureNewlineAtEOFOnSave)};
    const ui::El git[] = {switchRow(e, c, m.SettingsInlineBlame(), {}, &Settings::InlineBlame),
                          diffTargetRow(e, c)};
    // Each call returns the column it added to, so the blocks appear in this order with the diff
    // layout last.
    column.child(block(e, m.SettingsDisplay(), display))
        .child(block(e, m.SettingsIndentation(), indentation))
        .child(block(e, m.SettingsOnSave(), onSave))
        .child(block(e, m.ShortcutGroupGit(), git))
        .child(diffLayout(e, c));
}

}  // namespace tolva::app

namespace tolva::app {
namespace {

// Fixed colours, not the scheme's; drawn at 22 % they tint the scheme's background behind the
// drawing.
constexpr ui::Color kRemoved = ui::Color::rgb(0xe5534b);
constexpr ui::Color kAdded = ui::Color::rgb(0x2da44e);

// A code line of the drawings: the number bar at `x`, the code bar 11 right
// of it, `width` wide.
struct CodeLine {
    // The three values are in pixels from the drawing's top left corner; both bars are 3 high.
    float x;
    float y;
    float width;
};
// A changed line's band.
struct Band {
    // Bands use the same coordinates as the code lines and are 11 high.
    float x;
    float y;
    float width;
    bool added;
};

// Lines are 12 apart, and the right half repeats the left at x + 89. The left has no line at y 54
// where the right has one: an added line without a counterpart.
constexpr CodeLine kSideLines[] = {{4, 6, 40},   {4, 18, 28},  {4, 30, 52},  {4, 42, 36},
                                   {4, 66, 24},  {93, 6, 40},  {93, 18, 28}, {93, 30, 48},
                                   {93, 42, 52}, {93, 54, 32}, {93, 66, 24}};
// A band starts 4 above its line, which centres the line in it: the line at y 30 covers 30 to 33,
// its band 26 to 37. That leaves 1 pixel before the next band at 38.
constexpr Band kSideBands[] = {{0, 26, 87, false},
                               {0, 38, 87, false},
                               {89, 26, 87, true},
                               {89, 38, 87, true},
                               {89, 50, 87, true}};
// One column over the full width: the removed lines at y 30 and 42 come first, then the added ones
// at 54 and 66.
constexpr CodeLine kUnifiedLines[] = {{4, 6, 40},  {4, 18, 28}, {4, 30, 52},
                                      {4, 42, 44}, {4, 54, 36}, {4, 66, 24}};
constexpr Band kUnifiedBands[] = {
    {0, 26, 176, false}, {0, 38, 176, false}, {0, 50, 176, true}, {0, 62, 176, true}};

}  // namespace

ui::El layoutDrawing(const DialogEnv& e, bool unified) {
    const ui::Color ink = e.ch.text;
    // Captures the colour and the flag by value, since painting happens after this function has
    // returned and must not refer to `e`.
    return ui::painter([ink, unified](ui::Painter& p, const ui::PaintArgs& a) {
               // The tables count from 0, so the box's origin is added to each position.
               const ui::Point o = a.box.origin();
               const ui::Radii round{1.5f, 1.5f, 1.5f, 1.5f};
               const std::span<const Band> bands = unified ? std::span<const Band>(kUnifiedBands)
                                                           : std::span<const Band>(kSideBands);
               const std::span<const CodeLine> lines =
                   unified ? std::span<const CodeLine>(kUnifiedLines)
                           : std::span<const CodeLine>(kSideLines);
               // Bands are painted before the code lines, which would otherwise be tinted by them.
               for (const Band& b : bands)
                   p.fill({o.x + b.x, o.y + b.y, b.width, 11},
                          ui::withAlpha(b.added ? kAdded : kRemoved, 0.22f));
               // The divider takes x 87, between the left half, 0 to 87, and the right, 89 to 176.
               if (!unified) p.fill({o.x + 87, o.y, 1, 76}, ui::withAlpha(ink, 0.15f));
               for (const CodeLine& l : lines) {
                   p.fill({o.x + l.x, o.y + l.y, 6, 3}, ui::withAlpha(ink, 0.3f), round);
                   // Starts 11 right of the number bar's left edge, which leaves 5 between the
                   // two; the longest on the right ends at 93 + 11 + 52 = 156, inside the 176.
                   p.fill({o.x + l.x + 11, o.y + l.y, l.width, 3}, ui::withAlpha(ink, 0.6f), round);
               }
           })
        .size(176, 76);
}

}  // namespace tolva::app
