#pragma once

#include <memory>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "editor/edit/commands.h"

namespace tolva::app {

// The text commands' group of a window's operations. They need no program:
// `TextCommands` is the one implementation, a group of its own so tests can
// watch the rows reach it. UI thread.
class TextOps {
public:
    virtual ~TextOps() = default;

    // Font sizes: the setters clamp and save only on a change.
    virtual void setFontSize(float size) = 0;
    virtual void setTerminalFontSize(float size) = 0;
    // Runs `c` span by span over the selections (trimming blanks when asked).
    virtual void caseSpans(Doc& d, editor::Command c, bool trim) = 0;
    virtual void swapCase(Doc& d) = 0;
    virtual void deleteBlankLines(Doc& d, bool surplusOnly) = 0;
    // Format or minify; a failure is an error notice.
    virtual void formatJSON(Doc& d, bool minify) = 0;
};

// The text commands on `window`'s documents, settings and notices; none once
// the window has gone.
class TextCommands final : public TextOps {
public:
    explicit TextCommands(std::weak_ptr<App> window) : window_(std::move(window)) {}

    void setFontSize(float size) override;
    void setTerminalFontSize(float size) override;
    void caseSpans(Doc& d, editor::Command c, bool trim) override;
    void swapCase(Doc& d) override;
    void deleteBlankLines(Doc& d, bool surplusOnly) override;
    void formatJSON(Doc& d, bool minify) override;

private:
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app
