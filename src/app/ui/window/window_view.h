#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/ui/window/input_glue.h"
#include "app/ui/window/shortcuts.h"
#include "app/ui/window/tab_strips.h"
#include "app/ui/window/title.h"
#include "editor/state.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/menu.h"
#include "platform/ui/window.h"

// One window's interface, rebuilt every frame from the model: the frame
// preparation (theme source, scheme, interface theme, focus, git, jumps,
// shortcuts, title, menu), the main column (menu bar, side bar beside the
// workspace, find-in-files bar, status bar, dragged tab), the groups in
// nested splits bound to the window's `cols` and `rows`, what each group
// shows, and the overlays. UI thread.
//
// Sections and the files that implement them:
//   frame preparation, main column, overlays .. window_view.cpp
//   groups, splits, one group ................. groups_view.cpp
//   a group's content, the editor's options ... group_content.cpp
namespace tolva::app {

struct App;
struct Doc;
struct Group;

namespace window {

namespace ui = platform::ui;

// The terminal dock's focus as the window reads it; the default answers
// "no dock".
class TerminalFocus {
public:
    virtual ~TerminalFocus() = default;
    // The dock is open.
    virtual bool open() const { return false; }
    // Keyboard focus is inside the dock's panel.
    virtual bool panelFocused(ui::Context&) const { return false; }
    // The terminal view itself has keyboard focus.
    virtual bool viewFocused(ui::Context&) const { return false; }
};

// Where the window reaches the parts built elsewhere. A slot left empty
// builds nothing; each names the part that fills it.
struct WindowSlots {
    // The code editor element of a text document; unset: the editor's own
    // element over the document's state.
    std::function<ui::El(ui::Context&, const std::shared_ptr<Doc>&)> editor;

    // The main column's slots.
    std::function<ui::El(ui::Context&)> sideBar;         // side bar
    std::function<ui::El(ui::Context&)> workspace;       // terminal dock; unset: the groups
    std::function<ui::El(ui::Context&)> findInFilesBar;  // find in files
    std::function<ui::El(ui::Context&)> statusBar;       // status bar
    std::function<ui::El(ui::Context&)> draggedTab;      // tab dragging
    // The overlays, in drawing order, each building an overlay or nothing.
    std::function<void(ui::Context&)> scrollBack;       // quick panel (peek restore)
    std::function<void(ui::Context&)> panelView;        // quick panel
    std::function<void(ui::Context&)> tabSwitcherView;  // tab switcher
    std::function<void(ui::Context&)> settingsView;     // settings dialog

    // A group's slots.
    std::function<ui::El(ui::Context&, Group&, int index)> tabBar;  // tab bar
    std::function<ui::El(ui::Context&, int index, const std::shared_ptr<Doc>&)> diffView;
    std::function<ui::El(ui::Context&, int index, const std::shared_ptr<Doc>&)> commitTab;
    std::function<ui::El(ui::Context&, Group&, const std::shared_ptr<Doc>&)> resultsView;
    std::function<ui::El(ui::Context&, const std::shared_ptr<Doc>&)> previewTab;  // Markdown
    std::function<ui::El(ui::Context&, int index, const std::shared_ptr<Doc>&)> preview;  // image

    // The editor's host callbacks and decorations.
    std::function<void(ui::Context&, ui::El, editor::FindBar&, Doc&)> findBar;  // find
    std::function<void(Doc&, const ui::Event&)> typing;                         // completion
    std::function<void(Doc&, int64_t offset)> gotoDefinition;                   // definitions
    std::function<void(Doc&, const editor::CompletionRequest&)> complete;       // completion
    std::function<void(ui::widgets::Menu&, Doc&)> permalinkMenu;                // permalinks
    std::function<void(ui::Context&, Doc&)> syncBlame;                          // blame
    std::function<ui::El(ui::Context&, Doc&, ui::El editor)> withBlame;         // blame
    std::function<void(ui::Painter&, const ui::PaintArgs&, Doc&)> drawRampage;  // typing effect
    std::function<void(ui::Painter&, const ui::PaintArgs&, Doc&)> drawCarets;   // caret effects

