#pragma once

#include "app/model/workspace/document.h"

namespace tolva::app {

// The previews group of a window's operations (ui/markdown implements it).
// UI thread.
class PreviewOps {
public:
    virtual ~PreviewOps() = default;

    // Whether `d` is a text document whose language is Markdown.
    virtual bool markdown(const Doc& d) const = 0;
    virtual void openPreview(Doc& d, bool toTheSide) = 0;
};

}  // namespace tolva::app
