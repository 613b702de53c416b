/*
 * Builds the shared controls of the settings pages from the environment's colours and font size.
 * They store no setting: values come in as arguments and actions go out through the callbacks. The
 * one that keeps state is dragBand, which remembers the pointer between frames and moves the
 * dialog's offset. Where a control reacts to hovering, it asks for the pointer under the same key
 * that its element gets, and the two must stay equal.
 */
#include "app/ui/settings_dialog/controls.h"

#include <algorithm>

#include "app/ui/settings_dialog/icons.h"
#include "platform/ui/widgets/button.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

constexpr ui::Color kWhite = ui::Color::rgb(0xffffff);

// The background of a control of the dialog under the pointer.
ui::Color hoverOf(const DialogEnv& e) {
    // Moves 6 % from the panel colour to the text colour, so the same formula darkens a light
    // scheme's controls and lightens a dark one's.
    return ui::mix(e.ch.panel, e.ch.text, 0.06f);
}

}  // namespace

ui::El dragBand(const DialogEnv& e, ui::Context& c, ui::Key key, ui::El el) {
    // The pointer's last position while the band is dragged, so that each
    // frame adds only the movement since the one before.
    struct Drag {
        bool on = false;
        ui::Point last;
    };
    Drag& d = c.state<Drag>(key);
    const ui::PointerInfo p = c.pointer(key);
    if (p.pressed && p.dragging) {
        // A drag is measured from the press, so the movement made before it counted as a drag is
        // not lost. Pressed at x 100, a first drag frame at 104 adds 4 and the next at 110 adds 6,
        // 10 in all.
        if (!d.on) d.last = p.pressAt;
        e.prefs.offset.x += p.window.x - d.last.x;
        e.prefs.offset.y += p.window.y - d.last.y;
        d.last = p.window;
    }
    // Falls back to false on release, which makes the next drag start from its own press and not
    // from where the last one ended.
    d.on = p.pressed && p.dragging;
    // With a font size of 14 the height is the minimum, 48, as 16 + 24 is less; with 30 it is 32 +
    // 24 = 56.
    return el.key(key)
        .fillWidth()
        .height(std::max(48.f, e.size(2) + 24))
        .shrink(0)
        .align(ui::Align::Center)
        .onClick([](int) {});
}

ui::El settingsGroup(const DialogEnv& e, std::span<const ui::El> rows) {
    ui::El group = ui::column()
                       .fillWidth()
                       .gap(1)
                       .radius(8)
                       .border(1, e.ch.line)
                       .background(ui::mix(e.ch.panel, e.ch.text, 0.02f))
                       .clip();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Dividers go between rows only: three rows give two, one row gives none.
        if (i > 0) group.child(ui::box().fillWidth().height(1).background(e.ch.line));
        group.child(rows[i]);
    }
    // Replaces the gap of 1 set above, leaving the divider as the only thing between two rows.
    return group.gap(0);
}

ui::El settingsRow(const DialogEnv& e, std::string_view label, std::string_view description,
                   ui::El control) {
    // The zero minimum width lets long words wrap or shrink instead of pushing the control out of
    // the row.
    ui::El words = ui::column().grow().minWidth(0).gap(2).child(ui::text(label).color(e.ch.text));
    if (!description.empty())
        words.child(ui::text(description).fontSize(e.size(-1)).color(e.ch.muted).maxLines(2));
    return ui::row()
        .fillWidth()
        .minHeight(52)
        .padding(10, 14)
        .gap(16)
        .align(ui::Align::Center)
        .child(words)
        .child(control);
}

ui::El tag(const DialogEnv& e, std::string_view text) {
    return ui::box()
        .padding(1, 6)
        .radius(4)
        .background(ui::withAlpha(e.scheme.accent, 0.16f))
        .shrink(0)
        .child(ui::text(text).fontSize(e.size(-2)).color(e.ch.text));
}

ui::El heading(const DialogEnv& e, std::string_view title, bool inUse) {
    ui::El h = ui::row()
                   .gap(8)
                   .align(ui::Align::Center)
                   .child(ui::text(title).weight(700).color(e.ch.text));
    if (inUse) h.child(tag(e, e.m.SettingsInUse()));
    return h;
}

