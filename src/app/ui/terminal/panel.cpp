/*
 * Builds the terminal dock's views from the dock's state and the window's PanelEnv. workspaceView
 * picks the layout and calls terminalPanel, which stacks the header, the find bar when open and
 * the body, where the active session supplies its own view. Building also has effects: the find
 * bar acts on its input, focus requests are consumed, and a finished divider drag is saved. Click
 * handlers change the dock, and the next build shows the result. Text composed here is copied into
 * the context's arena, because the local strings end with the function that made them.
 */
#include "app/ui/terminal/panel.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/messages.h"
#include "app/ui/terminal/icons.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/small_button.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::app::terminal {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

// Percent of the height that goes to the editor groups, not to the terminal.
constexpr float kDefaultSplit = 68;

// One step below the theme's font size but at least 8. The heights of the header, tabs and find
// bar are derived from it, so they grow with the theme.
float smallSize(const ui::Context& c) {
    return std::max(c.theme().fontSize - 1, 8.f);
}

// This layout rounds and pads the panel, and drops the split gap and the line under the header.
// Without settings the plain layout applies.
bool comfortable(const PanelEnv& env) {
    return env.settings && env.settings->layoutStyle == "comfortable";
}

// A label followed by two spaces and the command's key text, when it has one.
std::string_view withKeyText(ui::Context& c, const PanelEnv& env, std::string label,
                             std::string_view command) {
    // An unset keyText is treated like a command without a binding: the label stays as it is.
    std::string keys = env.keyText ? env.keyText(command) : std::string();
    if (!keys.empty()) label += "  " + keys;
    // The label is a local string, so a view of it would dangle after the return; the arena copy
    // does not.
    return c.arena().copy(label);
}

// A square header button: hover background, the icon in `muted` (`text` while hovered).
ui::El headerButton(ui::Context& c, ui::Key key, Icon which, std::string_view label,
                    std::string_view tip, const TermChrome& chrome, float size, float iconSize,
                    ui::ActionFn onClick) {
    // Hover state is looked up by key, so this must be the same key the button is built with
    // below.
    bool hovered = c.pointer(key).hovered;
    widgets::ButtonOptions o;
    o.label = label;
    o.tooltip = tip;
    o.keepFocus = true;
    return widgets::bareButton(
               c, key,
               ui::row()
                   .size(size, size)
                   .justify(ui::Justify::Center)
                   .align(ui::Align::Center)
                   .child(icon(which, iconSize, hovered ? chrome.text : chrome.muted)),
               onClick, o)
        .size(size, size)
        .shrink(0)
        .radius(4)
        .background(hovered ? chrome.hover : ui::Color{})
        .transition();
}

}  // namespace

// Both limits are valid, and a value outside them is not moved to the nearer limit: 10 and 90 both
// give 68, while 20 and 85 stay.
float checkedTerminalSplit(float value) {
    return value < 20 || value > 85 ? kDefaultSplit : value;
}

ui::El workspaceView(ui::Context& c, TerminalDock& dock, PanelEnv& env) {
    // Called only where the groups are shown, so a zoomed dock does not build them at all. Without
    // a groupsView an empty growing box takes their place.
    auto groups = [&] { return env.groupsView ? env.groupsView(c) : ui::box().grow(); };
    if (!dock.open) return groups();
    if (dock.zoomed) return terminalPanel(c, dock, env);
    // This has to be a reference, because the split writes the dragged position through it.
    // Without settings, state kept in the context takes its place, so the divider still holds its
    // position between builds.
    float& bound = env.settings ? env.settings->terminalSplit
                                : c.state<float>(ui::Key("terminal_split_unsaved"));
    // Corrected in place and before the watch below takes its first value. A stored 10 is
    // therefore already 68 when it is first remembered, and the correction alone causes no save.
    bound = checkedTerminalSplit(bound);
    // The value in memory follows the divider; the file is written once the drag ended.
    struct Watch {
        // Negative means that nothing has been remembered yet. A checked value is at least 20, so
        // the two cannot be confused.
        float saved = -1;
    };
    auto& watch = c.state<Watch>(ui::Key("terminal_split_watch"));
    if (watch.saved < 0) watch.saved = bound;
    // While the divider is pressed, the difference is left standing; the first build after the
    // release saves it once. Dragging from 50 to 35 thus writes one time, however many steps lie
    // between. The key must match the one given to the split below.
    if (bound != watch.saved && !c.pointer(ui::Key("terminal_split")).pressed) {
        watch.saved = bound;
        if (env.saveSettings) env.saveSettings();
    }
    // The groups and the panel share this one bound value, so a drag needs no further handling
    // here to resize both.
    auto split = ui::split(ui::Axis::Vertical, bound, groups(), terminalPanel(c, dock, env))
                     .key("terminal_split")
                     .grow()
                     .fillWidth()
                     .minHeight(0);
    if (comfortable(env)) split.splitGap(0);
    return split;
}

