#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/git_views/blaming.h"
#include "platform/ui/window.h"

// Blame as shown: the gutter beside the editor and the inline note after
// the caret has rested. UI thread; per frame.
namespace tolva::app::git {

// Runs the inline note of `d` at frame time `now` (`wallNow`: the clock in
// seconds since 1970, for the relative time). Without `on`, with a
// selection or a second caret the note goes; a moved caret or an edit
// restarts the 500-ms rest, during which `frameAt` is asked for a frame at
// its end.
void restBlame(Blaming& b, Doc& d, bool on, platform::ui::Time now, int64_t wallNow,
               const std::function<void(platform::ui::Time)>& frameAt);

// What the gutter needs beyond the document.
struct BlameGutter {
    // The content_font setting; empty draws in "monospace".
    std::string contentFont;
    // Opens a committed line's commit (commit view).
    std::function<void(const Blamed&)> open;
};

// `editor` beside the blame gutter while `b.shown`; else `editor` alone.
// One label per run of lines from one commit; folded lines are skipped; a
// press opens the line's commit, the wheel scrolls the editor.
platform::ui::El withBlame(platform::ui::Context& c, const std::shared_ptr<Blaming>& b, Doc& d,
                           platform::ui::El editor, const BlameGutter& g);

}  // namespace tolva::app::git
