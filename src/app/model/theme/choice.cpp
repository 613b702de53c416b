/*
 * Picks the scheme a window shows and writes a user's choice back into the settings keys. An
 * explicit appearance overrides the `dark` argument before either theme name is looked up.
 */
#include "app/model/theme/choice.h"

#include "base/assert.h"

namespace tolva::app::theme {

const Scheme& schemeFor(const SchemeNames& settings, bool dark) {
    if (settings.appearance == "dark") dark = true;
    if (settings.appearance == "light") dark = false;
    const Scheme* wanted = findScheme(dark ? settings.darkTheme : settings.lightTheme);
    if (wanted && wanted->dark == dark) return *wanted;
    const Scheme* fallback = findScheme(dark ? "GitHub Dark" : "GitHub Light");
    // Both fallback names must stay in the scheme list, as the return dereferences the result.
    TOLVA_ASSERT(fallback != nullptr);
    return *fallback;
}

void chooseScheme(SchemeKeys keys, const Scheme& chosen, const Scheme& current) {
    (chosen.dark ? keys.darkTheme : keys.lightTheme) = std::string(chosen.name);
    // With equal darkness the appearance is left alone, so "system" survives.
    if (chosen.dark != current.dark) keys.appearance = chosen.dark ? "dark" : "light";
}

void setScheme(const Scheme& chosen, const Scheme& current, ChangeSettings changeSettings) {
    changeSettings([&](SchemeKeys keys) { chooseScheme(keys, chosen, current); });
}

}  // namespace tolva::app::theme
