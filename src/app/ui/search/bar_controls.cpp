/*
 * Builds the toggles, fields and buttons of a search bar and moves the focus among them with Tab.
 * The look is computed once per build and handed to each control. Tab works across two builds: the
 * shortcut handler stores the hash of the next control's key and asks for a rebuild, then
 * `tabField` gives the focus to the control with that key. A control that skips `tabField`, or
 * whose key is not in the list given to `tabBetween`, falls out of that cycle.
 */
#include "app/ui/search/bar_controls.h"

#include <algorithm>
#include <cstdint>

#include "app/model/theme/derive.h"
#include "platform/ui/widgets/button.h"

namespace tolva::app::search {

namespace widgets = platform::ui::widgets;

BarSizes barSizes(const ui::Context& c) {
    const float f = c.theme().fontSize;
    // A font size of 13 gives 24, 12 and 13; at 8 both minimums apply and give 24 and 8.
    return {std::max(24.f, f + 11), std::max(8.f, f - 1), f};
}

BarLook barLook(ui::Context& c, const theme::Scheme& scheme) {
    // The look keeps a reference to `scheme`, so it must not outlive it.
    return {scheme, theme::chrome(scheme), barSizes(c)};
}

std::string_view frameText(ui::Context& c, const std::string& s) {
    return c.arena().copy(s);
}

ui::El barToggle(ui::Context& c, const BarLook& l, ui::Key key, std::string_view glyph,
                 std::string_view label, bool& on) {
    widgets::ButtonOptions o;
    o.label = label;
    o.tooltip = label;
    o.keepFocus = true;
    // The click handler writes through this pointer after the build, so `on` must be a lasting
    // setting and not a local of the caller.
    bool* flag = &on;
    const bool hovered = c.pointer(key).hovered;
    ui::El g = ui::text(glyph).fontSize(l.size.s).color(on ? l.ch.text : l.ch.muted).passThrough();
    // The accent tint of a switched-on toggle takes precedence over the hover colour.
    ui::Color bg =
        on ? ui::withAlpha(l.scheme.accent, 0.25f) : (hovered ? l.ch.hover : ui::Color{});
    ui::El toggle = widgets::bareButton(
        c, key, g, ui::ActionFn::make(c.arena(), [flag] { *flag = !*flag; }), o);
    return tabField(c, key, toggle)
        .size(28, l.size.h)
        .shrink(0)
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .radius(3)
        .background(bg)
        .transition();
}

ui::El styleInput(ui::El el, const BarLook& l) {
    return el.grow()
        .minWidth(120)
        .height(l.size.h)
        .padding(0, 8)
        .background(l.scheme.bg)
        .border(1, l.ch.line)
        .radius(3);
}

widgets::TextInputResult barInput(ui::Context& c, const BarLook& l, ui::Key key, std::string& value,
                                  std::string_view placeholder) {
    widgets::TextInputOptions o;
    o.placeholder = placeholder;
    o.label = placeholder;
    o.grow = true;
    o.noFocusRing = true;
    o.escape = true;
    widgets::TextInputResult in = widgets::textInput(c, key, value, o);
    // The results are dropped because an element is a handle: the focus and styling also apply to
    // `in.el`.
    styleInput(tabField(c, key, in.el), l);
    return in;
}

namespace {

// Where Tab sends the focus at the next build: a control's key hash, or 0.
std::uint64_t& tabTarget(ui::Context& c) {
    return c.state<std::uint64_t>("tolva.search.tab target");
}

}  // namespace

void tabBetween(ui::Context& c, ui::El bar, std::span<const ui::Key> controls) {
    // The keys live as long as the frame's handlers.
    ui::Key* keys = c.arena().array<ui::Key>(controls.size());
    std::copy(controls.begin(), controls.end(), keys);
    const size_t n = controls.size();
    ui::Context* ctx = &c;
    auto step = [ctx, keys, n](int by) {
        return [ctx, keys, n, by] {
            if (n == 0) return;
            size_t at = 0;
            while (at < n && !ctx->hasFocus(keys[at]))
                ++at;
            // From elsewhere in the bar Tab goes to the first control.
            const size_t next = at == n ? 0 : (at + size_t(int(n) + by)) % n;
            tabTarget(*ctx) = keys[next].hash();
            ctx->rebuild();
        };
    };
    bar.shortcut(ui::mods::None, ui::keys::Tab, step(1))
        .shortcut(ui::mods::Shift, ui::keys::Tab, step(-1));
}

ui::El tabField(ui::Context& c, ui::Key key, ui::El control) {
    std::uint64_t& target = tabTarget(c);
    if (target == key.hash()) {
        // Cleared on use, or each later build would pull the focus back to this control.
        target = 0;
        control.takeFocus();
    }
    return control;
}

ui::El barButton(ui::Context& c, const BarLook& l, ui::Key key, std::string_view caption,
                 ui::ActionFn act) {
    widgets::ButtonOptions o;
    o.label = caption;
    o.keepFocus = true;
    const bool hovered = c.pointer(key).hovered;
    ui::El t = ui::text(caption).fontSize(l.size.s).color(l.ch.text).maxLines(1).passThrough();
    return tabField(c, key, widgets::bareButton(c, key, t, act, o))
        .width(84)
        .minWidth(48)
        .shrink(1)
        .height(l.size.h)
        .align(ui::Align::Center)
        .justify(ui::Justify::Center)
        .radius(3)
        .background(hovered ? l.ch.hover : l.ch.panel)
        .border(1, l.ch.line)
        .transition();
}

}  // namespace tolva::app::search
