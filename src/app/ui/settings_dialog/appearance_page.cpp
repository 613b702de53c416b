/*
 * Builds the appearance page from the stored settings: a group with the colour mode and two
 * selects, then a grid of cards for the light themes and one for the dark. The mode control
 * reports its change while the page is being built, through `bound`. The selects and cards act
 * later from handlers, which therefore hold a weak pointer to the program instead of the dialog's
 * environment.
 */
#include <array>
#include <vector>

#include "app/model/settings/styles.h"
#include "app/model/theme/choice.h"
#include "app/ui/settings_dialog/controls.h"
#include "app/ui/settings_dialog/icons.h"
#include "app/ui/settings_dialog/pages.h"
#include "platform/ui/widgets/select.h"
#include "platform/ui/widgets/toggle_switch.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

// The position of a stored mode in appearanceModes(): "dark" gives 2, and a name not in the table
// gives 0, the system mode.
std::size_t modeIndex(std::string_view appearance) {
    const auto modes = appearanceModes();
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == appearance) return i;
    return 0;
}

ui::El modeRow(const DialogEnv& e, ui::Context& c) {
    const ui::Key key = "settings color mode";
    const Settings& set = *e.tolva.set;
    auto read = [&set] { return modeIndex(set.Appearance); };
    auto changed = [&e](const std::size_t& i) {
        const auto modes = appearanceModes();
        if (i < modes.size()) e.change([&](Settings& s) { s.Appearance = std::string(modes[i]); });
    };
    // A reference into state kept between builds, which the control writes to. With "light" stored
    // it holds 1; a click on Dark makes it 2, and the next build sees 2 against the 1 it showed,
    // calls `changed` and reads the settings again.
    std::size_t& selected = bound<std::size_t>(c, key, read, changed);
    // Texts and icons share their index with appearanceModes(), so the three orders have to change
    // together.
    const std::array<std::string, 3> texts = {e.m.SettingsSystem(), e.m.Light(), e.m.Dark()};
    const std::array<std::string_view, 3> svgs = {icons::system(), icons::light(), icons::dark()};
    std::array<widgets::Segment, 3> segments;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const ui::Color ink = i == selected ? e.ch.text : e.ch.muted;
        segments[i] = {.text = texts[i], .icon = e.iconId(svgs[i], 14, ink), .label = texts[i]};
    }
    // On a dark scheme the chosen segment is the panel colour moved 14 % towards the text colour;
    // on a light one the plain panel colour stands out from the bar's background.
    const ui::Color chosen = e.scheme.dark ? ui::mix(e.ch.panel, e.ch.text, 0.14f) : e.ch.panel;
    const widgets::SegmentStyles styles{.normal = {ui::Color(), e.ch.muted},
                                        .hovered = {e.ch.hover, e.ch.text},
                                        .selected = {chosen, e.ch.text}};
    const std::string label = e.m.SettingsMode();
    ui::El control = widgets::segmented(c, key, segments, selected, &styles)
                         .gap(2)
                         .padding(2)
                         .shrink(0)
                         .radius(7)
                         .background(e.ch.bg)
                         .border(1, e.ch.line)
                         .label(label);
    return settingsRow(e, label, e.m.SettingsModeDesc(), control);
}

// A select over a table of named rows storing the chosen name in `field`.
template <class Row>
ui::El namedSelect(const DialogEnv& e, ui::Context& c, std::string_view label,
                   std::span<const Row> rows, std::string Settings::*field) {
    std::vector<std::string> options;
    // A stored name missing from the table leaves the first row shown. The table needs at least
    // one row, as options[shown] is read below without a check.
    std::size_t shown = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        options.push_back((e.m.*rows[i].label)());
        if (rows[i].name == (*e.tolva.set).*field) shown = i;
    }
    // The span is copied but not its rows, so the table must outlive the handler.
    auto chosen = [t = e.tolva.weak_from_this(), rows, field](std::size_t i) {
        if (i >= rows.size()) return;
        changeLater(t, [&](Settings& s) { s.*field = std::string(rows[i].name); });
    };
    return settingsRow(e, label, {},
                       widgets::select(c, ui::Key("settings select") / label, options,
                                       options[shown], chosen, {.label = label, .width = 200}));
}

