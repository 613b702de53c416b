/*
 * Builds a text input with a popup list of the options that match its text. Each build filters the
 * options, gives the input a key hook, then lays the list under it while it is open. The open
 * flag, the highlight and the mark of a pick live in the context's state under a key derived from
 * the input's, shared by the hook and the rows' click handlers. The input is built before the
 * list, because its result decides whether the list opens.
 */
#include <algorithm>

#include "platform/ui/widgets/select.h"

namespace tolva::platform::ui::widgets {
namespace {

// `highlight` counts within the filtered texts, not the caller's options; -1 is no row. Enter sets
// `justChose` as a click does.
struct ComboState {
    bool open = false;
    int highlight = -1;
    bool justChose = false;  // the last change was a click on the list
};

struct Choices {
    std::vector<std::string> texts;
};

}  // namespace

TextInputResult comboBox(Context& c, Key key, std::string& value,
                         std::span<const std::string> options, const ComboOptions& o) {
    const Theme& t = c.theme();
    Key listKey(key.hash() ^ 0xC0B0B0ull);
    ComboState* st = &c.state<ComboState>(listKey);
    auto* choices = c.arena().create<Choices>();
    for (std::size_t i : filterOptions(options, value))
        choices->texts.push_back(options[i]);
    int n = int(choices->texts.size());
    // Typing may have shortened the list: highlight 4 with two texts left becomes 1, and with none
    // left -1.
    st->highlight = std::min(st->highlight, n - 1);

    TextInputOptions io;
    io.placeholder = o.placeholder;
    io.label = o.label;
    io.width = o.width;
    io.grow = o.grow;
    io.onKey = keyHook(c, [st, choices, n](const KeyDown& k, TextEdit& e) {
        if (k.mods != mods::None) return false;
        switch (k.code()) {
            case keys::Down:
                if (n == 0) return false;
                st->open = true;
                // From -1 the first Down lights row 0, in the same press that opens the list; the
                // last row is the end.
                st->highlight = std::min(st->highlight + 1, n - 1);
                return true;
            case keys::Up:
                if (!st->open) return false;
                st->highlight = std::max(st->highlight - 1, -1);
                return true;
            case keys::Enter:
                // With no row lit the key is not used here, so typed text that matches no option
                // can stand.
                if (!st->open || st->highlight < 0) return false;
                e.selectAll();
                e.insert(choices->texts[std::size_t(st->highlight)]);
                st->open = false;
                st->justChose = true;
                return true;
            case keys::Escape:
                if (!st->open) return false;
                st->open = false;
                return true;
            default:
                return false;
        }
    });
    TextInputResult r = textInput(c, key, value, io);
    r.el.role(Role::ComboBox);
    // A typed change opens the list and drops the highlight. A pick changes the text too, and
    // would reopen the list it just closed; the flag absorbs that one change.
    if (r.changed && !std::exchange(st->justChose, false)) {
        st->open = true;
        st->highlight = -1;
    }
    if (!c.hasFocus(key)) st->open = false;
    if (!st->open || n == 0) return r;

    El list = column()
                  .key(listKey)
                  .padding(t.spacing / 2)
                  .background(t.surface)
                  .border(1, t.border)
                  .radius(t.radius)
                  .role(Role::List)
                  .keepFocus();
    for (int i = 0; i < n; ++i) {
        bool lit = i == st->highlight;
        std::string_view label = choices->texts[std::size_t(i)];
        Key rk(listKey.hash() * 31 + std::uint64_t(i) + 1);
        bool hovered = c.pointer(rk).hovered;
        El item = row()
                      .key(rk)
                      .padding(t.spacing, t.spacing * 2)
                      .radius(std::max(0.f, t.radius - 2))
                      .role(Role::ListItem)
                      .label(label)
                      .keepFocus()
                      .onClick([st, &value, label = std::string(label)](int) {
                          // Writes straight to the caller's string, which must still exist when
                          // the click comes.
                          value = label;
                          st->open = false;
                          st->justChose = true;
                      })
                      .child(text(label).color(lit ? t.textOnAccent : t.text).passThrough());
        if (lit)
            item.background(t.accent).states(states::Selected);
        else if (hovered)
            item.background(t.surfaceHovered);
        list.child(item);
    }
    overlay()
        .layer(Layer::Popup)
        .anchorTo(r.el, Anchor::BottomLeft, Anchor::TopLeft)
        .offset(0, 2)
        .onPressOutside([st, field = c.boundsOf(key)](Point p) {
            // A press on the input itself does not count as outside, so the list stays open there.
            if (!field.contains(p)) st->open = false;
        })
        .child(scroll().maxHeight(t.fontSize * 20).child(list).minWidth(o.width));
    return r;
}

}  // namespace tolva::platform::ui::widgets
