/*
 * Builds the panel of changed files: the tab bar, the list with its section headers, folders and
 * files, and the icons they use. changesList first has Changes bring its rows up to date, then
 * lets a virtual list call changeRow for single rows. Clicks and arrow keys meet in clickRow,
 * which updates the selection and passes the row through setCurrent to showChange. Selection and
 * current row live in Changes, while the anchor and the flags live in a ListState kept by the
 * context. The input handlers hold references to Changes and ChangesEnv, so both must outlive the
 * built elements.
 */
#include "app/ui/git_views/changes_panel.h"

#include <algorithm>

#include "app/messages.h"
#include "app/ui/menu/menu_target.h"
#include "platform/ui/display_list.h"
#include "platform/ui/virtual_list.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/toggle_switch.h"

namespace tolva::app::git {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

constexpr std::string_view kListKey = "changes";
constexpr std::string_view kMenuKey = "changeMenu";

// The list's own state between frames: the row Shift extends from, whether
// the current row was moved by a key and must be scrolled to, and whether
// it became current without being shown (for a menu).
struct ListState {
    size_t anchor = 0;
    bool reveal = false;
    bool unshown = false;
};

float spacingOf(const ui::Theme& t) {
    return t.spacing > 0 ? t.spacing : 4;
}

float smallSize(const ui::Theme& t) {
    return std::max(t.fontSize - 1, 8.f);
}

// The row's identity in the interface tree.
ui::Key rowKey(const ChangeKey& key) {
    // The section is part of the key because one path can be both staged and unstaged, and the two
    // rows need separate identities.
    return ui::Key(kListKey) / ui::Key(static_cast<int>(key.sec)) / ui::Key(key.path);
}

// Makes `i` the current row; a new current row is shown.
void setCurrent(Changes& ch, const ChangesEnv& env, ListState& st, size_t i) {
    // A click on the row that is already current does not open its view again, unless a menu made
    // it current without showing it. Callers check that `i` is within the rows.
    if (ch.cur == static_cast<int64_t>(i) && !st.unshown) return;
    ch.cur = static_cast<int64_t>(i);
    st.unshown = false;
    showChange(ch, env, ch.rows[i]);
}

// Before row `i`'s menu is built: a row outside the selection becomes the
// selection and the current row, without opening its view under the menu.
void pickForMenu(Changes& ch, ListState& st, size_t i) {
    if (i >= ch.rows.size()) return;
    const ChangeKey key = ch.keyOf(ch.rows[i]);
    // A row that is already selected leaves the selection whole, so a menu opened on one of
    // several chosen rows still applies to them all.
    if (ch.sel.contains(key)) return;
    ch.sel = {key};
    st.anchor = i;
    if (ch.cur != static_cast<int64_t>(i)) {
        ch.cur = static_cast<int64_t>(i);
        // After a menu on row 5, `cur` is already 5; without this flag a later plain click on row
        // 5 would look like no change and its view would not open.
        st.unshown = true;
    }
}

// The list's selection rules on row `i`: a plain click selects it alone,
// Ctrl toggles it, Shift selects from the anchor (with Ctrl, adding).
void clickRow(Changes& ch, const ChangesEnv& env, ListState& st, size_t i, ui::Mods m) {
    if (i >= ch.rows.size()) return;
    const bool ctrl = m & ui::mods::Primary, shift = m & ui::mods::Shift;
    if (shift) {
        if (!ctrl) ch.sel.clear();
        // The rows may have become fewer since the anchor was set: with anchor 9 and 6 rows left,
        // the range starts from row 5.
        const size_t anchor = std::min(st.anchor, ch.rows.size() - 1);
        // Each row in the range is added, headers and folders included. Shift leaves the anchor
        // alone, so with anchor 2 a Shift click on row 5 selects 2 to 5, and a following one on
        // row 1 selects 1 to 2.
        for (size_t k = std::min(anchor, i); k <= std::max(anchor, i); k++)
            ch.sel.insert(ch.keyOf(ch.rows[k]));
    } else if (ctrl) {
        const ChangeKey key = ch.keyOf(ch.rows[i]);
        // erase returns 0 when the key was not selected, and only then is it inserted. A row
        // toggled off still becomes the anchor and the current row.
        if (!ch.sel.erase(key)) ch.sel.insert(key);
        st.anchor = i;
    } else {
        ch.sel = {ch.keyOf(ch.rows[i])};
        st.anchor = i;
    }
    setCurrent(ch, env, st, i);
}

// The keys the list takes while it has the focus; true when used.
bool takeListKey(Changes& ch, ChangesEnv& env, ListState& st, const ui::KeyDown& k) {
    // An exact comparison, so Shift together with another modifier is refused below instead of
    // being treated as Shift.
    const bool shift = k.mods == ui::mods::Shift;
    if (k.mods != ui::mods::None && !shift) return false;
    const int64_t n = static_cast<int64_t>(ch.rows.size());
    // Null when nothing is current or when `cur` points past the end of rows that have shrunk.
    const ChangeRow* row =
        ch.cur >= 0 && ch.cur < n ? &ch.rows[static_cast<size_t>(ch.cur)] : nullptr;
    switch (k.code()) {
        case ui::keys::Up:
        case ui::keys::Down: {
            if (n == 0) return false;
            const int64_t step = k.code() == ui::keys::Up ? -1 : 1;
            // Without a current row either key goes to row 0. At the ends the clamp keeps the row,
            // and the key still counts as used.
            const int64_t to = row ? std::clamp(ch.cur + step, int64_t{0}, n - 1) : 0;
            // The modifiers go along, so Shift with an arrow extends the selection from the anchor
            // as a Shift click does.
            clickRow(ch, env, st, static_cast<size_t>(to), k.mods);
            st.reveal = true;
            return true;
        }
        case ui::keys::Space:
            if (shift || n == 0) return false;
            env.stageChosen();
            return true;
        case ui::keys::Left:
        case ui::keys::Right: {
            // Only folder rows have a `dir`; on files and headers these keys stay unused.
            if (shift || !row || row->dir.empty()) return false;
            const ChangeKey key = ch.keyOf(*row);
            const bool close = k.code() == ui::keys::Left;
            // Left on a closed folder or Right on an open one changes nothing and is left to
            // others.
            if (ch.isClosed(key) == close) return false;
            ch.setClosed(key, close);
            return true;
        }
        default:
            return false;
    }
}

// The status letter's colour: added for new files, deleted for gone or
// conflicting ones, modified for the rest.
ui::Color letterColor(const ChangesEnv& env, char status) {
    if (status == '?' || status == 'A') return env.added;
    if (status == 'D' || status == 'U') return env.deleted;
    return env.modified;
}

// The text after the last "/".
std::string_view lastElement(std::string_view path) {
    const size_t slash = path.rfind('/');
    // The result is a view into the argument, so the callers copy it to the arena before giving it
    // to an element. "src/app/a.cpp" gives "a.cpp".
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

ui::El rowIcon(const ChangesEnv& env, std::string_view path, bool folder, bool open,
               ui::Color emphasis, ui::Color muted) {
    // The environment's own icons come first and receive `emphasis` even when it is unset; the
    // muted fallback applies only to the icons drawn here.
    if (env.icon) return env.icon(path, folder, open, emphasis);
    const ui::Color color = emphasis.set() ? emphasis : muted;
    return folder ? folderIcon(16, color, open) : fileIcon(16, color);
}

ui::El stageBoxOf(ui::Context& c, const ChangesEnv& env, Section sec, std::string_view path) {
    // Callers test the returned element, so an empty one means that the row gets no box.
    if (!env.stageBox) return {};
    return env.stageBox(c, {sec, path});
}

std::string sectionTitle(Section sec) {
    switch (sec) {
        case Section::Conflicts:
            return ChangesConflicts();
        case Section::Staged:
            return ChangesStaged();
        case Section::Unstaged:
            return ChangesUnstaged();
    }
    return {};
}

// Draws `paint` in a `size` square laid out as an icon.
template <class F>
ui::El outline(float size, F paint) {
    return ui::painter([paint](ui::Painter& p, const ui::PaintArgs& a) {
               // Icons are drawn on a grid 16 units wide. At size 14 the factor is 0.875, so the
               // grid point (8, 8) lies 7 units from the box's corner. `paint` is captured by
               // value because it runs after this function has returned.
               const float k = a.box.w / 16;
               paint(
                   p,
                   [&](float x, float y) {
                       return ui::Point{a.box.x + x * k, a.box.y + y * k};
                   },
                   k);
           })
        .size(size, size)
        .shrink(0)
        .passThrough();
}

}  // namespace

ui::El treeIcon(float size, ui::Color color) {
    return outline(size, [color](ui::Painter& p, auto at, float k) {
        const ui::Point stem[] = {at(4, 3), at(4, 12), at(8, 12)};
        const ui::Point branch[] = {at(4, 7.5f), at(8, 7.5f)};
        p.stroke(stem, 1.4f * k, color);
        p.stroke(branch, 1.4f * k, color);
        // `at` maps only points, so the width, height and radii have to be scaled by `k` here.
        p.fill({at(9.5f, 6).x, at(9.5f, 6).y, 4 * k, 3 * k}, color, ui::Radii{k, k, k, k});
        p.fill({at(9.5f, 10.5f).x, at(9.5f, 10.5f).y, 4 * k, 3 * k}, color, ui::Radii{k, k, k, k});
        p.fill({at(2, 1.5f).x, at(2, 1.5f).y, 4 * k, 3 * k}, color, ui::Radii{k, k, k, k});
    });
}

ui::El folderIcon(float size, ui::Color color, bool open) {
    return outline(size, [color, open](ui::Painter& p, auto at, float k) {
        const ui::Point body[] = {at(1.5f, 3.5f), at(6, 3.5f),      at(7.5f, 5),
                                  at(14.5f, 5),   at(14.5f, 12.5f), at(1.5f, 12.5f)};
        p.stroke(body, 1.3f * k, color, true);
        if (open) {
            // The lid starts and ends on the body's two bottom corners, so the two outlines join
            // into an open folder.
            const ui::Point lid[] = {at(1.5f, 12.5f), at(4, 7.5f), at(15.5f, 7.5f),
                                     at(14.5f, 12.5f)};
            p.stroke(lid, 1.3f * k, color);
        }
    });
}

ui::El fileIcon(float size, ui::Color color) {
    return outline(size, [color](ui::Painter& p, auto at, float k) {
        const ui::Point page[] = {at(3.5f, 1.5f), at(9.5f, 1.5f), at(12.5f, 4.5f), at(12.5f, 14.5f),
                                  at(3.5f, 14.5f)};
        // Two of the three points are corners of the page's cut edge, which makes the fold close
        // that corner.
        const ui::Point fold[] = {at(9.5f, 1.5f), at(9.5f, 4.5f), at(12.5f, 4.5f)};
        p.stroke(page, 1.3f * k, color, true);
        p.stroke(fold, 1.3f * k, color);
    });
}

ui::El barButton(ui::Context& c, const ChangesEnv& env, PanelIcon icon, std::string_view label,
                 bool active, ui::ActionFn action) {
    // The label is also the button's identity, so buttons side by side need different labels. The
    // key is made first because the hover state is looked up by it before the button exists.
    const ui::Key key(label);
    const bool hovered = c.pointer(key).hovered;
    ui::El content = ui::box()
                         .size(24, 22)
                         .radius(4)
                         .align(ui::Align::Center)
                         .justify(ui::Justify::Center)
                         .transition()
                         .child(icon(14, active ? env.accent : env.chrome.muted));
    if (active) {
        content.background(ui::withAlpha(env.accent, 0.15f));
    } else if (hovered) {
        content.background(env.chrome.hover);
    }
    // The label may point into a caller's temporary, so the element gets a copy from the arena.
    const std::string_view text = c.arena().copy(label);
    return widgets::bareButton(c, key, content, action,
                               {.label = text, .tooltip = text, .keepFocus = true});
}

ui::El gitTabs(ui::Context& c, Changes& changes, ChangesEnv& env) {
    const ui::Theme& t = c.theme();
    const float f = std::max(t.fontSize - 1, 8.f);
    const std::string_view names[] = {c.arena().copy(GitChanges()), c.arena().copy(GitHistory())};
    // In a dark theme the selected tab is the panel colour with 14 percent of the text colour
    // mixed in, to lift it from the bar.
    const ui::Color selectedBg =
        env.dark ? ui::mix(env.chrome.panel, env.chrome.text, 0.14f) : env.chrome.panel;
    ui::El tabs = ui::row()
                      .key("gitTabs")
                      .gap(2)
                      .padding(2)
                      .radius(7)
                      .background(env.chrome.bg)
                      .border(1, env.chrome.line)
                      .role(ui::Role::TabList);
    // The tab handlers capture this pointer by value and so do not depend on `env`.
    GitTab* tab = env.tab;
    for (size_t i = 0; i < 2; i++) {
        // The index becomes the enum value, so `names` must stay in the order of GitTab.
        const GitTab which = static_cast<GitTab>(i);
        const bool selected = tab && *tab == which;
        const ui::Key key = ui::Key("gitTabs") / ui::Key(i);
        ui::El item = ui::box()
                          .height(std::max(f + 12, 24.f))
                          .padding(0, 12)
                          .radius(5)
                          .align(ui::Align::Center)
                          .justify(ui::Justify::Center)
                          .transition()
                          .child(ui::text(names[i]).fontSize(f).color(selected ? env.chrome.text
                                                                               : env.chrome.muted));
        if (selected) {
            item.background(selectedBg)
                .shadow({.offset = {0, 1}, .blur = 2, .color = ui::Color::rgb(0, 38)});
        } else if (c.pointer(key).hovered) {
            item.background(env.chrome.hover);
        }
        tabs.child(widgets::bareButton(c, key, item,
                                       [tab, which] {
                                           if (tab) *tab = which;
                                       },
                                       {.label = names[i], .keepFocus = true})
                       .role(ui::Role::Tab)
                       .states(selected ? ui::states::Selected : ui::AccessStates{}));
    }
    ui::El bar = ui::row()
                     .fillWidth()
                     .padding(0, 8, 8, 8)
                     .align(ui::Align::Center)
                     .child(tabs)
                     .child(ui::box().grow());
    if (tab && *tab == GitTab::changes) {
        const bool tree = env.treeView && *env.treeView;
        bar.child(barButton(c, env, treeIcon, ChangesViewAsTree(), tree,
                            ui::ActionFn::make(c.arena(), [&changes, &env] {
                                if (!env.treeView) return;
                                *env.treeView = !*env.treeView;
                                // Rows selected in one layout, such as folders, need not exist in
                                // the other. The rows themselves are not rebuilt here; changesList
                                // passes the new setting to ensureRows on its next build.
                                changes.sel.clear();
                                env.saveSettings();
                            })));
    }
    return bar;
}

ui::El changesView(ui::Context& c, Changes& changes, ChangesEnv& env) {
    // The menu is set up under the same key that changeRow uses to open it and to ask whether it
    // is open.
    widgets::popupMenu(c, ui::Key(kMenuKey));
    ui::El view = ui::column().grow().fillWidth().child(changesList(c, changes, env));
    if (env.commitBox) view.child(env.commitBox(c));
    return view;
}

ui::El changesList(ui::Context& c, Changes& changes, ChangesEnv& env) {
    const ui::Theme& t = c.theme();
    // Has to come before any use of `rows`, as the count, the keys and the indices below refer to
    // the rows it leaves.
    changes.ensureRows(env.treeView && *env.treeView);
    if (changes.rows.empty()) {
        return ui::column()
            .grow()
            .fillWidth()
            .padding(16)
            .align(ui::Align::Center)
            .justify(ui::Justify::Center)
            .child(ui::text(c.arena().copy(ChangesNone()))
                       .fontSize(smallSize(t))
                       .color(env.chrome.muted));
    }
    const ui::Key listKey(kListKey);
    // changeRow looks up its state under this same key, so the list and its rows share one anchor
    // and one set of flags.
    ListState& st = c.state<ListState>(listKey / "state");
    const bool focused = c.focusWithin(listKey);
    ui::ListRows rows;
    rows.count = changes.rows.size();
    // Must equal the height changeRow gives its rows, or positions in the list would drift. Font
    // size 13 and spacing 4 give max(27, 28) = 28.
    rows.rowHeight = std::max(t.fontSize + 14, 7 * spacingOf(t));
    const auto keyAt = [&](size_t i) { return rowKey(changes.keyOf(changes.rows[i])); };
    const auto buildAt = [&](size_t i) {
        const bool selected = changes.sel.contains(changes.keyOf(changes.rows[i]));
        // Emphasis switches the row to the text colour meant for the accent background, so it is
        // passed only when that background is set below: selected and focused.
        ui::El r = changeRow(c, changes, env, i, selected && focused);
        if (selected) r.background(focused ? t.accent : t.inactiveSelection);
        return r;
    };
    rows.key = keyAt;
    rows.build = buildAt;
    if (st.reveal && changes.cur >= 0) rows.scrollTo = static_cast<std::ptrdiff_t>(changes.cur);
    // Cleared after one use, so that later frames do not pull the list back to the current row
    // while the user scrolls.
    st.reveal = false;
    ui::El list =
        ui::virtualList(listKey, rows).grow().fillWidth().label(c.arena().copy(GitChanges()));
    return ui::column().grow().fillWidth().child(list).onInput(
        [&changes, &env, &st](const ui::Event& e, const ui::Rect&) {
            const auto* k = std::get_if<ui::KeyDown>(&e);
            return k && takeListKey(changes, env, st, *k);
        });
}

// Builds one of three kinds of row. A header returns early with a title and perhaps a stage box,
// without click or menu handlers; folders and files share the handlers and then add their own
// content.
ui::El changeRow(ui::Context& c, Changes& changes, ChangesEnv& env, size_t i, bool emphasis) {
    const ui::Theme& t = c.theme();
    const float s = spacingOf(t);
    const ChangeRow& row = changes.rows[i];
    const ChangeKey key = changes.keyOf(row);
    const ui::Color text = emphasis ? t.textOnAccent : env.chrome.text;
    const ui::Color muted = emphasis ? ui::withAlpha(t.textOnAccent, 0.8f) : env.chrome.muted;
    ui::El r = ui::row()
                   .key(rowKey(key))
                   .fillWidth()
                   .height(std::max(t.fontSize + 14, 7 * s))
                   .padding(0, 3 * s)
                   .align(ui::Align::Center);
    if (row.header()) {
        r.background(env.chrome.bg)
            .child(ui::text(c.arena().copy(sectionTitle(row.sec)))
                       .fontSize(std::max(t.fontSize - 2, 8.f))
                       .weight(700)
                       .color(env.chrome.muted))
            .child(ui::box().grow());
        // Conflicts cannot be staged as a whole from their header. For the other sections the
        // empty path stands for the entire section.
        if (row.sec != Section::Conflicts) {
            if (ui::El box = stageBoxOf(c, env, row.sec, {})) r.child(box);
        }
        return r;
    }
    ListState& st = c.state<ListState>(ui::Key(kListKey) / "state");
    // Remembers which rows this element was built from, so that its handler can tell whether index
    // `i` still means the same folder.
    const uint64_t builtFor = changes.dataGen;
    const bool folder = !row.dir.empty();
    // Each level indents by 22: with spacing 4, a row at depth 2 starts at 12 + 44 = 56.
    r.gap(6).padding(0, 3 * s, 0, 3 * s + 22 * static_cast<float>(row.depth));
    r.onInput([&changes, &env, &st, i, folder, builtFor](const ui::Event& e, const ui::Rect&) {
        const auto* d = std::get_if<ui::PointerDown>(&e);
        // The handler may run after the rows have changed, so the index is checked again.
        if (!d || d->button != ui::buttons::Primary || i >= changes.rows.size()) return false;
        clickRow(changes, env, st, i, d->mods);
        // One toggle per built tree: a second click before the rows are laid
        // out again would toggle a row that is no longer there.
        if (folder && d->mods == ui::mods::None && changes.dataGen == builtFor) {
            const ChangeKey k = changes.keyOf(changes.rows[i]);
            changes.setClosed(k, !changes.isClosed(k));
        }
        // The press is reported as unused even when the click was applied.
        return false;
    });
    if (env.changeMenu) {
        const ui::Key target = rowKey(key);
        if (menuOpenFor(c, ui::Key(kMenuKey), target))
            r.border(1, emphasis ? t.textOnAccent : t.accent);
        r.onContextMenu([&c, &changes, &env, &st, i, target](ui::Point at) {
            // The selection is settled before the menu opens, so the menu finds this row among the
            // chosen ones.
            pickForMenu(changes, st, i);
            openMenuFor(c, ui::Key(kMenuKey), target, at, env.changeMenu);
        });
    }
    // Left unset without emphasis, which lets rowIcon choose the colour.
    const ui::Color iconColor = emphasis ? t.textOnAccent : ui::Color{};
    if (folder) {
        const bool open = !changes.isClosed(key);
        r.states(open ? ui::states::Expanded : ui::AccessStates{})
            .child(rowIcon(env, row.dir, true, open, iconColor, env.chrome.muted))
            .child(ui::text(c.arena().copy(lastElement(row.dir))).color(text).shrink(1).minWidth(0))
            .child(ui::box().grow());
        if (ui::El box = stageBoxOf(c, env, row.sec, key.path)) r.child(box);
        return r;
    }
    const GitChange* change = changes.changeOf(row);
    // A row whose change is not found stays as an empty row of the normal height.
    if (!change) return r;
    // The name does not shrink but is capped at 180, so in a narrow panel the directory after it
    // gives way first.
    r.child(rowIcon(env, change->path, false, false, iconColor, env.chrome.muted))
        .child(ui::text(c.arena().copy(lastElement(change->path)))
                   .color(text)
                   .shrink(0)
                   .maxWidth(180));
    const size_t slash = change->path.rfind('/');
    const float small = smallSize(t);
    // Only the flat list shows the directory, since in the tree the folder rows do. "src/ui/a.cpp"
    // reads "a.cpp" and then "src/ui"; a file in the root has no slash and gets no directory.
    if (!changes.rowsTree && slash != std::string::npos) {
        r.child(ui::text(c.arena().copy(std::string_view(change->path).substr(0, slash)))
                    .fontSize(small)
                    .color(muted)
                    .shrink(1)
                    .minWidth(0));
    }
    // The closing zero makes the single letter a C string that can be copied.
    const char letter[] = {change->status, 0};
    r.child(ui::box().grow())
        .child(ui::text(c.arena().copy(letter))
                   .font({.family =
                              c.arena().copy(env.contentFont.empty() ? std::string_view("monospace")
                                                                     : env.contentFont),
                          .size = small})
                   .color(emphasis ? text : letterColor(env, change->status)));
    if (ui::El box = stageBoxOf(c, env, row.sec, change->path)) r.child(box);
    return r;
}

// Reached through setCurrent, so moving with the arrow keys opens views just as clicking does.
// Rows without a change, such as those changeOf finds none for, open nothing.
void showChange(const Changes& changes, const ChangesEnv& env, const ChangeRow& row) {
    const GitChange* change = changes.changeOf(row);
    if (!change) return;
    switch (row.sec) {
        case Section::Conflicts:
            // openFile gets the full path joined here, while showCommit takes the root and the
            // relative path apart, with "staged" or "unstaged" in the place of a commit.
            env.openFile(changes.root + "/" + change->path);
            return;
        case Section::Staged:
            env.showCommit(changes.root, "staged", change->path);
            return;
        case Section::Unstaged:
            env.showCommit(changes.root, "unstaged", change->path);
            return;
    }
}

}  // namespace tolva::app::git
