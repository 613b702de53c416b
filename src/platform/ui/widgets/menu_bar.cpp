/*
 * Draws a bar of titles over a tree of items and shows the items under one title in a popup menu.
 * Menu entries name an item by its path of indices, looked up afresh when a menu is built and when
 * an entry is chosen, so they hold no pointers into a tree that may change. `open_` is the open
 * title's index, or -1. In each frame build matches it to the popup's own state, registers the
 * keys, draws the titles, which may switch menus, and draws the popup last.
 */
#include "platform/ui/widgets/menu_bar.h"

#include <algorithm>

#include "platform/ui/building.h"
#include "platform/ui/widgets/menu.h"

namespace tolva::platform::ui::widgets {
namespace {

// choose sends these to the window as an EditAction, ahead of the item's own click handler and of
// onRole.
constexpr std::string_view kEditRoles[] = {
    "undo", "redo", "cut", "copy", "paste", "pasteAndMatchStyle", "delete", "selectAll"};

std::string_view roleLabel(std::string_view role) {
    struct Name {
        std::string_view role, label;
    };
    static constexpr Name names[] = {
        {"undo", "Undo"},
        {"redo", "Redo"},
        {"cut", "Cut"},
        {"copy", "Copy"},
        {"paste", "Paste"},
        {"pasteAndMatchStyle", "Paste and Match Style"},
        {"delete", "Delete"},
        {"selectAll", "Select All"},
        {"togglefullscreen", "Toggle Full Screen"},
        {"editMenu", "Edit"},
        {"windowMenu", "Window"},
    };
    for (const Name& n : names)
        if (n.role == role) return n.label;
    return {};
}

// The view points into the item or the static table, so it must not outlive a change to the item's
// label. An unknown role without a label gives an empty view.
std::string_view labelOf(const MenuBarItem& it) {
    return it.label.empty() ? roleLabel(it.role) : std::string_view(it.label);
}

// Calls `f` on every item, depth first, without recursion.
template <class F>
bool eachItem(std::vector<MenuBarItem>& items, F&& f) {
    // A whole list is visited before the submenus under it: File {Open} and Edit {Undo} come as
    // File, Edit, Open, Undo. Submenus are pushed last to first so that the first is popped first.
    // `f` must not add or remove items, as the stack points into them; returning true ends the
    // walk.
    std::vector<std::vector<MenuBarItem>*> stack{&items};
    while (!stack.empty()) {
        std::vector<MenuBarItem>* level = stack.back();
        stack.pop_back();
        for (auto it = level->rbegin(); it != level->rend(); ++it)
            if (!it->submenu.empty()) stack.push_back(&it->submenu);
        for (MenuBarItem& item : *level)
            if (f(item, *level)) return true;
    }
    return false;
}

// A radio group is the stretch between separators or list ends. For [A, B, separator, C] and item
// B, the range is [0, 2): A is cleared, B set, C untouched. `item` must be an element of
// `siblings`, as its index comes from pointer subtraction.
void checkRadio(std::vector<MenuBarItem>& siblings, MenuBarItem& item) {
    std::size_t at = std::size_t(&item - siblings.data());
    std::size_t from = at, to = at + 1;
    while (from > 0 && siblings[from - 1].kind != ItemKind::Separator)
        --from;
    while (to < siblings.size() && siblings[to].kind != ItemKind::Separator)
        ++to;
    for (std::size_t i = from; i < to; ++i)
        if (siblings[i].kind == ItemKind::Radio) siblings[i].checked = i == at;
}

// Takes one index per level: {1, 0} is the first item under the second title. An empty path or an
// index past the end gives null; read `siblings` only when the result is not null.
MenuBarItem* at(MenuModel& m, const std::vector<std::size_t>& path,
                std::vector<MenuBarItem>** siblings = nullptr) {
    std::vector<MenuBarItem>* level = &m.items;
    MenuBarItem* item = nullptr;
    for (std::size_t i : path) {
        if (!level || i >= level->size()) return nullptr;
        if (siblings) *siblings = level;
        item = &(*level)[i];
        level = &item->submenu;
    }
    return item;
}

}  // namespace

bool isEditRole(std::string_view role) {
    return std::find(std::begin(kEditRoles), std::end(kEditRoles), role) != std::end(kEditRoles);
}

MenuBarItem* MenuModel::find(std::string_view id) {
    // Items without an id would otherwise match an empty search.
    if (id.empty()) return nullptr;
    MenuBarItem* found = nullptr;
    eachItem(items, [&](MenuBarItem& it, std::vector<MenuBarItem>&) {
        if (it.id != id) return false;
        found = &it;
        return true;
    });
    return found;
}

bool MenuModel::setEnabled(std::string_view id, bool on) {
    MenuBarItem* it = find(id);
    if (it) it->enabled = on;
    return it != nullptr;
}

bool MenuModel::setChecked(std::string_view id, bool on) {
    if (id.empty()) return false;
    // Walks the tree itself instead of using find, because a radio needs its siblings. Switching
    // one off leaves its group with none checked.
    return eachItem(items, [&](MenuBarItem& it, std::vector<MenuBarItem>& siblings) {
        if (it.id != id) return false;
        if (it.kind == ItemKind::Radio && on)
            checkRadio(siblings, it);
        else
            it.checked = on;
        return true;
    });
}

bool MenuModel::setAccelerator(std::string_view id, std::string_view text) {
    MenuBarItem* it = find(id);
    if (it) it->accelerator = text;
    return it != nullptr;
}

void MenuBar::install(MenuModel model) {
    model_ = std::move(model);
    // The old index means nothing among the new items.
    open_ = -1;
    ++generation_;
}

void MenuBar::choose(const std::vector<std::size_t>& path, Window& w) {
    std::vector<MenuBarItem>* siblings = nullptr;
    MenuBarItem* item = at(model_, path, &siblings);
    if (!item || !item->enabled) return;
    if (isEditRole(item->role)) {
        w.dispatch(EditAction{item->role, w.now()});
        return;
    }
    // A role goes to onRole only when the item has no click handler of its own.
    if (!item->role.empty() && !item->click) {
        if (onRole) onRole(item->role, w);
        return;
    }
    // Marks change before the handler runs, so it reads the new state.
    if (item->kind == ItemKind::Check) item->checked = !item->checked;
    if (item->kind == ItemKind::Radio) checkRadio(*siblings, *item);
    // Called through a copy: the handler may install another model, which destroys the item while
    // it runs.
    if (auto click = item->click) click(w);
}

namespace {

// The popup menu of the items under `path`, read from the model each time
// it is built.
void fill(Menu& m, MenuBar* bar, std::vector<std::size_t> path, Window* w,
          const std::function<void(const std::vector<std::size_t>&, Window&)>& choose) {
    MenuBarItem* parent = at(bar->model(), path);
    // A path that no longer resolves leaves the menu empty.
    if (!parent) return;
    for (std::size_t i = 0; i < parent->submenu.size(); ++i) {
        const MenuBarItem& it = parent->submenu[i];
        if (it.kind == ItemKind::Separator) {
            m.separator();
            continue;
        }
        std::vector<std::size_t> p = path;
        p.push_back(i);
        std::string_view label = labelOf(it);
        if (!it.submenu.empty()) {
            MenuEntry& e = m.submenu(withoutMarks(label), [bar, p, w, choose](Menu& sub) {
                fill(sub, bar, p, w, choose);
            });
            e.enable(it.enabled);
            // Taken from the marked label, since the entry's own label has lost its '&'.
            e.mnemonic = mnemonicKey(label);
            continue;
        }
        MenuEntry& e = m.item(withoutMarks(label), [choose, p, w] { choose(p, *w); });
        e.enable(it.enabled).keys(it.accelerator);
        e.mnemonic = mnemonicKey(label);
        if (it.kind == ItemKind::Check) e.check(it.checked);
        if (it.kind == ItemKind::Radio) e.radio(it.checked);
    }
}

}  // namespace

namespace {

// One key serves the whole bar, so opening a title's menu replaces the one showing.
Key menuKeyOf(Key bar) {
    return Key(bar.hash() ^ 0x4E4BA4ull);
}
Key titleKey(Key bar, std::size_t i) {
    return Key(bar.hash() * 31 + i + 1);
}

bool shown(const MenuBarItem& it) {
    // The application menu has no place in a drawn bar; an empty menu has
    // nothing to open.
    return it.role != "appMenu" && !it.submenu.empty();
}

}  // namespace

// Collects the titles the keyboard can reach; a disabled one is drawn but left out.
void MenuBar::titles(std::vector<std::size_t>& out) const {
    out.clear();
    for (std::size_t i = 0; i < model_.items.size(); ++i)
        if (shown(model_.items[i]) && model_.items[i].enabled) out.push_back(i);
}

// Uses window_ and key_, so build must have run first.
void MenuBar::openTitle(Context& c, std::size_t i, bool byKeyboard) {
    Window* w = window_;
    auto choose = [this](const std::vector<std::size_t>& p, Window& win) { this->choose(p, win); };
    Rect r = c.boundsOf(titleKey(key_, i));
    open_ = int(i);
    Context* ctx = &c;
    auto across = [this, ctx, i](int dir) {
        std::vector<std::size_t> ts;
        titles(ts);
        auto it = std::find(ts.begin(), ts.end(), i);
        if (ts.empty() || it == ts.end()) return;
        std::ptrdiff_t n = std::ptrdiff_t(ts.size());
        // With titles {0, 2, 3} and 3 open, dir 1 gives (2 + 1 + 3) % 3 = 0, title 0; dir -1 gives
        // 1, title 2.
        std::ptrdiff_t at = ((it - ts.begin()) + dir + n) % n;
        openTitle(*ctx, ts[std::size_t(at)], true);
    };
    // The title's rectangle is the owner, so a press on the title leaves the menu open for the
    // title's click handler to close.
    openMenu(
        c, menuKeyOf(key_), {r.x, r.bottom()},
        [this, i, w, choose](Menu& m) { fill(m, this, {i}, w, choose); }, r, byKeyboard, across);
}

El MenuBar::build(Context& c, Key key) {
    const Theme& t = c.theme();
    window_ = &ui::detail::Building::window();
    key_ = key;
    Key menuKey = menuKeyOf(key);
    // The popup closes itself on Escape, a choice or a press outside without telling the bar.
    if (open_ >= 0 && !menuOpen(c, menuKey)) open_ = -1;

    // The keyboard's ways in.
    Context* ctx = &c;
    auto byKey = [this, ctx](std::size_t i) {
        if (open_ == int(i)) {
            closeMenu(*ctx, menuKeyOf(key_));
            open_ = -1;
            return;
        }
        openTitle(*ctx, i, true);
    };
    titles(titles_);
    const std::vector<std::size_t>& ts = titles_;
    if (keyboardAccess && !ts.empty()) {
        std::size_t first = ts.front();
        c.shortcut(mods::None, keys::F10, [byKey, first] { byKey(first); });
        // A tap of Alt closes whichever menu shows, while F10 closes only the first title's and
        // otherwise switches to it.
        if (c.altTapped()) {
            if (open_ >= 0) {
                closeMenu(c, menuKey);
                open_ = -1;
            } else {
                openTitle(c, first, true);
            }
        }
        for (std::size_t i : ts)
            if (KeyCode k = mnemonicKey(model_.items[i].label))
                c.shortcut(mods::Alt, k, [byKey, i] { byKey(i); });
    }

    El bar = row()
                 .key(key)
                 .role(Role::MenuBar)
                 .label("Menu bar")
                 .align(Align::Center)
                 .padding(2, t.spacing)
                 .gap(2)
                 .background(t.surface)
                 .borderBottom(1, t.border);
    for (std::size_t i = 0; i < model_.items.size(); ++i) {
        const MenuBarItem& it = model_.items[i];
        if (!shown(it)) continue;
        Key tk = titleKey(key, i);
        bool open = open_ == int(i);
        Rect r = c.boundsOf(tk);
        // Moving onto another title while a menu shows opens that one.
        if (open_ >= 0 && !open && c.pointer(tk).hovered && r.w > 0) {
            openTitle(c, i, false);
            open = true;
        }
        bool hovered = c.pointer(tk).hovered;
        // withoutMarks returns a temporary, so the text is copied into the arena to outlast this
        // pass of the loop.
        std::string_view label = c.arena().copy(withoutMarks(labelOf(it)));
        El title = row()
                       .key(tk)
                       .role(Role::MenuItem)
                       .label(label)
                       .states((open ? states::Expanded : 0) | (it.enabled ? 0 : states::Disabled))
                       .padding(t.spacing, t.spacing * 2)
                       .radius(std::max(0.f, t.radius - 2))
                       .keepFocus()
                       .child(text(label).color(it.enabled ? t.text : t.mutedText).passThrough());
        if (open)
            title.background(t.surfacePressed);
        else if (hovered)
            title.background(t.surfaceHovered);
        if (it.enabled) {
            title.onClick([this, ctx, menuKey, i](int) {
                if (open_ == int(i)) {
                    closeMenu(*ctx, menuKey);
                    open_ = -1;
                    return;
                }
                openTitle(*ctx, i, false);
            });
        }
        bar.child(title);
    }
    // After the titles, which may have switched the menu.
    popupMenu(c, menuKey);
    return bar;
}

}  // namespace tolva::platform::ui::widgets
