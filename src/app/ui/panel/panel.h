#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "editor/document/selection.h"
#include "platform/ui/window.h"

// The window's one chooser: every picker and prompt of the program is one
// `Panel` stored in its window (`openPanel`), listed, moved through, chosen
// from and dismissed here. The panel ranks nothing itself: its list function
// returns the rows for the query. UI thread only.
//
//   records, listing, moving, choosing .. panel.cpp
//   the view ............................ panel_view.cpp
//   wiring into a window ................ install.cpp
namespace tolva::app::panel {

// The most rows a picker lists.
inline constexpr int kListed = 100;

// One row.
struct Item {
    std::string label;   // shown, and its accessibility label
    std::string alias;   // a second text a scorer may match; never shown
    std::string detail;  // the line under the label
    std::string hint;    // short text at the right end of the label line
    // Runs when the row is chosen; a row without one dismisses the panel.
    std::function<void()> pick;
    // Runs when the row becomes the selected one (live preview).
    std::function<void()> preview;
    // The open document a go-to row stands for, held weakly.
    std::weak_ptr<Doc> tab;
    // The file a go-to row stands for when it is not open.
    std::string path;
};

// The rows of a listing; none when the list function cannot list at all,
// which the choice of the selected row tells apart from no rows.
using Rows = std::optional<std::vector<Item>>;

// A document's state before the first live preview changed it.
struct Peek {
    std::weak_ptr<Doc> d;
    std::vector<editor::Selection> sels;
    double y = 0;  // its ScrollY
};

// The peek of `d` as it is now.
Peek peekOf(Doc& d);

struct Panel {
    // The input's text; the field edits it directly; the opener may prefill it.
    std::string query;
    std::string placeholder;
    // The rows for a query (a picker); called at most once a frame.
    std::function<Rows(std::string_view query)> list;
    // Runs when the panel closes without a pick.
    std::function<void()> cancel;
    // The last listing and the query it was made for.
    Rows shown;
    std::string listed;
    // The rows wait for background data; choosing is refused meanwhile.
    bool loading = false;
    // Lists again on the next frame although the query is unchanged.
    bool stale = false;
    int sel = 0;
    // The row selected when the first listing arrives.
    int start = 0;
    // The selected row is to be scrolled into view when next built.
    bool reveal = false;
    // Set, the panel is a prompt: no rows, Enter hands over the text.
    std::function<void(std::string_view text)> submit;
    // The caption of a prompt.
    std::string prompt;
    // Saved by the first live preview, put back when the panel closes.
    std::optional<Peek> peek;
    // The identity of this opening in the interface tree.
    std::uint64_t key = 0;

    bool isPrompt() const { return bool(submit); }
    // The selected row, or none.
    const Item* selected() const;
    // Lists when the query changed since the last listing or `stale` is set,
    // and chooses the selected row.
    void refresh();
    // Runs the selected row's preview, when it has one.
    void preview();
};

// What one window holds of its quick panel.
struct WindowPanel {
    // The open panel; none while closed.
    std::shared_ptr<Panel> panel;
    // A scroll offset to put back on the next frame.
    std::optional<Peek> scroll;
    // Scrolls the selected row into view.
    platform::ui::Handle revealHandle;
    // The window's scheme of the latest frame (the view stores it); none
    // before the first.
    const theme::Scheme* scheme = nullptr;
    // Sets the window's "terminal panel focused" flag the font-size commands
    // read; unset outside a window view.
    std::function<void(bool)> setTermPanelFocused;
};

// The quick-panel state of `a`, the window's part, made on first use and
// dropped with the window.
WindowPanel& windowPanel(const App& a);

// Stores `p` as the window's panel, replacing an open one without its cancel
// and without putting its peek back; drawn from the next frame on. Returns
// the stored panel, which continuations hold weakly.
std::shared_ptr<Panel> openPanel(App& a, Panel p);
// Opens a prompt under `prompt`, prefilled with `initial`.
std::shared_ptr<Panel> openPrompt(App& a, std::string prompt, std::string initial,
                                  std::function<void(std::string_view text)> submit);
bool panelOpen(const App& a);
// Whether `p` is still the window's open panel.
bool isOpen(const App& a, const Panel* p);
// Lists the open panel again on the next frame.
void markStale(App& a);
// Stores a peek of `d` in the open panel unless it holds one.
void keepPeek(App& a, Doc& d);

// Moves the selection by `step`, wrapping at both ends, and previews.
void movePanel(App& a, int step);
// Chooses the selected row (or submits a prompt); refused while loading.
void pickPanel(App& a);
// Dismisses the panel: its peek is put back and its cancel runs.
void cancelPanel(App& a);
// Every frame before the view: puts back a saved scroll offset when the
// document's selections are still those of the peek.
void scrollBack(App& a);

}  // namespace tolva::app::panel
