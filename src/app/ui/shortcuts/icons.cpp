/*
 * Supplies one icon as SVG text from a string literal, so the returned view stays valid for the
 * whole run.
 */
#include "app/ui/shortcuts/icons.h"

namespace tolva::app {

std::string_view restoreIcon() {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" fill=\"none\" "
           "stroke=\"currentColor\" stroke-width=\"1.5\" stroke-linecap=\"round\" "
           "stroke-linejoin=\"round\">"
           "<path d=\"M3.25 8a4.75 4.75 0 1 0 1.4-3.36\"/>"
           "<path d=\"M3.25 2.75v2.5h2.5\"/></svg>";
}

}  // namespace tolva::app
