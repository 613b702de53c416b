/*
 * Keeps each popup menu as a stack of levels in the context's state, the root first and each open
 * submenu after the menu that opened it. In a frame the pointer may first change the highlights
 * and the stack, then shortcuts are registered for the innermost level, then the levels are drawn.
 * Key and click handlers later change the same state. Choosing an entry traces its path through
 * the stack, checks it against a fresh build, closes the menu and only then runs the action.
 */
#include "platform/ui/widgets/menu.h"

#include <algorithm>

namespace tolva::platform::ui::widgets {

// The reference holds only until the next entry is added, which may move the vector's storage;
// finish one entry before starting another.
MenuEntry& Menu::item(std::string_view label, std::move_only_function<void()> action) {
    MenuEntry& e = entries_.emplace_back();
    e.label = label;
    e.action = std::move(action);
    return e;
}

MenuEntry& Menu::submenu(std::string_view label, MenuBuilder build) {
    MenuEntry& e = entries_.emplace_back();
    e.label = label;
    e.submenu = std::move(build);
    return e;
}

void Menu::separator() {
    entries_.emplace_back().separator = true;
}

namespace {

// One open menu of the stack. `highlight` is -1 while no entry is picked; `bounds` is the panel's
// rectangle as popupMenu last read it, used to place submenus and to tell whether a press fell
// inside.
struct Level {
    Menu menu;
    Point at;
    int highlight = -1;
    int openedFrom = -1;  // the entry of the level above that opened it
    Rect bounds;
};

struct MenuState {
    bool open = false;
    Rect owner;
    MenuBuilder build;
    std::vector<Level> levels;
    std::function<void(int)> across;
    Handle reveal;  // bound to the highlighted entry after a key moved it
    bool revealPending = false;
};

// Adding 1 gives level 0 a key other than the menu's own.
Key levelKey(Key menu, std::size_t level) {
    return Key(menu.hash() ^ (0x9E3779B97F4A7C15ull * (level + 1)));
}
Key rowKey(Key level, std::size_t index) {
    return Key(level.hash() * 31 + index + 1);
}

bool choosable(const MenuEntry& e) {
    return !e.separator && e.enabled;
}

void step(Level& l, int dir);

// Replaces whatever the state showed: the old levels go and the root is built at once. The builder
// is kept as well, since a choice runs it again. A null builder leaves an empty menu.
void open(MenuState& st, Point at, const MenuBuilder& build, Rect owner = {},
          bool byKeyboard = false, std::function<void(int)> across = {}) {
    st.open = true;
    st.owner = owner;
    st.build = build;
    st.across = std::move(across);
    st.levels.clear();
    Level& root = st.levels.emplace_back();
    root.at = at;
    if (st.build) st.build(root.menu);
    if (byKeyboard) {
        step(root, 1);
        st.revealPending = true;
    }
}

void close(MenuState& st) {
    st.open = false;
    st.levels.clear();
    st.across = nullptr;
}

// Counts up from A or Digit0, so the key codes of the letters and of the digits must each be
// consecutive. Other characters, including the bytes of non-ASCII text, give None.
KeyCode keyOfChar(char ch) {
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    if (ch >= 'a' && ch <= 'z') return KeyCode(keys::A + (ch - 'a'));
    if (ch >= '0' && ch <= '9') return KeyCode(keys::Digit0 + (ch - '0'));
    return keys::None;
}

// Puts the submenu of entry `index` right after `level`, closing deeper levels first. The index
// must be valid; callers check it.
void openSubmenu(MenuState& st, std::size_t level, int index, Point at) {
    st.levels.resize(level + 1);
    const MenuEntry& e = st.levels[level].menu.entries()[std::size_t(index)];
    // Built apart and pushed last, because push_back may move the levels and leave `e` dangling.
    Level sub;
    sub.at = at;
    sub.openedFrom = index;
    if (e.submenu) e.submenu(sub.menu);
    st.levels.push_back(std::move(sub));
}

// The entry at `path` in a fresh build of the menu, when it is the same
// entry and still enabled.
bool stillEnabled(const MenuState& st, std::span<const int> path, std::string_view label) {
    if (!st.build) return false;
    Menu m;
    st.build(m);
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto& es = m.entries();
        if (path[i] < 0 || std::size_t(path[i]) >= es.size()) return false;
        MenuEntry& e = es[std::size_t(path[i])];
        if (i + 1 == path.size()) return choosable(e) && e.label == label;
        if (!e.submenu || !e.enabled) return false;
        // The builder being run lives inside `m`, so its result goes into a second menu before `m`
        // is overwritten.
        Menu sub;
        e.submenu(sub);
        m = std::move(sub);
    }
    return false;
}

void choose(MenuState& st, std::size_t level, std::size_t index) {
    if (level >= st.levels.size()) return;
    auto& entries = st.levels[level].menu.entries();
    if (index >= entries.size()) return;
    MenuEntry& e = entries[index];
    if (!choosable(e)) return;
    if (e.submenu) return;  // opens on hover or Right
    std::vector<int> path;
    // For entry 0 of a submenu opened from root entry 2 the path is {2, 0}: level 1 supplies the
    // 2, `index` the 0.
    for (std::size_t l = 1; l <= level; ++l)
        path.push_back(st.levels[l].openedFrom);
    path.push_back(int(index));
    if (!stillEnabled(st, path, e.label)) return;
    // Closing destroys the entries, so the action is moved out first. It runs with the menu
    // already closed and may open another on the same state.
    auto action = std::move(e.action);
    close(st);
    if (action) action();
}

void step(Level& l, int dir) {
    auto& es = l.menu.entries();
    int n = int(es.size());
    int i = l.highlight;
    for (int k = 0; k < n; ++k) {
        // Without a highlight the search starts at the first or last entry. Adding n keeps the
        // remainder from going negative: with 4 entries, up from 0 gives (0 - 1 + 4) % 4 = 3. If n
        // tries find nothing choosable, the highlight stays as it was.
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (choosable(es[std::size_t(i)])) {
            l.highlight = i;
            return;
        }
    }
}

// Shortcuts of the open menu. They stay registered until the next build, so
// each first checks that the menu is still open: events can arrive in a
// batch after one closed it.
void keys(Context& c, MenuState* st, Key key) {
    Rect last = c.boundsOf(levelKey(key, st->levels.size() - 1));
    // Opens the highlighted entry's submenu, its first entry highlighted.
    auto enter = [st, last] {
        Level& l = st->levels.back();
        if (l.highlight < 0 || std::size_t(l.highlight) >= l.menu.entries().size()) return false;
        const MenuEntry& e = l.menu.entries()[std::size_t(l.highlight)];
        // False lets the caller do something else: Right calls `across`, a mnemonic chooses the
        // entry.
        if (!e.submenu || !e.enabled) return false;
        openSubmenu(*st, st->levels.size() - 1, l.highlight, {last.right(), l.bounds.y});
        step(st->levels.back(), 1);
        st->revealPending = true;
        return true;
    };
    auto live = [st] { return st->open && !st->levels.empty(); };
    auto add = [&](KeyCode k, auto f) {
        c.shortcut(
            mods::None, k,
            [live, f] {
                if (live()) f();
            },
            true);
    };
    add(keys::Escape, [st] { close(*st); });
    add(keys::Down, [st] {
        step(st->levels.back(), 1);
        st->revealPending = true;
    });
    add(keys::Up, [st] {
        step(st->levels.back(), -1);
        st->revealPending = true;
    });
    add(keys::Left, [st] {
        // The callback is copied before the call because it may open another menu on this state,
        // which replaces st->across while it is still running. Right does the same.
        if (st->levels.size() > 1)
            st->levels.pop_back();
        else if (auto across = st->across)
            across(-1);
    });
    add(keys::Right, [st, enter] {
        if (enter()) return;
        if (auto across = st->across) across(1);
    });
    // Mnemonics of the innermost menu; the first entry with a key takes it.
    const auto& entries = st->levels.back().menu.entries();
    std::size_t level = st->levels.size() - 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        if (!choosable(e)) continue;
        KeyCode k = e.mnemonic ? e.mnemonic : mnemonicKey(e.label);
        if (!k) continue;
        add(k, [st, level, i, enter] {
            // An earlier key of the same batch may have opened or closed a submenu, and `i` would
            // then index another menu's entries.
            if (st->levels.size() != level + 1) return;
            st->levels.back().highlight = int(i);
            if (!enter()) choose(*st, level, i);
        });
    }
    add(keys::Enter, [st] {
        std::size_t level = st->levels.size() - 1;
        int h = st->levels[level].highlight;
        if (h < 0 || std::size_t(h) >= st->levels[level].menu.entries().size()) return;
        if (st->levels[level].menu.entries()[std::size_t(h)].submenu) return;
        choose(*st, level, std::size_t(h));
    });
}

