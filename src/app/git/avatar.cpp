#include "app/git/avatar.h"

namespace tolva::app::git {

// Pictures are not fetched yet: an empty box holds the place.
ui::El avatar(ui::Context&, const theme::Chrome&, std::string_view, float size, bool) {
    return ui::box().size(size, size).shrink(0).radius(size / 2);
}

}  // namespace tolva::app::git
