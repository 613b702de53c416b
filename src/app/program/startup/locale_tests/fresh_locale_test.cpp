// In a fresh process nothing has registered the catalogs yet: start-up must,
// before the interface locale is resolved among their languages.
#include <gtest/gtest.h>

#include "app/program/startup/program.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app {
namespace {

namespace msgfmt = platform::msgfmt;

TEST(FreshProcessLocale, StartUpRegistersTheCatalogsBeforeResolving) {
    ASSERT_TRUE(msgfmt::registeredLanguages().empty()) << "this test needs a process of its own";
    prepareLocale([] { return std::string("zh-CN"); });
    const auto languages = msgfmt::registeredLanguages();
    EXPECT_NE(std::find(languages.begin(), languages.end(), "zh-Hans"), languages.end());
    const std::vector<std::string> preferred{"zh-CN"};
    EXPECT_EQ(msgfmt::resolveLocale(preferred), "zh-Hans");
    EXPECT_EQ(msgfmt::currentLocale(), "zh-Hans");
}

}  // namespace
}  // namespace tolva::app