// An unchecked entry gets empty text, not a missing child: itemRow gives the mark a fixed width,
// so labels line up with or without one.
const char* markText(const MenuEntry& e) {
    if (!e.checked) return "";
    return e.mark == Mark::Radio ? "\xE2\x97\x8F" : (e.mark == Mark::Check ? "\xE2\x9C\x93" : "");
}

El itemRow(Context& c, MenuState* st, Key level, std::size_t li, std::size_t i, bool highlighted) {
    const Theme& t = c.theme();
    const MenuEntry& e = st->levels[li].menu.entries()[i];
    if (e.separator)
        return box()
            .height(1)
            .margin(t.spacing / 2, 0, t.spacing / 2, 0)
            .background(t.border)
            .role(Role::Separator);
    bool lit = highlighted && e.enabled;
    Color fg = !e.enabled ? t.mutedText : (lit ? t.textOnAccent : t.text);
    AccessStates s = (e.enabled ? 0 : states::Disabled) | (e.checked ? states::Checked : 0);
    // The click handler holds level and entry numbers, not references, since the levels may have
    // changed by then; choose checks both ranges.
    El r = ui::row()
               .key(rowKey(level, i))
               .align(Align::Center)
               .gap(t.spacing * 2)
               .padding(t.spacing, t.spacing * 2)
               .radius(std::max(0.f, t.radius - 2))
               .role(Role::MenuItem)
               .label(e.label)
               .states(s)
               .keepFocus()
               .onClick([st, li, i](int) { choose(*st, li, i); })
               .child(text(markText(e)).color(fg).width(t.fontSize).passThrough())
               .child(text(e.label).color(fg).grow().passThrough());
    if (lit) r.background(t.accent);
    if (!e.accelerator.empty())
        r.child(text(e.accelerator).color(lit ? fg : t.mutedText).passThrough());
    if (e.submenu) r.child(text("\xE2\x80\xBA").color(fg).passThrough());
    if (!e.tooltip.empty()) r.tooltip(e.tooltip);
    return r;
}

}  // namespace

