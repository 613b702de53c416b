/*
 * Builds push buttons and toggles as elements, keeping behaviour apart from look. A bare button
 * carries the role, focus, click and key handling; the fill, line and text colours are worked out
 * separately from the theme and the key's pointer state, then applied on top with padding and
 * border. The look is computed while building, so a hover, press or flip shows once the button is
 * built again.
 */
#include "platform/ui/widgets/button.h"

namespace tolva::platform::ui::widgets {

El bareButton(Context& c, Key key, El content, ActionFn onClick, const ButtonOptions& o) {
    El b = row().key(key).role(Role::Button).focusable().cursor(Cursor::Hand);
    if (!o.label.empty()) b.label(o.label);
    if (!o.tooltip.empty()) b.tooltip(o.tooltip);
    if (o.keepFocus) b.keepFocus();
    if (content) b.child(content);
    if (o.disabled) {
        // Still a pointer target, so a click on it does not reach what lies
        // beneath.
        return b.states(states::Disabled).cursor(Cursor::Arrow).focusable(false).onClick([](int) {
        });
    }
    // One action serves the click and both keys; an empty `onClick` is skipped, so a button
    // without an action can still be pressed.
    auto act = [onClick] {
        if (onClick) onClick();
    };
    (void)c;
    return b.onClick([act](int) { act(); })
        .shortcut(mods::None, keys::Enter, act)
        .shortcut(mods::None, keys::Space, act);
}

namespace {

struct Look {
    Color fill;
    Color line;
    Color text;
};

// Destructive wins over primary when both are set. `down` gives the pressed fill without a
// pointer, which is how a checked toggle stays down.
Look lookOf(Context& c, Key key, const ButtonOptions& o, bool down) {
    const Theme& t = c.theme();
    PointerInfo p = c.pointer(key);
    bool disabled = o.disabled;
    bool hovered = p.hovered && !disabled;
    // A press counts only while the pointer is over the button, and never when disabled, since
    // `hovered` is already false then.
    bool pressed = p.pressed && hovered;
    if (o.destructive) {
        Color f = pressed || down ? mix(t.danger, Color::rgb(0x000000), 0.15f)
                                  : (hovered ? mix(t.danger, t.text, 0.15f) : t.danger);
        return {f, f, t.textOnAccent};
    }
    if (o.primary) {
        Color f = pressed || down ? t.accentPressed : (hovered ? t.accentHovered : t.accent);
        if (disabled) f = t.inactiveAccent;
        return {f, f, t.textOnAccent};
    }
    Color f = pressed || down ? t.surfacePressed : (hovered ? t.surfaceHovered : t.surface);
    return {f, t.border, disabled ? t.mutedText : t.text};
}

El styled(Context& c, El b, const Look& look, bool disabled) {
    const Theme& t = c.theme();
    b.align(Align::Center)
        .justify(Justify::Center)
        .padding(t.spacing * 1.5f, t.spacing * 3)
        .radius(t.radius)
        .background(look.fill)
        .border(1, look.line)
        .shrink(0);
    // Dims whatever colours were chosen; for a disabled destructive button this is the only change
    // in look.
    if (disabled) b.opacity(0.6f);
    return b;
}

}  // namespace

El button(Context& c, Key key, El content, ActionFn onClick, const ButtonOptions& o) {
    Look look = lookOf(c, key, o, false);
    return styled(c, bareButton(c, key, content, onClick, o), look, o.disabled);
}

El button(Context& c, Key key, std::string_view label, ActionFn onClick, const ButtonOptions& o) {
    Look look = lookOf(c, key, o, false);
    ButtonOptions named = o;
    if (named.label.empty()) named.label = label;
    El t = text(label).color(look.text).passThrough();
    return styled(c, bareButton(c, key, t, onClick, named), look, o.disabled);
}

El toggleButton(Context& c, Key key, std::string_view label, bool& checked,
                const ButtonOptions& o) {
    const Theme& t = c.theme();
    // Only `disabled` is passed on, so `primary` and `destructive` do not colour a toggle.
    Look look = lookOf(c, key, {.disabled = o.disabled}, checked);
    if (checked) {
        look.line = t.accent;
        look.text = t.text;
    }
    ButtonOptions named = o;
    if (named.label.empty()) named.label = label;
    El tx = text(label).color(look.text).passThrough();
    // Holds `checked` by reference, so the caller's bool must outlive the built element.
    ActionFn flip = ActionFn::make(c.arena(), [&checked] { checked = !checked; });
    El b = bareButton(c, key, tx, flip, named).role(Role::Toggle);
    if (checked) b.states(states::Checked | (o.disabled ? states::Disabled : 0));
    return styled(c, b, look, o.disabled);
}

}  // namespace tolva::platform::ui::widgets
