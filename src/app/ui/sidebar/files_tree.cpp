/*
 * Draws the project's files as a virtual list and handles what its rows do: open folders and
 * files, show menus, take part in drags and ask for the name of a new item. filesTree first
 * carries out what the previous build left in after_, then flattens the tree and lets the list
 * build rows by index. Later events reach the next build through shared state: drags_ turns
 * payload numbers into paths, dropHover_ holds the key hash of the row that would take the drop,
 * and after_ says how a creation ended.
 */
#include <algorithm>
#include <utility>

#include "app/messages.h"
#include "app/model/theme/derive.h"
#include "app/services/opening/open.h"
#include "app/services/project/file_actions.h"
#include "app/services/project/file_ops.h"
#include "app/services/project/project_slots.h"
#include "app/ui/menu/context_menus.h"
#include "app/ui/menu/menu_target.h"
#include "app/ui/sidebar/side_bar.h"
#include "platform/ui/virtual_list.h"
#include "platform/ui/widgets/menu.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::app::sidebar {

namespace widgets = platform::ui::widgets;

namespace {

constexpr std::string_view kListKey = "files";
// popupMenu, openMenuFor and menuOpenFor must all be given this one name, or the menu a row opens
// would not be the one the list shows.
constexpr std::string_view kRowMenu = "tree row menu";
// The pointer of a drag that copies: the toolkit has no copy shape yet, so
// the move arrows stand in.
constexpr ui::Cursor kCopyCursor = ui::Cursor::Move;

// A theme without a spacing falls back to 4, so indents and row heights do not collapse.
float spacingOf(const ui::Theme& t) {
    return t.spacing > 0 ? t.spacing : 4;
}

// The name field's key is made of folder and kind, so a new file and a new folder in one place do
// not share state. Other rows put the root before the path, which keeps the same path under two
// roots apart.
ui::Key rowKey(const TreeRowItem& row) {
    if (row.create) {
        return ui::Key("create") / ui::Key(row.create->dir) / ui::Key(int(row.create->folder));
    }
    return ui::Key(row.root) / ui::Key(row.path);
}

}  // namespace

// What every row of one frame shares.
struct SideBar::Frame {
    // Holds the app for the length of the build; the handlers made from it take weak pointers.
    std::shared_ptr<App> app;
    project::Project* project = nullptr;
    theme::Chrome chrome;
    ui::Color accent;
    float rowHeight = 0;
    float sp = 4;
};

// Gives an empty box without an app, a project host or a colour scheme. `active` may be null, and
// then no row is marked as current.
ui::El SideBar::filesTree(ui::Context& c, const Doc* active) {
    const auto a = app_.lock();
    const auto host = a ? project::hostOf(*a) : nullptr;
    if (!host || !view_.scheme) return ui::box();
    project::Project& p = host->project();
    const ui::Theme& t = c.theme();
    // Taken and reset in one step, so a request is carried out once. This must come before the
    // rows are made, since treeInput works directly on the creation record.
    const AfterCreate after = std::exchange(after_, AfterCreate::none);
    // A press outside the field may already have dropped the record since the request was made.
    if (after == AfterCreate::finish && p.create) project::finishCreate(*a);
    if (after == AfterCreate::cancel) p.create.reset();
    // A running drag carries a number from this table, so the table may be emptied only between
    // drags. A highlight left over from the last drag goes at the same time.
    if (!c.dragging()) {
        drags_.clear();
        dropHover_ = 0;
    }
    const ListFolder list = [&](const std::string& folder) -> const std::vector<project::DirItem>& {
        return list_(*host, folder);
    };
    const std::vector<TreeRowItem>& rows = flattenTree(cache_, p, patterns(*host), list);
    // The row height follows the font or the spacing, whichever asks for more: font size 14 with
    // spacing 4 gives 28 either way, font size 16 gives 30.
    Frame f{a,
            &p,
            theme::shell(view_),
            view_.scheme->accent,
            std::max(14 + t.fontSize, 7 * spacingOf(t)),
            spacingOf(t)};

    ui::ListRows lr;
    lr.count = rows.size();
    lr.rowHeight = f.rowHeight;
    // A reveal counts for one build: the path is cleared even when no row has it, so the list does
    // not jump in some later frame.
    if (!revealPath_.empty()) {
        const auto it = std::ranges::find_if(
            rows, [&](const TreeRowItem& r) { return !r.create && r.path == revealPath_; });
        if (it != rows.end()) lr.scrollTo = it - rows.begin();
        lr.align = ui::RowAlign::Nearest;
        revealPath_.clear();
    }
    const std::string_view activePath = active ? std::string_view(active->path) : "";
    // Both callbacks refer to locals of this method, so virtualList has to be done with them
    // before it returns.
    auto key = [&](size_t i) { return rowKey(rows[i]); };
    auto build = [&](size_t i) {
        const TreeRowItem& row = rows[i];
        if (row.create) return treeInput(c, f, row);
        return treeRow(c, f, row, !row.isDir && !activePath.empty() && activePath == row.path);
    };
    lr.key = key;
    lr.build = build;
    // One menu serves all rows and belongs to the list, so it does not hang on a single row being
    // built.
    widgets::popupMenu(c, kRowMenu);
    return ui::virtualList(kListKey, lr).grow().fillWidth().minHeight(0).role(ui::Role::Tree);
}

