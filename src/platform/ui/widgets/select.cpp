/*
 * Builds a select field and filters option lists by typed text. Each call of select copies the
 * options, the shown text and the callback into the frame's arena, and the field's handlers work
 * on those copies. Click, Enter and Space share one handler that toggles the menu, while Up and
 * Down call the callback without opening it. The select stores no choice itself: the caller has to
 * keep the reported index and pass the matching text as `shown` in the next build.
 */
#include "platform/ui/widgets/select.h"

#include <algorithm>

#include "platform/ui/widgets/menu.h"

namespace tolva::platform::ui::widgets {
namespace {

// Folds A to Z only. The bytes of multi-byte UTF-8 characters pass through unchanged, so "É" does
// not match "é".
char lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
}

bool containsFolded(std::string_view hay, std::string_view needle) {
    // An empty option needs this early return: std::search would give its begin, which is also its
    // end, and so report no match.
    if (needle.empty()) return true;
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return lower(a) == lower(b); });
    return it != hay.end();
}

// The result depends on the select's key alone, so each build derives the same menu key and finds
// the menu that an earlier click opened.
Key menuKeyOf(Key k) {
    return Key(k.hash() ^ 0x5E1EC7ull);
}

}  // namespace

std::vector<std::size_t> filterOptions(std::span<const std::string> options,
                                       std::string_view typed) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (containsFolded(options[i], typed)) out.push_back(i);
    return out;
}

El select(Context& c, Key key, std::span<const std::string> options, std::string_view shown,
          std::function<void(std::size_t)> onChange, const SelectOptions& o) {
    const Theme& t = c.theme();
    Key menuKey = menuKeyOf(key);
    popupMenu(c, menuKey);
    // The caller's options need not outlive the build: the frame's arena
    // keeps them for the handlers, and an opened menu takes its own copy.
    Arena& arena = c.arena();
    auto* names = arena.array<std::string_view>(options.size());
    for (std::size_t i = 0; i < options.size(); ++i)
        names[i] = arena.copy(options[i]);
    std::span<const std::string_view> copy(names, options.size());
    std::string_view current = arena.copy(shown);
    auto* change = arena.create<std::function<void(std::size_t)>>(std::move(onChange));
    Rect bounds = c.boundsOf(key);
    bool hovered = c.pointer(key).hovered && !o.disabled;
    El field = row()
                   .key(key)
                   .role(Role::Select)
                   .label(o.label)
                   .value(shown)
                   .align(Align::Center)
                   .gap(t.spacing * 2)
                   .padding(t.spacing * 1.5f, t.spacing * 2)
                   .width(o.width)
                   .radius(t.radius)
                   .border(1, t.border)
                   .background(hovered ? t.surfaceHovered : t.surface)
                   .child(text(shown).grow().shrink(1).minWidth(0).passThrough())
                   .child(text("\xE2\x96\xBE").color(t.mutedText).passThrough());
    // Returning here leaves a disabled select without focus, shortcuts or a way to open the menu.
    if (o.disabled) return field.states(states::Disabled).opacity(0.6f).onClick([](int) {});
    // The context serves between frames too: the click opens the menu.
    auto openIt = [ctx = &c, menuKey, copy, current, change, bounds] {
        if (menuOpen(*ctx, menuKey)) {
            closeMenu(*ctx, menuKey);
            return;
        }
        MenuBuilder build = [names = std::vector<std::string>(copy.begin(), copy.end()),
                             current = std::string(current), change = *change,
                             width = bounds.w](Menu& m) {
            m.setWidth(width);
            // The mark goes by text, not index: options with equal text are all marked, yet each
            // reports its own index.
            for (std::size_t i = 0; i < names.size(); ++i)
                m.item(names[i], [change, i] {
                     if (change) change(i);
                 }).radio(names[i] == current);
        };
        openMenu(*ctx, menuKey, {bounds.x, bounds.bottom() + 2}, std::move(build), bounds);
    };
    auto stepBy = [copy, current, change](int d) {
        auto it = std::find(copy.begin(), copy.end(), current);
        // A shown text that is not among the options counts as index -1, so Down picks option 0,
        // while Up gives -2 and is dropped below.
        std::ptrdiff_t i = it == copy.end() ? -1 : it - copy.begin();
        i += d;
        // Stepping does not wrap: with four options, Down from index 3 gives 4 and calls nothing.
        if (i < 0 || i >= std::ptrdiff_t(copy.size()) || !*change) return;
        (*change)(std::size_t(i));
    };
    return field.focusable()
        .onClick([openIt](int) { openIt(); })
        .shortcut(mods::None, keys::Enter, openIt)
        .shortcut(mods::None, keys::Space, openIt)
        .shortcut(mods::None, keys::Down, [stepBy] { stepBy(1); })
        .shortcut(mods::None, keys::Up, [stepBy] { stepBy(-1); });
}

}  // namespace tolva::platform::ui::widgets