ui::El bar(std::optional<editor::TokenStyle> style, float width) {
    return ui::box().size(width, 4).radius(2).background(style ? style->Color : ui::Color());
}

// The kinds and widths of the miniature's bars, line by line.
struct BarSpec {
    // Index into the scheme's `tokens`, whose entry gives the bar its colour.
    int kind;
    // In pixels; 0 means there is no bar, as in the third line, which has only one.
    float width;
};
constexpr BarSpec kLines[3][2] = {{{1, 14}, {3, 34}}, {{2, 20}, {8, 28}}, {{11, 44}, {0, 0}}};

ui::El themes(const DialogEnv& e, ui::Context& c, bool dark) {
    const Settings& set = *e.tolva.set;
    const theme::Scheme& chosen = theme::schemeFor({"", set.LightTheme, set.DarkTheme}, dark);
    ui::El cards = ui::grid({ui::Track::fr(), ui::Track::fr(), ui::Track::fr(), ui::Track::fr()})
                       .fillWidth()
                       .columnGap(12)
                       .rowGap(12);
    for (const theme::Scheme& s : theme::schemes()) {
        if (s.dark != dark) continue;
        // Compares addresses, not names, so schemeFor has to return an element of theme::schemes()
        // for a card to show as selected.
        const bool selected = &s == &chosen;
        // Whether the card is selected is fixed when it is built; pressing the current theme's
        // card stores nothing.
        auto pick = [t = e.tolva.weak_from_this(), name = s.name, dark, selected] {
            if (selected) return;
            changeLater(t, [&](Settings& st) { (dark ? st.DarkTheme : st.LightTheme) = name; });
        };
        cards.child(choiceCard(e, c, s.name, selected, ui::ActionFn::make(c.arena(), pick),
                               themePicture(s)));
    }
    const std::string title = dark ? e.m.SettingsDarkTheme() : e.m.SettingsLightTheme();
    // The tag goes to the group whose darkness equals that of the scheme now showing, so one of
    // the two grids carries it.
    return ui::column()
        .fillWidth()
        .gap(10)
        .child(heading(e, title, dark == e.scheme.dark))
        .child(cards);
}

}  // namespace

// The order is a contract with modeRow, which uses the index for its texts and icons. The array is
// static, so the span stays valid after the call.
std::span<const std::string_view> appearanceModes() {
    static constexpr std::array<std::string_view, 3> modes = {"system", "light", "dark"};
    return modes;
}

// Takes its colours from `s` alone, so each card shows its own theme whichever one is active.
ui::El themePicture(const theme::Scheme& s) {
    ui::El pic = ui::column().fillWidth().height(58).padding(12, 10).gap(7).background(s.bg);
    for (const auto& line : kLines) {
        ui::El r = ui::row().gap(4);
        for (const BarSpec& b : line)
            if (b.width > 0) r.child(bar(s.tokens[std::size_t(b.kind)], b.width));
        pic.child(r);
    }
    return pic;
}

void appearancePage(const DialogEnv& e, ui::Context& c, ui::El column) {
    const ui::El rows[] = {
        modeRow(e, c),
        namedSelect(e, c, e.m.SettingsLayoutStyle(), layoutStyleTable(), &Settings::LayoutStyle),
        namedSelect(e, c, e.m.SettingsFileIcons(), fileIconSetTable(), &Settings::FileIcons)};
    column.child(settingsGroup(e, rows));
    column.child(themes(e, c, false));
    column.child(themes(e, c, true));
}

}  // namespace tolva::app