ui::El button(const DialogEnv& e, ui::Context& c, std::string_view label, ui::ActionFn onClick) {
    // The label is the identity: two buttons with equal labels in the same place would share their
    // hover state.
    const ui::Key key = ui::Key("settings button") / label;
    const bool hovered = c.pointer(key).hovered;
    // The text lets the pointer through, so hovering and clicks belong to the button. The height
    // follows the font: 28 at size 13, 35 at size 20.
    return widgets::bareButton(c, key, ui::text(label).color(e.ch.text).passThrough(), onClick,
                               {.label = label})
        .height(std::max(28.f, e.fs + 15))
        .padding(0, 12)
        .shrink(0)
        .radius(6)
        .border(1, e.ch.line)
        .background(hovered ? hoverOf(e) : e.ch.panel)
        .justify(ui::Justify::Center)
        .align(ui::Align::Center)
        .transition();
}

ui::El stepper(const DialogEnv& e, ui::Context& c, ui::Key key, std::string_view value,
               std::string_view smaller, std::string_view larger, ui::Fn<void(int)> step) {
    // At font size 14 this is 27, and the step buttons are 29 wide; their width does not go below
    // 28.
    const float h = std::max(26.f, e.fs + 13);
    auto stepButton = [&](int by, std::string_view label, std::string_view svg) {
        // The step, -1 or +1, is part of the key, so the two buttons hover separately.
        const ui::Key k = key / by;
        const bool hovered = c.pointer(k).hovered;
        return widgets::bareButton(c, k, e.icon(svg, 12, e.ch.text).passThrough(),
                                   [step, by] { step(by); }, {.label = label})
            .size(std::max(28.f, h + 2), h)
            .justify(ui::Justify::Center)
            .align(ui::Align::Center)
            .background(hovered ? hoverOf(e) : ui::Color())
            .transition();
    };
    // The minimum width holds the buttons still while the value changes between short numbers.
    ui::El shown = ui::box()
                       .minWidth(40)
                       .height(h)
                       .padding(0, 6)
                       .justify(ui::Justify::Center)
                       .align(ui::Align::Center)
                       .borderLeft(1, e.ch.line)
                       .borderRight(1, e.ch.line)
                       .child(ui::text(value).color(e.ch.text));
    return ui::row()
        .key(key)
        .shrink(0)
        .align(ui::Align::Center)
        .radius(6)
        .border(1, e.ch.line)
        .background(e.ch.panel)
        .clip()
        .child(stepButton(-1, smaller, icons::minus()))
        .child(shown)
        .child(stepButton(+1, larger, icons::plus()));
}

ui::El choiceCard(const DialogEnv& e, ui::Context&, std::string_view label, bool selected,
                  ui::ActionFn onClick, ui::El picture) {
    // The badge is placed absolutely within this area, so selecting a card does not move its
    // picture.
    ui::El area = ui::column().fillWidth().borderBottom(1, e.ch.line).child(picture);
    if (selected)
        area.child(ui::box()
                       .absolute()
                       .top(6)
                       .right(6)
                       .size(16, 16)
                       .radius(8)
                       .background(e.scheme.accent)
                       .justify(ui::Justify::Center)
                       .align(ui::Align::Center)
                       .passThrough()
                       .child(e.icon(icons::check(), 10, kWhite)));
    ui::El caption =
        ui::text(label).fontSize(e.size(-1)).color(e.ch.text).maxLines(2).passThrough();
    // A column of its own rather than a button's row, so that the caption
    // wraps within the card's width and the card grows to hold both lines.
    auto press = [onClick] {
        if (onClick) onClick();
    };
    // Click, Enter and Space run the same `press`, which tolerates an empty action. The role,
    // label and state set here by hand are what makes a plain column act as a button.
    ui::El card = ui::column()
                      .key(ui::Key(label))
                      .role(ui::Role::Button)
                      .label(label)
                      .states(selected ? ui::states::Selected : ui::states::None)
                      .focusable()
                      .cursor(ui::Cursor::Hand)
                      .onClick([press](int) { press(); })
                      .shortcut(ui::mods::None, ui::keys::Enter, press)
                      .shortcut(ui::mods::None, ui::keys::Space, press)
                      .radius(8)
                      .border(1, selected ? e.scheme.accent : e.ch.line)
                      .background(e.ch.panel)
                      .clip()
                      .child(area)
                      .child(ui::box().fillWidth().padding(7, 10).child(caption));
    // A shadow without offset or blur, spread by 1, draws the ring outside the border, so the
    // card's size is the same whether selected or not.
    if (selected) card.shadow({{0, 0}, 0, 1, e.scheme.accent});
    return card;
}

}  // namespace tolva::app
