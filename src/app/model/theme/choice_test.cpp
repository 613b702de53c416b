/*
 * Tests reading and storing the scheme choice against the real scheme list, so the names used here
 * must exist in it with the darkness the cases expect. The first test runs a table through
 * schemeFor; the second stores choices through setScheme and chooseScheme and reads one back.
 */
#include "app/model/theme/choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolva::app::theme {
namespace {

struct ChoiceCase {
    std::string appearance, light, dark;
    // Passed as `dark`, which counts when the appearance is neither "dark" nor "light".
    bool systemDark;
    std::string_view want;
};

TEST(SchemeFor, AppearanceNamesAndFallbacks) {
    const std::vector<ChoiceCase> cases = {
        {"dark", "GitHub Light", "Mariana", false, "Mariana"},
        {"dark", "GitHub Light", "Sixteen", true, "GitHub Dark"},  // a light scheme
        {"dark", "GitHub Light", "", true, "GitHub Dark"},
        {"dark", "GitHub Light", "mariana", true, "GitHub Dark"},  // names are exact
        {"system", "Flexoki Light", "Mariana", false, "Flexoki Light"},
        {"system", "Monokai", "Mariana", false, "GitHub Light"},  // a dark scheme
        {"system", "Flexoki Light", "Mariana", true, "Mariana"},
        {"light", "Celeste", "Monokai", true, "Celeste"},  // overrides a dark system
        {"light", "", "Monokai", true, "GitHub Light"},
        {"Dark", "Celeste", "Monokai", false, "Celeste"},  // not exactly "dark"
        {"", "Celeste", "Ombry Dark", true, "Ombry Dark"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.appearance + "/" + c.light + "/" + c.dark);
        const Scheme& got = schemeFor({c.appearance, c.light, c.dark}, c.systemDark);
        EXPECT_EQ(got.name, c.want);
    }
}

TEST(SetScheme, StoresTheNameAndSwitchesAppearanceOnADarknessChange) {
    struct Keys {
        std::string appearance = "system", light = "GitHub Light", dark = "GitHub Dark";
    };
    const Scheme& monokai = *findScheme("Monokai");
    const Scheme& celeste = *findScheme("Celeste");
    const Scheme& ghDark = *findScheme("GitHub Dark");

    Keys k;
    int saves = 0;
    // Stands in for the settings store: the edit writes through references into k, and each call
    // counts as one save.
    auto change = [&](FunctionRef<void(SchemeKeys)> edit) {
        edit({k.appearance, k.light, k.dark});
        ++saves;
    };
    setScheme(monokai, ghDark, change);  // same darkness: appearance stays
    EXPECT_EQ(k.dark, "Monokai");
    EXPECT_EQ(k.light, "GitHub Light");
    EXPECT_EQ(k.appearance, "system");
    EXPECT_EQ(saves, 1);

    // Celeste is light and the current scheme dark, so the appearance switches while the dark name
    // stays Monokai.
    setScheme(celeste, monokai, change);
    EXPECT_EQ(k.light, "Celeste");
    EXPECT_EQ(k.dark, "Monokai");
    EXPECT_EQ(k.appearance, "light");
    EXPECT_EQ(saves, 2);
    // Reads the stored keys back with a dark system: the stored "light" must win. Comparing
    // addresses shows it is the listed scheme itself, not a copy.
    EXPECT_EQ(&schemeFor({k.appearance, k.light, k.dark}, true), &celeste);

    Keys preview;
    // A preview writes the same keys directly, with no save step involved.
    chooseScheme({preview.appearance, preview.light, preview.dark}, celeste, ghDark);
    EXPECT_EQ(preview.light, "Celeste");
    EXPECT_EQ(preview.appearance, "light");
}

}  // namespace
}  // namespace tolva::app::theme
