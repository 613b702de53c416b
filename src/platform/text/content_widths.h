#pragma once

#include "platform/text/layout.h"

namespace tolva::platform::text {

// The widths a text can be laid out at: `least`, its widest piece between two
// break opportunities (the narrowest it wraps to without breaking inside a
// word), and `natural`, its widest line when it breaks only at "\n".
struct ContentWidths {
    float least = 0;
    float natural = 0;
};

// Of a text shaped on one line (a `Fit` without a width), by the break
// opportunities wrapping uses (fit.cpp).
ContentWidths contentWidths(const Layout& oneLine);

}  // namespace tolva::platform::text
