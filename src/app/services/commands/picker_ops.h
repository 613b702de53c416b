#pragma once

#include <string_view>

namespace tolva::app {

// The pickers group of a window's operations: the quick panel's pickers
// (ui/panel implements it). UI thread.
class PickerOps {
public:
    virtual ~PickerOps() = default;

    // Go to anything with `query` typed (":" lines, "@" symbols).
    virtual void showGoto(std::string_view query) = 0;
    virtual void showCommandPalette() = 0;
    virtual void showSchemes() = 0;
    virtual void showSyntaxes() = 0;
    virtual void showWorkspaces() = 0;
};

}  // namespace tolva::app