ui::El terminalPanel(ui::Context& c, TerminalDock& dock, PanelEnv& env) {
    bool roomy = comfortable(env);
    // The scheme's background lies behind the terminal view, so space the view leaves uncovered
    // matches it. The shell's colour stands in when there is no scheme.
    auto inner = ui::column().grow().fillWidth().minHeight(0).background(env.scheme ? env.scheme->bg
                                                                                    : env.shell.bg);
    // Clipping is needed along with the radius, or the square corners of the header and body would
    // paint over the rounded ones.
    if (roomy) inner.radius(8).clip();
    inner.child(terminalHeader(c, dock, env, env.shell));
    // Built before the body, so whatever the find input does to the dock, such as ending the
    // search, is already in place when the body is built.
    if (dock.findOpen) inner.child(terminalFindBar(c, dock, env));
    inner.child(terminalBody(c, dock, env));
    auto panel = ui::column()
                     .key("terminal_panel")
                     .handle(dock.panelHandle)
                     .grow()
                     .fillWidth()
                     .minHeight(0)
                     .child(inner);
    // The padding goes on the outer column, which sets the rounded inner one 3 off the panel's
    // edge.
    if (roomy) panel.padding(3);
    return panel;
}

ui::El terminalHeader(ui::Context& c, TerminalDock& dock, PanelEnv& env, const TermChrome& chrome) {
    float s = smallSize(c);
    // A minimum width of 0 lets the tab strip give way when space is short, while the header
    // buttons beside it do not shrink.
    auto tabs = ui::row().grow().minWidth(0).gap(2).align(ui::Align::Stretch);
    for (std::size_t i = 0; i < dock.tabs.size(); ++i)
        tabs.child(terminalTabItem(c, dock, env, static_cast<int>(i), dock.tabs[i],
                                   static_cast<int>(i) == dock.active));
    // The new-terminal button.
    ui::Key plusKey("terminal_new");
    // Read before the button is built, since its background depends on it; the button then gets
    // the same key.
    bool plusHovered = c.pointer(plusKey).hovered;
    widgets::ButtonOptions o;
    std::string label = TerminalNew();
    o.label = c.arena().copy(label);
    o.tooltip = withKeyText(c, env, label, "new_terminal");
    o.keepFocus = true;
    // The click handlers hold this plain pointer, so the dock must outlive the elements built
    // here.
    auto* d = &dock;
    tabs.child(
        widgets::bareButton(
            c, plusKey,
            ui::text("+").fontSize(std::max(c.theme().fontSize + 2, 8.f)).color(chrome.muted),
            [d] { d->newTerminal(); }, o)
            .size(22, 22)
            .shrink(0)
            .alignSelf(ui::Align::Center)
            .radius(4)
            .justify(ui::Justify::Center)
            .align(ui::Align::Center)
            .background(plusHovered ? chrome.hover : ui::Color{})
            .transition());

    auto header = ui::row()
                      .fillWidth()
                      .height(std::max(30.f, 18 + s))
                      .shrink(0)
                      .padding(0, 6)
                      .gap(4)
                      .align(ui::Align::Center)
                      .background(chrome.bg)
                      .keepFocus()
                      .child(tabs)
                      .child(terminalHeaderButtons(c, dock, env, chrome));
    if (comfortable(env)) return header;
    return ui::column().fillWidth().shrink(0).child(header).child(
        ui::box().fillWidth().height(1).shrink(0).background(chrome.line));
}

