#include "platform/ui/widgets/checkbox.h"

#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/contrast.h"
#include "platform/ui/widgets/small_button.h"

namespace tolva::platform::ui::widgets {

namespace {

// The contrast a control's boundary needs to be seen (the web's accessibility
// guidelines ask 3:1 of it).
constexpr double kOutlineContrast = 3;

// An unchecked box is its outline alone. Dark schemes draw their lines darker
// than the ground, which reads as no line at all: there the outline is lifted
// towards the text until it stands off the ground. Light grounds keep the
// theme's line.
Color outlineOf(const Theme& t) {
    return t.dark ? liftedOff(t.border, t.background, t.text, kOutlineContrast) : t.border;
}

}  // namespace

El checkbox(Context& c, Key key, bool checked, ActionFn onToggle, const CheckboxOptions& o) {
    const Theme& t = c.theme();
    const bool hovered = c.pointer(key).hovered && !o.disabled;
    El mark = box()
                  .size(14, 14)
                  .shrink(0)
                  .radius(3)
                  .justify(Justify::Center)
                  .align(Align::Center)
                  .border(1, checked || hovered ? t.accent : outlineOf(t))
                  .background(checked ? t.accent : t.background)
                  .passThrough();
    if (checked) mark.child(box().size(6, 6).radius(1).background(textOn(t.accent)).passThrough());
    El content = row().gap(t.spacing * 1.5f).align(Align::Center).passThrough().child(mark);
    if (!o.text.empty()) content.child(text(o.text).passThrough());
    El r = bareButton(c, key, content, onToggle,
                      {.label = o.label.empty() ? o.text : o.label,
                       .tooltip = o.tooltip,
                       .disabled = o.disabled,
                       .keepFocus = true})
               .role(Role::Checkbox)
               .states((checked ? states::Checked : 0) | (o.disabled ? states::Disabled : 0))
               .align(Align::Center);
    if (o.disabled) r.opacity(0.6f);
    return r;
}

}  // namespace tolva::platform::ui::widgets
