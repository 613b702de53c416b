#pragma once

#include <span>
#include <string>
#include <string_view>

// The pane layouts a window chooses between (layouts.cpp).
namespace tolva::app {

class Messages;

// One row of the layout table: a window has cols × rows panes.
struct Layout {
    std::string_view name;
    std::string (Messages::*label)() const;
    int cols = 1;
    int rows = 1;
};

// The seven layouts; the first is a new window's.
std::span<const Layout> layouts();
// The layout of `cols` × `rows`, else the first.
const Layout& layoutOf(int cols, int rows);
// The layout called `name`, or none.
const Layout* layoutNamed(std::string_view name);

}  // namespace tolva::app