ui::El terminalTabItem(ui::Context& c, TerminalDock& dock, PanelEnv& env, int index,
                       const TabRef& tab, bool active) {
    const TermChrome& chrome = env.shell;
    float s = smallSize(c);
    // The key comes from the tab and not from its index, so hover state stays with a tab when one
    // before it is closed.
    ui::Key key(tab->keyAny);
    bool hovered = c.pointer(key).hovered;
    ui::Color bg = active ? chrome.tab : (hovered ? chrome.hover : chrome.bg);
    ui::Color fg = active ? chrome.text : chrome.muted;
    std::string name = tab->name();
    auto* d = &dock;
    // The close handlers must not keep a tab alive. If it is gone by the time one runs, the lock
    // fails and nothing happens.
    std::weak_ptr<TermTab> weak = tab;

    // Derived from the tab's key, so that each close box has a hover state of its own.
    ui::Key closeKey = key / "close";
    bool closeHovered = c.pointer(closeKey).hovered;
    widgets::ButtonOptions co;
    co.label = c.arena().copy(TabClose(name));
    co.keepFocus = true;
    auto closeBox = widgets::bareButton(
                        c, closeKey, ui::text("×").fontSize(s).color(fg),
                        [d, weak] {
                            if (auto t = weak.lock()) d->closeTerminalTab(t);
                        },
                        co)
                        .size(16, 16)
                        .shrink(0)
                        .radius(4)
                        .justify(ui::Justify::Center)
                        .align(ui::Align::Center)
                        .background(closeHovered ? ui::withAlpha(chrome.muted, 0.2f) : ui::Color{})
                        .transition();

    // The item stays between 84 and 180 wide. Its name may shrink to nothing and is held to one
    // line, so a long title is cut short instead of pushing out the close box. Selecting uses the
    // index from this build, while closing goes by the tab itself.
    return ui::row()
        .key(key)
        .handle(tab->tabHandle)
        .align(ui::Align::Center)
        .gap(6)
        .padding(0, 6, 0, 8)
        .minWidth(84)
        .maxWidth(180)
        .shrink(1)
        .height(std::max(24.f, 12 + s))
        .alignSelf(ui::Align::Center)
        .radius(5)
        .background(bg)
        .transition()
        .role(ui::Role::Tab)
        .label(c.arena().copy(name))
        .states(active ? ui::states::Selected : ui::states::None)
        .onClick([d, index](int) { d->selectTerminal(index); })
        .onMiddleClick([d, weak] {
            if (auto t = weak.lock()) d->closeTerminalTab(t);
        })
        .child(icon(Icon::Terminal, 12, fg))
        .child(ui::text(c.arena().copy(name))
                   .fontSize(s)
                   .color(fg)
                   .maxLines(1)
                   .grow()
                   .shrink(1)
                   .minWidth(0))
        .child(closeBox);
}

ui::El terminalHeaderButtons(ui::Context& c, TerminalDock& dock, PanelEnv& env,
                             const TermChrome& chrome) {
    auto* d = &dock;
    // The label doubles as the button's key below, so maximise and restore count as two different
    // buttons for hover state.
    std::string zoomLabel = dock.zoomed ? TerminalRestore() : TerminalMaximize();
    std::string hideLabel = TerminalHide();
    auto zoomLabelView = c.arena().copy(zoomLabel);
    auto hideLabelView = c.arena().copy(hideLabel);
    return ui::row()
        .shrink(0)
        .gap(2)
        .align(ui::Align::Center)
        .child(headerButton(c, ui::Key(zoomLabelView),
                            dock.zoomed ? Icon::ChevronDown : Icon::ChevronUp, zoomLabelView,
                            withKeyText(c, env, zoomLabel, "toggle_terminal_zoom"), chrome, 22, 12,
                            ui::ActionFn::make(c.arena(), [d] { d->toggleTerminalZoom(); })))
        .child(headerButton(c, ui::Key(hideLabelView), Icon::Close, hideLabelView,
                            withKeyText(c, env, hideLabel, "toggle_terminal"), chrome, 22, 12,
                            ui::ActionFn::make(c.arena(), [d] { d->hideTerminal(); })));
}