ui::El SideBar::treeRow(ui::Context& c, const Frame& f, const TreeRowItem& row, bool active) {
    const ui::Theme& t = c.theme();
    const ui::Key key = rowKey(row);
    // A row without an open flag counts as closed.
    const bool open = row.open && *row.open;
    ui::El el = ui::row()
                    .fillWidth()
                    .height(f.rowHeight)
                    .gap(6)
                    .align(ui::Align::Center)
                    .padding(0, 2 * f.sp, 0, 2 * f.sp + 22 * float(row.depth))
                    .radius(t.radius)
                    .role(ui::Role::TreeItem)
                    .label(row.name)
                    .states((active ? ui::states::Selected : ui::states::None) |
                            (open ? ui::states::Expanded : ui::states::None));
    // The icon takes the colour the slot gives for the path, else the muted one; the active row
    // overrides both so that it stands out against the accent.
    const std::optional<ui::Color> own =
        slots_.iconColor ? slots_.iconColor(row.path, row.isDir) : std::nullopt;
    ui::Color icon = own.value_or(f.chrome.muted);
    ui::Color text = t.text;
    if (active) {
        el.background(t.accent);
        icon = text = t.textOnAccent;
    } else {
        if (c.pointer(key).hovered) el.background(t.surfaceHovered);
        const git::GitMark mark = slots_.mark ? slots_.mark(row.path) : git::GitMark::none;
        // Ignored items fade in icon and text alike, while the other marks tint only the text and
        // leave the icon its colour.
        if (mark == git::GitMark::ignored) {
            icon = ui::withAlpha(icon, 0.5f);
            text = ui::withAlpha(text, 0.5f);
        } else if (mark != git::GitMark::none && slots_.tint) {
            text = slots_.tint(mark);
        }
    }
    // Set after the active and hover backgrounds, so the drop mark wins over them.
    if (dropHover_ == key.hash()) el.background(ui::withAlpha(f.accent, 0.08f));
    // The row the open menu acts on shows it.
    if (menuOpenFor(c, kRowMenu, key)) el.border(1, active ? t.textOnAccent : f.accent);
    el.child(slots_.iconView ? slots_.iconView(row.path, row.isDir, open, 16, icon)
                             : ui::box().size(16, 16).shrink(0));
    el.child(ui::text(row.name).color(text).maxLines(1).shrink(1).minWidth(0));

    std::weak_ptr<App> weak = f.app;
    // The handlers keep this copy instead of a reference into the row, and turn it into a string
    // when they call out.
    const std::string_view path = c.arena().copy(row.path);
    ui::Context ctx = c;
    if (row.isDir) {
        // The handler shares ownership of the flag, so it can still flip it if the rows are made
        // again before the click.
        std::shared_ptr<bool> flag = row.open;
        el.onClick([flag, ctx](int) mutable {
            if (flag) *flag = !*flag;
            ctx.rebuild();
        });
        // Folders at depth 0 get their own form of the folder menu and cannot be dragged, though
        // they still take drops.
        const bool top = row.depth == 0;
        el.onContextMenu([weak, ctx, path, top, key](ui::Point at) mutable {
            if (const auto a = weak.lock())
                openMenuFor(ctx, kRowMenu, key, at, folderMenu(ctx, *a, std::string(path), top));
        });
        if (!top) treeSource(c, el, row.path);
    } else {
        el.onClick([weak, path](int) {
            if (const auto a = weak.lock()) app::open(*a, {std::string(path)});
        });
        el.onContextMenu([weak, ctx, path, key](ui::Point at) mutable {
            if (const auto a = weak.lock())
                openMenuFor(ctx, kRowMenu, key, at, fileMenu(ctx, *a, std::string(path)));
        });
        treeSource(c, el, row.path);
    }
    dropTarget(c, el, key, row.parent);
    return el;
}

