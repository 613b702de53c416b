/*
 * Checks that a setting is read and replaced through its file key, and that a change the reader
 * does not take leaves the settings alone.
 */
#include "app/model/settings/by_key.h"

#include <gtest/gtest.h>

namespace tolva::app {
namespace {

TEST(SettingByKey, ReadsAndWritesTheFileKeys) {
    Settings s;
    s.WordWrap = true;
    s.FontSize = 13.5f;
    EXPECT_EQ(settingOf(s, "word_wrap"), SettingByKey(true));
    EXPECT_EQ(settingOf(s, "font_size"), SettingByKey(13.5));
    s.FontSize = 14;
    // The variant compares its alternative as well as its value: size 14 is written without a
    // fraction, so it comes back as int64_t, not double.
    EXPECT_EQ(settingOf(s, "font_size"), SettingByKey(int64_t(14)));
    EXPECT_EQ(settingOf(s, "no_such_key"), SettingByKey(false));

    Settings wrapped = withSetting(s, "word_wrap", false);
    EXPECT_FALSE(wrapped.WordWrap);
    EXPECT_EQ(withSetting(s, "font_size", int64_t(20)).FontSize, 20.f);
    EXPECT_EQ(withSetting(s, "font_size", 14.5).FontSize, 14.5f);
    Settings rampage = withSetting(s, "typing_mode", std::string("rampage"));
    EXPECT_EQ(settingOf(rampage, "typing_mode"), SettingByKey(std::string("rampage")));
}

TEST(SettingByKey, AValueOfTheWrongKindOrAnUnknownKeyChangesNothing) {
    Settings s;
    s.WordWrap = true;
    s.FontSize = 15;
    // The first two stop the reader with a type error, so the old settings are returned; the
    // unknown key decodes without error and is ignored.
    for (const auto& [key, value] : std::vector<std::pair<std::string, SettingByKey>>{
             {"word_wrap", std::string("yes")},
             {"font_size", true},
             {"no_such_key", int64_t(3)},
         }) {
        const Settings after = withSetting(s, key, value);
        EXPECT_TRUE(after.WordWrap) << key;
        EXPECT_EQ(after.FontSize, 15.f) << key;
    }
}

}  // namespace
}  // namespace tolva::app
