/*
 * Draws the History tab: a virtual list of commits, with a bar above it when the history is
 * limited to one file. `historyList` is the entry point and builds rows on demand through
 * `historyRow`, while clicks go out through the callbacks in `HistoryActions`. Text put together
 * here is copied into the context's arena, because the elements are used after the local strings
 * are gone.
 */
#include "app/ui/git_views/history_view.h"

#include <algorithm>

#include "app/messages.h"
#include "app/ui/git_views/avatar.h"
#include "platform/ui/virtual_list.h"

namespace tolva::app::git {

namespace ui = platform::ui;

namespace {

constexpr std::string_view kListKey = "history";

// A theme without a positive spacing gets 4, so paddings and the row estimate never collapse to
// zero.
float spacingOf(const ui::Theme& t) {
    return t.spacing > 0 ? t.spacing : 4;
}

// The cross of "Show All Commits": two diagonal strokes.
ui::El crossIcon(float size, ui::Color color) {
    return ui::painter([color](ui::Painter& p, const ui::PaintArgs& a) {
               const ui::Rect r = a.box;
               // The inset and stroke scale with the box: at 16 wide they are 4.48 and about 1.45.
               // Below 11 the stroke stays at 1, so the cross doesn't fade.
               const float inset = r.w * 0.28f;
               const float w = std::max(1.f, r.w / 11);
               const ui::Point down[] = {{r.x + inset, r.y + inset},
                                         {r.x + r.w - inset, r.y + r.h - inset}};
               const ui::Point up[] = {{r.x + r.w - inset, r.y + inset},
                                       {r.x + inset, r.y + r.h - inset}};
               p.stroke(down, w, color);
               p.stroke(up, w, color);
           })
        .size(size, size);
}

ui::El historyRow(ui::Context& c, const History& h, const ChangesEnv& env,
                  const HistoryActions& act, size_t i, int64_t now) {
    const ui::Theme& t = c.theme();
    const float p = spacingOf(t);
    const Commit& commit = h.commits[i];
    // Keyed by hash rather than by index, so hover and transitions stay with the commit when new
    // ones push it down the list. It must match the key `historyList` gives for the same row.
    const ui::Key key = ui::Key(kListKey) / ui::Key(commit.hash);
    // An empty selection must not match, so it is ruled out before the hashes are compared.
    const bool selected = !act.selected.empty() && act.selected == commit.hash;
    const bool hovered = c.pointer(key).hovered;
    const ui::Color text = selected ? t.textOnAccent : env.chrome.text;
    const ui::Color muted = selected ? ui::withAlpha(t.textOnAccent, 0.8f) : env.chrome.muted;
    // Selection wins over hover, so the selected row keeps its accent background, which its text
    // colours are chosen for.
    const ui::Color bg = selected ? env.accent : hovered ? env.chrome.hover : ui::Color{};
    const std::string detail =
        commit.author + " · " + ago(commit.when, now) + " · " + commit.shortHash;
    return ui::column()
        .key(key)
        .fillWidth()
        .padding(1.5f * p, 2 * p)
        .gap(p)
        .radius(t.radius)
        .background(bg)
        .transition()
        .label(c.arena().copy(commit.subject))
        .states(selected ? ui::states::Selected : ui::states::None)
        .onClick([open = act.open, i](int) { open(i); })
        // A commit has no menu, and the side bar's acts on files.
        .onContextMenu([](ui::Point) {})
        .child(ui::text(c.arena().copy(commit.subject)).color(text).maxLines(1).minWidth(0))
        .child(
            ui::row()
                .fillWidth()
                .gap(1.5f * p)
                .align(ui::Align::Center)
                .child(
                    avatar(c, env.avatars.get(), env.chrome, commit.email, 16, h.github).shrink(0))
                .child(ui::text(c.arena().copy(detail))
                           .fontSize(std::max(t.fontSize - 2, 8.f))
                           .color(muted)
                           .maxLines(1)
                           .shrink(1)
                           .minWidth(0)));
}

}  // namespace

ui::El fileHistoryBar(ui::Context& c, const History& h, const ChangesEnv& env,
                      const HistoryActions& act) {
    const ui::Theme& t = c.theme();
    const float p = spacingOf(t);
    const std::string_view file = h.file;
    // Splits at the last slash: "src/app/a.cpp" gives the name "a.cpp" and the folder "src/app". A
    // file at the root has no slash and gets an empty folder.
    const size_t slash = file.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    const std::string_view folder = slash == std::string_view::npos ? "" : file.substr(0, slash);
    // The window's icon source is optional; without one a plain file icon in the muted colour is
    // used.
    ui::El icon =
        env.icon ? env.icon(file, false, false, ui::Color{}) : fileIcon(16, env.chrome.muted);
    ui::El bar = ui::row()
                     .key(ui::Key(kListKey) / "bar")
                     .fillWidth()
                     .height(std::max(15 + t.fontSize, 28.f))
                     .shrink(0)
                     .padding(0, p, 0, 3 * p)
                     .gap(1.5f * p)
                     .align(ui::Align::Center)
                     .child(icon.shrink(0))
                     .child(ui::text(c.arena().copy(name))
                                .fontSize(std::max(t.fontSize - 1, 8.f))
                                .color(env.chrome.text)
                                .maxLines(1)
                                .maxWidth(200)
                                .shrink(1)
                                .minWidth(0));
    // A file at the root has no folder worth showing. The shrink of 100 against the name's 1 makes
    // the folder give up its width first in a narrow side bar.
    if (!folder.empty() && folder != ".") {
        bar.child(ui::text(c.arena().copy(folder))
                      .fontSize(std::max(t.fontSize - 2, 8.f))
                      .color(env.chrome.muted)
                      .maxLines(1)
                      .shrink(100)
                      .minWidth(0));
    }
    // The growing empty box takes the spare width and pushes the button to the right edge.
    return bar.child(ui::box().grow())
        .child(barButton(c, env, crossIcon, HistoryAllCommits(), false,
                         ui::ActionFn::make(c.arena(), [all = act.showAll] { all(); })));
}

ui::El historyList(ui::Context& c, History& h, const ChangesEnv& env, const HistoryActions& act,
                   int64_t now) {
    const ui::Theme& t = c.theme();
    const ui::Key listKey(kListKey);
    // A rewind request is used up once: the list jumps to the top and the flag is cleared, or each
    // later frame would undo the user's scrolling.
    if (h.rewind) {
        ui::scrollList(c, listKey, 0);
        h.rewind = false;
    }
    ui::ListRows rows;
    rows.count = h.commits.size();
    // An estimate for rows not yet built: with a font size of 13 and a spacing of 4 it is 26 + 24
    // = 50.
    rows.estimate = 2 * t.fontSize + 6 * spacingOf(t);
    // Both lambdas capture this call's parameters and locals by reference, so they must not be
    // called after the function returns.
    const auto keyAt = [&](size_t i) { return listKey / ui::Key(h.commits[i].hash); };
    const auto buildAt = [&](size_t i) { return historyRow(c, h, env, act, i, now); };
    rows.key = keyAt;
    rows.build = buildAt;
    ui::El list = ui::virtualList(listKey, rows)
                      .grow()
                      .fillWidth()
                      .padding(0, spacingOf(t))
                      .label(c.arena().copy(GitHistory()));
    ui::El view = ui::column().grow().fillWidth().minHeight(0);
    // The bar is added before the list, so it stays above it and doesn't scroll with the commits.
    if (!h.file.empty()) view.child(fileHistoryBar(c, h, env, act));
    return view.child(list);
}

}  // namespace tolva::app::git
