#pragma once

#include "app/model/workspace/window.h"

namespace tolva::app {

// The side bar group of a window's operations (ui/sidebar implements it).
// UI thread.
class SideBarOps {
public:
    virtual ~SideBarOps() = default;

    // Shows `panel` in the side bar; none hides it.
    virtual void showPanel(SidePanel panel) = 0;
};

}  // namespace tolva::app
