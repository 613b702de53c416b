#pragma once

#include <cstdint>
#include <vector>

#include "base/function_ref.h"
#include "editor/view/overlays/hover.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace tolva::platform::ui {
class Painter;
}  // namespace tolva::platform::ui

// The editor's scroll bars, drawn over everything else, and the overview
// marks on the vertical track: changes, find matches, diagnostics and the
// selection heads at their relative height in the document.
namespace tolva::editor {

class Editor;

// The most marks of each kind drawn in one frame, and the most selections
// whose heads are marked.
inline constexpr int64_t kMaxChangeMarks = 2001;
inline constexpr int64_t kMaxFindMarks = 20001;
inline constexpr int64_t kMaxDiagnosticMarks = 2001;
inline constexpr int64_t kMaxHeadSelections = 100;

// The change marks as placed on the vertical track, kept while neither the
// hunks, the geometry nor the track change: a comparison's thousand hunks
// would otherwise cost two geometry lookups each every frame. Overlapping
// marks of one kind are one mark.
struct ChangeMarks {
    enum class Kind : uint8_t { added, modified, deleted };
    struct Mark {
        // From the track's top.
        float top = 0, bottom = 0;
        Kind kind = Kind::added;
    };
    // What the marks were placed for; `hunks` 0 keeps nothing.
    struct Key {
        uint64_t hunks = 0, geometry = 0;
        double total = 0;
        float height = 0;
        int64_t lines = 0;
        bool comparison = false, old = false;

        bool operator==(const Key&) const = default;
    };

    Key key;
    std::vector<Mark> marks;
};

// The colour a diagnostic of a severity is shown in.
using SeverityColors = FunctionRef<platform::ui::Color(Severity)>;

// Whether the bars show beyond the vertical track and its marks: while the
// pointer is inside, a bar drag runs, or the editor keeps its bars.
bool scrollbarsVisible(const Editor& e);

// Paints the bars for the editor's box `box`: the vertical track, then the
// change, find and diagnostic marks; while the bars are visible also the
// selection heads, the vertical thumb and the horizontal bar.
void paintScrollbars(Editor& e, platform::ui::Painter& p, platform::ui::Rect box,
                     SeverityColors severity);

}  // namespace tolva::editor
