#pragma once

#include <functional>

// What keeps a window open once its last document has moved away: the tabs
// of its terminal dock, so that running shells survive. UI thread.
namespace tolva::app {

struct App;

// Whether the terminal dock of `a` holds tabs (terminal dock); false until
// it is wired. Replaceable in tests.
std::function<bool(const App&)>& hasTerminals();

}  // namespace tolva::app