void openMenu(Context& c, Key key, Point at, MenuBuilder build, Rect owner, bool byKeyboard,
              std::function<void(int)> across) {
    open(c.state<MenuState>(key), at, build, owner, byKeyboard, std::move(across));
    c.rebuild();
}

// A doubled '&' is literal and skipped as a pair, so "R&&D &Notes" gives N. A label with no '&',
// such as "Save", falls through to the second loop and gives S.
KeyCode mnemonicKey(std::string_view label) {
    for (std::size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&') continue;
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        return keyOfChar(label[i + 1]);
    }
    for (char ch : label)
        if (KeyCode k = keyOfChar(ch)) return k;
    return keys::None;
}

// Drops an '&' and copies the character after it without looking at it, so "Save && E&xit" becomes
// "Save & Exit". An '&' at the very end stays.
std::string withoutMarks(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) ++i;
        out.push_back(label[i]);
    }
    return out;
}

void closeMenu(Context& c, Key key) {
    close(c.state<MenuState>(key));
}

bool menuOpen(Context& c, Key key) {
    return c.state<MenuState>(key).open;
}

void popupMenu(Context& c, Key key) {
    MenuState* st = &c.state<MenuState>(key);
    if (!st->open || st->levels.empty()) return;
    const Theme& t = c.theme();

    // The pointer picks the highlighted entry and opens its submenu.
    for (std::size_t li = 0; li < st->levels.size(); ++li) {
        Key lk = levelKey(key, li);
        st->levels[li].bounds = c.boundsOf(lk);
        auto& es = st->levels[li].menu.entries();
        for (std::size_t i = 0; i < es.size(); ++i) {
            Key rk = rowKey(lk, i);
            if (es[i].separator || !c.pointer(rk).hovered) continue;
            // This entry's submenu is already open. Opening it again in each frame would rebuild
            // it and close the levels below it.
            if (st->levels[li].highlight == int(i) && li + 1 < st->levels.size()) break;
            st->levels[li].highlight = int(i);
            if (es[i].submenu && es[i].enabled) {
                Rect rb = c.boundsOf(rk);
                // The panel pads its entries by half the spacing, so raising the submenu by as
                // much brings its first entry about level with this row. The call may move the
                // levels and leave `es` dangling; the break below ends its use.
                openSubmenu(*st, li, int(i), {st->levels[li].bounds.right(), rb.y - t.spacing / 2});
            } else {
                st->levels.resize(li + 1);
            }
            break;
        }
    }
    keys(c, st, key);

    for (std::size_t li = 0; li < st->levels.size(); ++li) {
        Level& l = st->levels[li];
        Key lk = levelKey(key, li);
        El panel = column()
                       .key(lk)
                       .padding(t.spacing / 2)
                       .background(t.surface)
                       .border(1, t.border)
                       .radius(t.radius)
                       .shadow({{0, 4}, 12, 0, Color::rgb(0x000000, 60)})
                       .role(Role::Menu)
                       .keepFocus();
        if (l.menu.width() > 0)
            panel.width(l.menu.width());
        else
            panel.minWidth(t.fontSize * 12);
        // Taller than the window, the entries scroll.
        El entries = scroll().key(Key(lk.hash() ^ 0x5C8011ull)).shrink(1).minHeight(0);
        bool innermost = li + 1 == st->levels.size();
        for (std::size_t i = 0; i < l.menu.entries().size(); ++i) {
            El r = itemRow(c, st, lk, li, i, l.highlight == int(i));
            // Scrolls once for each key move; clearing the flag keeps later frames from pulling
            // the list back to the highlight.
            if (innermost && st->revealPending && l.highlight == int(i)) {
                r.handle(st->reveal);
                st->reveal.scrollIntoView();
                st->revealPending = false;
            }
            entries.child(r);
        }
        panel.maxHeight(std::max(0.f, c.size().h - t.spacing * 2)).child(entries);
        El o = overlay().layer(Layer::Popup).at(l.at).child(panel);
        // One handler on the root serves the whole stack, so it tests the bounds of each level. A
        // press on the owner is left to the owner's click handler, which might otherwise find the
        // menu closed and open it again.
        if (li == 0) {
            o.onPressOutside([st](Point p) {
                if (st->owner.contains(p)) return;
                for (const Level& lv : st->levels)
                    if (lv.bounds.contains(p)) return;
                close(*st);
            });
        }
    }
}

// Draws the menu too, so callers need no popupMenu for this key. The handler keeps `st` past this
// call and relies on the state staying at its address. A menu opened here has no `across`, so Left
// in the root does nothing.
El contextMenu(Context& c, Key key, El target, MenuBuilder build) {
    MenuState* st = &c.state<MenuState>(key);
    popupMenu(c, key);
    return target.onContextMenu([st, build](Point p) { open(*st, p, build); });
}

}  // namespace tolva::platform::ui::widgets
