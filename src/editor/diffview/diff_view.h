#pragma once

// The comparison widget built from a `DiffState` every frame, and its parts.
//   DiffView, the editor element slot: diff_view.cpp
//   buildDivider, buildBars: diff_divider.cpp
//   DiffSeparator, DiffHunkActions, buildSeparators and the default parts: diff_parts.cpp
//   the sides' overlays (annotations, hunk actions, gutter button): diff_overlays.cpp

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "editor/diffview/diff_state.h"
#include "platform/ui/element.h"

namespace tolva::platform::ui {
class Context;
}  // namespace tolva::platform::ui

namespace tolva::editor {

// The element that shows one side editor, laid out and built for this
// frame. The default paints the record and hands it its input; the editor
// element takes its place when it is wired in.
using DiffEditorElement = std::function<platform::ui::El(platform::ui::Context&, Editor&)>;
void setDiffEditorElement(DiffEditorElement build);
platform::ui::El diffEditorElement(platform::ui::Context& ctx, Editor& e);

// The find and go-to-line bars an editor has open, built into `parent`. The
// default builds none; the editor's own bars take its place when wired in.
using DiffEditorBars =
    std::function<void(platform::ui::Context&, Editor&, platform::ui::El parent)>;
void setDiffEditorBars(DiffEditorBars build);
void diffEditorBars(platform::ui::Context& ctx, Editor& e, platform::ui::El parent);

// The comparison widget's key; its parts' keys are scoped in it.
inline const platform::ui::Key kDiffViewKey = "diff view";

// The comparison widget for this frame.
platform::ui::El DiffView(platform::ui::Context& ctx, DiffState& d);

// A collapsed run of unchanged lines, or a patch header, as its separator
// shows it.
struct DiffSeparator {
    int64_t Lines = 0;  // hidden lines; 0 for a patch header
    int64_t Step = 0;   // lines one expand step reveals
    bool First = false, Last = false;
    std::string Header;

    // Reveal the last, the first or all of the hidden lines.
    void ExpandUp() const;
    void ExpandDown() const;
    void ExpandAll() const;
    const platform::text::TextStyle& Font() const { return font; }
    const tolva::editor::Theme& Theme() const { return theme; }

    DiffState* d = nullptr;
    int64_t a = 0;
    tolva::editor::Theme theme;
    platform::text::TextStyle font;
    float oldWidth = 0;
};

// The Revert and Keep actions of one hunk.
struct DiffHunkActions {
    int64_t Index = 0;
    DiffHunk Hunk;
    DiffState* d = nullptr;

    void Revert() const { d->Revert(Index); }
    void Keep() const { d->Accept(Index); }
};

// The divider between the panes; true when a key or drag moved it.
bool buildDivider(DiffState& d, platform::ui::Context& ctx, platform::ui::El divider,
                  platform::ui::El row);
// The find and go-to-line bars of the listed editors over their panes.
void buildBars(DiffState& d, platform::ui::Context& ctx, platform::ui::El parent,
               std::span<const int> sides);
// The separators of the blocks in view of the new editor.
void buildSeparators(DiffState& d, platform::ui::Context& ctx, platform::ui::El parent);

void DefaultSeparator(platform::ui::Context& ctx, platform::ui::El el, DiffSeparator& s);
void DefaultHunkActions(platform::ui::Context& ctx, platform::ui::El el, DiffHunkActions& a);
void DefaultGutterButton(platform::ui::Context& ctx, platform::ui::El el,
                         const DiffLineRange& range);

}  // namespace tolva::editor
