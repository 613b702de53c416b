/*
 * Checks the locale tags by steering SDL through environment variables, which a scoped helper
 * clears and sets for each case.
 */
#include "platform/shell/locales.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace tolva::platform::shell {
namespace {

// Sets the locale variables for one case and puts them back afterwards.
class LocaleEnv {
public:
    // Clears every listed name first, so the machine's own settings cannot leak into a case; a
    // null argument leaves its variable unset. Each old value is copied before unsetenv, after
    // which getenv's pointer may no longer hold.
    LocaleEnv(const char* language, const char* lang) {
        for (const char* name : kNames) {
            const char* v = getenv(name);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
        if (language) setenv("LANGUAGE", language, 1);
        if (lang) setenv("LANG", lang, 1);
    }
    // `saved_` runs parallel to `kNames`. A variable that was unset is unset again rather than
    // left as an empty string.
    ~LocaleEnv() {
        for (size_t i = 0; i < std::size(kNames); i++) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

// The first case lists zh_CN twice and expects it once, in first place; the C and POSIX cases
// expect an empty list.
TEST(PreferredLocales, ComeFromTheEnvironmentAsTags) {
    struct Case {
        const char* language;
        const char* lang;
        std::vector<std::string> want;
    } cases[] = {
        {"zh_CN:en_US:zh_CN", nullptr, {"zh-CN", "en-US"}},
        {nullptr, "de_DE.UTF-8", {"de-DE"}},
        {nullptr, "fr", {"fr"}},
        {nullptr, "C.UTF-8", {}},
        {nullptr, "POSIX", {}},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the environment is restored before the next case
        // saves it.
        LocaleEnv env(c.language, c.lang);
        EXPECT_EQ(preferredLocales(), c.want) << (c.lang ? c.lang : c.language);
    }
}

}  // namespace
}  // namespace tolva::platform::shell