void SideBar::dropTarget(ui::Context& c, ui::El el, ui::Key row, const std::string& folder) {
    std::weak_ptr<App> weak = app_;
    const std::string_view into = c.arena().copy(folder);
    ui::Context ctx = c;
    el.onDrop(kTreeDrag, [this, weak, into, ctx](const ui::Payload& p, ui::Point) {
        const auto a = weak.lock();
        // Copied, because pathOf returns a reference into the table, which a later build may
        // clear.
        const std::string dragged = drags_.pathOf(p.value);
        if (!a || dragged.empty() || !project::canDrop(dragged, into)) return;
        // Ctrl is read at the moment of the drop, not when the drag began.
        project::dropInto(*a, dragged, std::string(into), (ctx.modsHeld() & ui::mods::Ctrl) != 0);
    });
    el.onDragOver([this, into, ctx, id = row.hash()](const ui::DragOver& d) mutable {
        const std::string& dragged = drags_.pathOf(d.payload.value);
        const bool accepts =
            d.phase != ui::DragPhase::Leave && !dragged.empty() && project::canDrop(dragged, into);
        // A row clears only its own mark. If the pointer goes from A to B and B's event comes
        // first, dropHover_ is already B, so A's Leave keeps it; if A's comes first, it goes to 0
        // and then to B.
        const uint64_t hover = accepts ? id : (dropHover_ == id ? 0 : dropHover_);
        // Drag-over events that change nothing cause no rebuild.
        if (hover == dropHover_) return;
        dropHover_ = hover;
        ctx.rebuild();
    });
}

void SideBar::treeSource(ui::Context& c, ui::El el, const std::string& path) {
    // During a drag the table is kept, so the path gets the number it had when the drag began, and
    // the dragged row can recognise itself below.
    const uint64_t id = drags_.idOf(path);
    el.dragSource(kTreeDrag, id);
    const std::optional<ui::Payload> dragged = c.dragging();
    if (dragged && dragged->type == kTreeDrag && dragged->value == id &&
        (c.modsHeld() & ui::mods::Ctrl)) {
        el.cursor(kCopyCursor);
    }
}

// Needs a creation in progress: the record is used unchecked, so this is called only for rows that
// carry `create`.
ui::El SideBar::treeInput(ui::Context& c, const Frame& f, const TreeRowItem& row) {
    const ui::Theme& t = c.theme();
    project::Creation& create = *f.project->create;
    const ui::Key key = rowKey(row);
    const ui::Key field = key / "field";
    // The path the item would have with the name typed so far, so icon and colour follow the
    // typing: "src" and "a.cpp" give "src/a.cpp".
    const std::string joined = create.dir + "/" + create.name;
    const std::optional<ui::Color> own =
        slots_.iconColor ? slots_.iconColor(joined, create.folder) : std::nullopt;
    const ui::Color icon = own.value_or(f.chrome.muted);

    // The field may not have the focus yet in its first build. Only after it has had it once does
    // losing it cancel the creation; without the flag the field could vanish at once.
    const bool focusedNow = c.focusWithin(field);
    if (focusedNow) create.focused = true;
    const std::string label = create.folder ? MenuNewFolder() : MenuNewFile();
    widgets::TextInputResult in = widgets::textInput(
        c, field, create.name, {.label = label, .noFocusRing = true, .grow = true, .escape = true});
    // The record goes at the next build, after this one stops reading it.
    if (in.submitted) {
        after_ = AfterCreate::finish;
        c.rebuild();
    } else if (in.escaped || (create.focused && !focusedNow)) {
        after_ = AfterCreate::cancel;
        c.rebuild();
    }
    std::weak_ptr<App> weak = f.app;
    ui::Context ctx = c;
    const float sp = f.sp;
    // The negative side margins take back padding and border so the text lines up with the names
    // in other rows: with a spacing of 4 that is 2 + 1 = 3 on each side.
    in.el.padding(sp / 2)
        .margin(0, -(sp / 2 + 1), 0, -(sp / 2 + 1))
        .radius(sp)
        .background(t.background)
        .border(1, t.accent)
        .color(t.text)
        .autoFocus(true)
        .onPressOutside([weak, ctx](ui::Point) mutable {
            // This runs as an event and not within a build, so the record can go at once instead
            // of through after_.
            const auto a = weak.lock();
            const auto host = a ? project::hostOf(*a) : nullptr;
            if (host) host->project().create.reset();
            ctx.rebuild();
        });
    // Height, gap and indent match those of treeRow, so the field sits where the new item's row
    // would.
    return ui::row()
        .key(key)
        .fillWidth()
        .height(f.rowHeight)
        .gap(6)
        .align(ui::Align::Center)
        .padding(0, 2 * sp, 0, 2 * sp + 22 * float(row.depth))
        .transition()
        .child(slots_.iconView ? slots_.iconView(joined, create.folder, false, 16, icon)
                               : ui::box().size(16, 16).shrink(0))
        .child(in.el);
}

}  // namespace tolva::app::sidebar
