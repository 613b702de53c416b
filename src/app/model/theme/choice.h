#pragma once

#include <string>
#include <string_view>

#include "app/model/theme/scheme.h"
#include "base/function_ref.h"

// Which scheme a window uses, and how a user's choice is stored: through the
// settings keys `appearance`, `light_theme` and `dark_theme`.
namespace tolva::app::theme {

// The settings keys the choice reads.
struct SchemeNames {
    std::string_view appearance;  // "dark", "light" or anything else (follow the system)
    std::string_view lightTheme;
    std::string_view darkTheme;
};

// The scheme for an interface that is `dark` unless `appearance` is exactly
// "dark" or "light": the scheme named for that darkness, or "GitHub Dark" /
// "GitHub Light" when the name is unknown or names a scheme of the other
// darkness.
const Scheme& schemeFor(const SchemeNames& settings, bool dark);

// The settings keys the choice writes.
struct SchemeKeys {
    std::string& appearance;
    std::string& lightTheme;
    std::string& darkTheme;
};

// Stores `chosen` without saving (a picker's preview): its name into the key
// of its darkness, and `appearance` switched to that darkness when the
// window's `current` scheme has the other.
void chooseScheme(SchemeKeys keys, const Scheme& chosen, const Scheme& current);

// Applies a change to the settings and saves them.
using ChangeSettings = FunctionRef<void(FunctionRef<void(SchemeKeys)>)>;

// Makes `chosen` the window's scheme: chooseScheme through `changeSettings`.
void setScheme(const Scheme& chosen, const Scheme& current, ChangeSettings changeSettings);

}  // namespace tolva::app::theme