ui::El terminalFindBar(ui::Context& c, TerminalDock& dock, PanelEnv& env) {
    const TermChrome& chrome = env.chrome;
    float fs = c.theme().fontSize;
    float s = smallSize(c);
    auto* d = &dock;
    ui::Key fieldKey("terminal_find_query");
    // A request for focus is used up by one build. Left set, it would pull the focus back to the
    // field on every later build.
    if (dock.findFocus) {
        dock.findFocus = false;
        dock.findHandle.giveFocus(true);
    }
    widgets::TextInputOptions o;
    std::string findLabel = Find();
    o.placeholder = c.arena().copy(findLabel);
    o.label = o.placeholder;
    o.width = 220;
    o.escape = true;
    auto input = widgets::textInput(c, fieldKey, dock.findQuery, o);
    // Attaches the handle that the focus request above goes through to the field itself.
    input.el.handle(dock.findHandle)
        .height(std::max(22.f, 10 + s))
        .padding(0, 6)
        .radius(4)
        .background(env.scheme ? env.scheme->bg : chrome.bg)
        .border(1, chrome.line);
    // Enter moves to the next match and Shift+Enter to the previous one.
    if (input.submitted) {
        if (input.submitMods & ui::mods::Shift)
            dock.terminalFindPrev();
        else
            dock.terminalFindNext();
    }
    // This can close the bar in the middle of its own build, which the counter below allows for.
    if (input.escaped) dock.endTerminalFind(true);
    // Each edit starts a search for the whole new text. An emptied field ends the search and
    // clears the old status, so no stale count returns with the next query. Without an active
    // session only the query text changes.
    if (input.changed) {
        if (auto* t = dock.activeTab(); t && t->sess) {
            if (!dock.findQuery.empty()) {
                t->sess->search(dock.findQuery);
            } else {
                dock.findStatus = {};
                t->sess->endSearch();
            }
        }
    }

    auto bar = ui::row()
                   .key("terminal_find")
                   .fillWidth()
                   .height(std::max(32.f, 20 + s))
                   .shrink(0)
                   .padding(0, 8)
                   .gap(6)
                   .align(ui::Align::Center)
                   .background(chrome.panel)
                   .child(input.el);
    // The open flag is tested again because Escape may have closed the bar a few lines earlier.
    if (!dock.findQuery.empty() && dock.findOpen) {
        const auto& st = dock.findStatus;
        // With 2 of 5 matches selected this reads 2/5. A query without matches, or one whose
        // results have not arrived yet, reads 0/0.
        std::string counter = st.Total > 0 ? fmt::format("{}/{}", st.Selected, st.Total) : "0/0";
        bar.child(ui::text(c.arena().copy(counter))
                      .fontSize(std::max(fs - 2, 8.f))
                      .color(chrome.muted)
                      .maxLines(1)
                      .shrink(0));
    }
    bar.child(widgets::smallButton(c, "terminal_find_prev", c.arena().copy(FindPrevious()), false,
                                   ui::ActionFn::make(c.arena(), [d] { d->terminalFindPrev(); })));
    bar.child(widgets::smallButton(c, "terminal_find_next", c.arena().copy(findLabel), false,
                                   ui::ActionFn::make(c.arena(), [d] { d->terminalFindNext(); })));
    bar.child(ui::box().grow());
    ui::Key closeKey("terminal_find_close");
    bool hovered = c.pointer(closeKey).hovered;
    widgets::ButtonOptions co;
    co.label = c.arena().copy(SettingsClose());
    co.keepFocus = true;
    bar.child(
        widgets::bareButton(
            c, closeKey, icon(Icon::Close, 10, chrome.muted), [d] { d->endTerminalFind(true); }, co)
            .size(20, 20)
            .radius(4)
            .justify(ui::Justify::Center)
            .align(ui::Align::Center)
            .background(hovered ? chrome.hover : ui::Color{})
            .transition());
    return ui::column().fillWidth().shrink(0).child(bar).child(
        ui::box().fillWidth().height(1).shrink(0).background(chrome.line));
}

ui::El terminalBody(ui::Context& c, TerminalDock& dock, PanelEnv& env) {
    auto* t = dock.activeTab();
    // The early return leaves a pending focus request set, so it waits until there is a session
    // whose view can take it.
    if (!t || !t->sess) return ui::box().grow();
    // Only the active tab gets here. A terminal in the background keeps its old colours and font
    // until it is selected, and then catches up before its view is built.
    t->sess->syncAppearance(env.scheme, env.settings);
    ui::Key key(t->keyAny);
    auto el = t->sess->view(c, key).handle(t->handle).grow().fillWidth().minHeight(0);
    // Cleared once served, so later builds leave the focus wherever the user has moved it.
    if (dock.wantFocus) {
        dock.wantFocus = false;
        t->handle.giveFocus();
    }
    return el;
}

ui::El terminalPanelButton(ui::Context& c, TerminalDock& dock, PanelEnv& env) {
    const TermChrome& chrome = env.shell;
    ui::Key key("toggle_terminal");
    bool hovered = c.pointer(key).hovered;
    std::string label = TerminalPanel();
    widgets::ButtonOptions o;
    o.label = c.arena().copy(label);
    o.tooltip = withKeyText(c, env, label, "toggle_terminal");
    o.keepFocus = true;
    // The handler owns a copy of the function, so a click does not depend on the environment
    // record still being there. It goes through the named command and does not change the dock
    // itself.
    auto run = env.runCommand;
    return widgets::bareButton(
               c, key, icon(Icon::Terminal, 16, dock.open ? chrome.text : chrome.muted),
               [run] {
                   if (run) run("toggle_terminal");
               },
               o)
        .size(22, 20)
        .radius(4)
        .justify(ui::Justify::Center)
        .align(ui::Align::Center)
        .role(ui::Role::Toggle)
        .states(dock.open ? ui::states::Checked : ui::states::None)
        .background(hovered ? chrome.hover : ui::Color{})
        .transition();
}

}  // namespace tolva::app::terminal
