/*
 * Builds three controls for choosing a value: an on/off switch, a row of segments and a vertical
 * list. Each reads the caller's variable to decide how it looks, and its handlers write the new
 * choice straight into that variable through a reference. The variable therefore has to outlive
 * the built elements, and a change shows once the control is built again. The segments and list
 * rows get keys derived from the control's own key, so their hover state can be looked up before
 * they are built.
 */
#include "platform/ui/widgets/toggle_switch.h"

#include <algorithm>

namespace tolva::platform::ui::widgets {

El toggleSwitch(Context& c, Key key, bool& on, std::string_view label, bool disabled) {
    const Theme& t = c.theme();
    // The size follows the font. At 13 px the height is 18 (18.2 rounded), the width 32.4 and the
    // knob 14, which leaves 2 px above and below it.
    const float h = std::round(t.fontSize * 1.4f), w = h * 1.8f, knob = h - 4;
    // A disabled switch doesn't react to the pointer.
    bool hovered = c.pointer(key).hovered && !disabled;
    Color track =
        on ? (hovered ? t.accentHovered : t.accent) : (hovered ? t.surfacePressed : t.border);
    // The knob moves between two left edges, 2 px from either end of the track: at a 13 px font, 2
    // when off and 32.4 - 14 - 2 = 16.4 when on.
    El knobEl = box()
                    .absolute()
                    .top(2)
                    .left(on ? w - knob - 2 : 2)
                    .size(knob, knob)
                    .radius(knob / 2)
                    .background(on ? t.textOnAccent : t.background)
                    .passThrough();
    El trackEl = box().size(w, h).radius(h / 2).background(track).passThrough().child(knobEl);
    El r = row()
               .key(key)
               .gap(t.spacing * 2)
               .align(Align::Center)
               .role(Role::Switch)
               .label(label)
               .states((on ? states::Checked : 0) | (disabled ? states::Disabled : 0))
               .child(trackEl);
    if (!label.empty()) r.child(text(label).passThrough());
    // Returns before the focus and the shortcuts are added, and the click handler does nothing, so
    // `on` can't change from here.
    if (disabled) return r.opacity(0.6f).onClick([](int) {});
    // Reads `on` when the event comes, not when the switch was built, so two clicks before the
    // next build cancel out.
    auto flip = [&on] { on = !on; };
    return r.focusable()
        .cursor(Cursor::Hand)
        .onClick([flip](int) { flip(); })
        .shortcut(mods::None, keys::Space, flip)
        .shortcut(mods::None, keys::Enter, flip);
}

SegmentStyles defaultSegmentStyles(const Theme& t) {
    return {{Color{}, t.mutedText}, {t.surfaceHovered, t.text}, {t.background, t.text}};
}

El segmented(Context& c, Key key, std::span<const Segment> segments, std::size_t& selected,
             const SegmentStyles* styles) {
    const Theme& t = c.theme();
    SegmentStyles def = defaultSegmentStyles(t);
    // `def` is a local of its own because `s` refers to it when the caller gives no styles.
    const SegmentStyles& s = styles ? *styles : def;
    El bar = row()
                 .key(key)
                 .role(Role::SegmentedControl)
                 .gap(2)
                 .padding(2)
                 .radius(t.radius)
                 .background(t.surface)
                 .border(1, t.border);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& seg = segments[i];
        // The index gives each segment a key of its own, and the same formula in the next build
        // finds the same segment again. Reordering segments therefore moves their hover state to
        // other entries.
        Key sk(key.hash() * 31 + i + 1);
        // An index past the last segment is allowed and just shows none as selected.
        bool on = i == selected;
        // Being selected wins over being hovered.
        const SegmentLook& look = on ? s.selected : (c.pointer(sk).hovered ? s.hovered : s.normal);
        // A segment with only an icon needs `label` for its accessible name; otherwise its text
        // serves. The radius is 2 less than the bar's, matching the padding, and max keeps it from
        // going negative.
        El b = row()
                   .key(sk)
                   .gap(t.spacing)
                   .align(Align::Center)
                   .padding(t.spacing, t.spacing * 2.5f)
                   .radius(std::max(0.f, t.radius - 2))
                   .role(Role::Button)
                   .label(seg.label.empty() ? seg.text : seg.label)
                   .states(on ? states::Selected : 0)
                   .focusable()
                   .cursor(Cursor::Hand)
                   .onClick([&selected, i](int) { selected = i; })
                   .shortcut(mods::None, keys::Space, [&selected, i] { selected = i; });
        // A look without a background lets the bar's own surface show.
        if (look.background.set()) b.background(look.background);
        if (seg.icon) b.child(image(seg.icon, seg.iconSize).passThrough());
        if (!seg.text.empty()) b.child(text(seg.text).color(look.text).passThrough());
        bar.child(b);
    }
    return bar;
}

El sideList(Context& c, Key key, std::string& selected, std::span<const SideEntry> entries) {
    const Theme& t = c.theme();
    struct Keys {
        std::vector<std::string> keys;
    };
    // The handlers run after this function has returned, so they use copies of the keys kept in
    // the arena and not the caller's entries.
    auto* ks = c.arena().create<Keys>();
    // Stays -1 when `selected` matches no entry. If several entries share the key, the last one
    // counts.
    std::ptrdiff_t at = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ks->keys.emplace_back(entries[i].key);
        if (entries[i].key == selected) at = std::ptrdiff_t(i);
    }
    auto move = [ks, at, &selected](int d) {
        // Stops at both ends without wrapping: in a list of three, Down at index 2 stays at 2.
        // With nothing selected, Down goes from -1 to 0, and Up, at -2, is clamped to 0 as well.
        std::ptrdiff_t i =
            std::clamp<std::ptrdiff_t>(at + d, 0, std::ptrdiff_t(ks->keys.size()) - 1);
        if (i >= 0) selected = ks->keys[std::size_t(i)];
    };
    // The list as a whole takes the focus and the arrow keys, while its rows only take clicks.
    El list = column()
                  .key(key)
                  .role(Role::SideList)
                  .gap(2)
                  .focusable()
                  .shortcut(mods::None, keys::Down, [move] { move(1); })
                  .shortcut(mods::None, keys::Up, [move] { move(-1); });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SideEntry& e = entries[i];
        Key ek(key.hash() * 31 + i + 1);
        // Compares indexes and not keys, so at most one row is marked even when keys repeat.
        bool on = std::ptrdiff_t(i) == at;
        bool hovered = c.pointer(ek).hovered;
        El r = row()
                   .key(ek)
                   .gap(t.spacing * 2)
                   .align(Align::Center)
                   .padding(t.spacing * 1.5f, t.spacing * 2)
                   .radius(std::max(0.f, t.radius - 2))
                   .role(Role::ListItem)
                   .label(e.label)
                   .states(on ? states::Selected : 0)
                   .cursor(Cursor::Hand)
                   .onClick([ks, i, &selected](int) { selected = ks->keys[i]; });
        // The selection colour wins over the hover colour, and a row that is neither gets no
        // background.
        if (on)
            r.background(t.selection);
        else if (hovered)
            r.background(t.surfaceHovered);
        if (e.icon) r.child(image(e.icon, {16, 16}).passThrough());
        r.child(text(e.label).color(on ? t.text : t.mutedText).passThrough());
        list.child(r);
    }
    return list;
}

}  // namespace tolva::platform::ui::widgets