    // The frame preparation's services.
    std::function<void(App&)> syncGit;                     // git: reads when the repository moved
    std::function<void(App&)> dropStaleDrag;               // tab dragging
    std::function<void(App&)> syncImages;                  // image preview: closed tabs' images
    std::function<void(App&, const Chords&)> syncMenu;     // menu bar
    std::shared_ptr<TerminalFocus> terminal;               // terminal dock; none: no dock
    std::function<bool()> recording;                       // shortcut recording
    std::function<void()> scheduleRelease;                 // memory reclamation (start-up)
    std::function<void(std::string_view)> setThemeSource;  // the platform's theme source
    std::function<void(std::string_view)> setTitle;        // the native window's title
    // Opens dropped files in the focused group; unset: the open road.
    std::function<void(App&, const std::vector<std::string>&)> open;
};

// What the window's callbacks on editor states and elements reach; shared
// so that a callback outliving the window finds it gone.
// A key or text typed into a document while its file was still being read.
struct HeldInput {
    std::weak_ptr<Doc> doc;
    ui::Event event;
};

struct WindowCore {
    Chords chords;
    WindowSlots slots;
    GlueSlots glue;
    // What every group's tab bar keeps between frames (tab_bar.h, tab_drag.h).
    TabStrips tabs;
    // Typed into loading documents, in order; delivered once their text is in.
    std::vector<HeldInput> held;
};

// The cached interface theme and what it was built from.
struct ThemeCache {
    const theme::Scheme* scheme = nullptr;
    std::string font;
    float fontSize = 0;
    std::uint64_t base = 0;
    std::optional<ui::Theme> theme;
};

// The editor font of the settings, made again only when they change.
struct FontCache {
    std::string family;
    float size = 0;
    std::vector<std::string> options;
    platform::text::TextStyle font;
    bool made = false;
};

// A place as an editor's focus binding keeps it: held weakly, so a binding
// outliving its tab does nothing.
struct PlaceRef {
    std::weak_ptr<Group> g;
    std::weak_ptr<Doc> d;
};

// What an editor's focus binding writes to: the window's focused place,
// when the group is still the window's.
struct FocusTarget {
    std::weak_ptr<App> app;

    FocusTarget& operator=(const PlaceRef& p);
};

class WindowView {
public:
    WindowView(std::shared_ptr<App> app, WindowSlots slots = {});

    // The builder of the window's content, once per frame.
    ui::El build(ui::Context& c);
    // The toolkit window it builds for: its theme becomes the base theme
    // the interface theme derives from, and it takes the interface theme.
    void attach(ui::Window& toolkit);
    // A new base theme (the platform's dark or light changed).
    void setBaseTheme(ui::Theme base);
    // The text of `d`, a loading document, is in: the keys typed into it
    // meanwhile reach its editor now, in order, when it still has the focus;
    // else they are dropped.
    void loaded(const Doc& d);

    // The grid of groups (the terminal dock's workspace places it).
    ui::El groupsView(ui::Context& c);
    ui::El groupView(ui::Context& c, int index);
    ui::El groupContent(ui::Context& c, Group& g, int index);

    // The handle bound to the editor element of `d` while it is shown.
    ui::Handle& editorHandle(Doc& d);

    App& app() const { return *app_; }
    WindowCore& core() const { return *core_; }
    ui::widgets::MessageBoxes& messageBoxes() { return boxes_; }
    const TitleCache& title() const { return title_; }

    // The scheme of this frame; every part that draws reads it here.
    const theme::Scheme* scheme = nullptr;
    bool termFocused = false;
    bool termPanelFocused = false;

private:
    void prepare(ui::Context& c);
    void syncThemeSource();
    void syncTheme(ui::Context& c);
    void syncTerminalFocus(ui::Context& c);
    void saveSideWidth(ui::Context& c);
    ui::El mainColumn(ui::Context& c);
    ui::El workspace(ui::Context& c);
    void overlays(ui::Context& c);
    const platform::text::TextStyle& editorFont();
    void hookState(Doc& d);
    ui::El editorOf(ui::Context& c, const std::shared_ptr<Group>& g, const std::shared_ptr<Doc>& d);

    std::shared_ptr<App> app_;
    std::shared_ptr<WindowCore> core_;
    FocusTarget focusTarget_;
    ui::Window* toolkit_ = nullptr;
    ui::Theme base_;
    std::uint64_t baseGen_ = 1;
    ThemeCache themeCache_;
    FontCache fontCache_;
    std::string themeSource_;
    std::optional<float> savedSideWidth_;
    TitleCache title_;
    // By document key; a document not shown in a frame loses its handle
    // at the next build.
    std::unordered_map<std::uint64_t, ui::Handle> handles_;
    std::vector<std::uint64_t> shownDocs_;
    ui::widgets::MessageBoxes boxes_;
};

// The extra height a title bar drawn inside the window would need; these
// windows keep the platform's title bar.
inline float titleBand(ui::Context&) {
    return 0;
}

// Whether the window's layout style is the comfortable one.
bool comfortable(const App& a);

// Puts `fractions` in line with `count` panes: kept while they number
// count − 1, else replaced by the equal shares 100 / (count − i).
void resetFractions(std::vector<float>& fractions, int count);

// A chain of nested two-pane percentage splits, one child per fraction plus
// one, the first pane of split i taking fractions[i] percent; dragging a
// divider writes the fraction. `fractions` must not be resized until the
// next build.
ui::El splits(std::vector<float>& fractions, bool vertical, bool comfortable,
              FunctionRef<ui::El(int)> child);

// The platform's light/dark source for the `appearance` setting: "dark" and
// "light" exactly as written, anything else "system".
std::string_view themeSourceOf(std::string_view appearance);

// The editor's line height as a multiple of the font size: the paddings over
// the font size (13 when not above 0) plus 1.5.
float lineHeightOf(float fontSize, float paddingTop, float paddingBottom);

}  // namespace window
}  // namespace tolva::app
