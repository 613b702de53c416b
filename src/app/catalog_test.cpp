/*
 * Checks rendered messages and the life of the catalog behind them. Message objects carry their
 * own locale, while the free functions ask the locale hook, which the fixture points at Chinese.
 * The remaining tests cover registration and the exit taken when a catalog cannot be loaded.
 */
#include "app/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/messages.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app {
namespace {

namespace msgfmt = platform::msgfmt;

// Clears the hook in TearDown, which runs even after a failed assertion, so the Chinese locale
// does not leak into later tests.
class ChineseInterface : public ::testing::Test {
protected:
    void SetUp() override {
        // "zh-CN" is not a catalog language; the tests expect it to resolve to the "zh-Hans"
        // messages.
        msgfmt::setLocaleHook([] { return std::string("zh-CN"); });
    }
    void TearDown() override { msgfmt::setLocaleHook(nullptr); }
};

TEST(MessagesTest, FormatInTheirLocale) {
    // A default-constructed object renders English.
    const Messages en, zh("zh-Hans");
    EXPECT_EQ(en.ButtonDontSave(), "Don't Save");
    EXPECT_EQ(zh.ButtonDontSave(), "不保存");
    EXPECT_EQ(en.DialogUnableToSave("settings.json"), "Unable to save settings.json");
    EXPECT_EQ(en.DialogItemExists("main.go", "src"),
              "An item named main.go already exists in src.");
    EXPECT_EQ(en.DialogSaveWindowChanges(1), "Save changes to 1 file before closing the window?");
    EXPECT_EQ(en.DialogSaveWindowChanges(3), "Save changes to 3 files before closing the window?");
    // Line numbers come without digit grouping, 12345, while the match limit below is grouped,
    // 10,000.
    EXPECT_EQ(en.StatusPosition(12345, 7), "Line 12345, Column 7");
    EXPECT_EQ(en.StatusSelectedLines(1, 25), "1 line, 25 characters selected");
    EXPECT_EQ(en.FindResultsHeader(1, "x"), "Searching 1 file for “x”");
    EXPECT_EQ(en.FindResultsHeader(0, "x"), "Searching 0 files for “x”");
    EXPECT_EQ(en.FindResultsLimit(10000), "Stopped at 10,000 matches");
    EXPECT_EQ(en.StatusInvalidJSON("}"), "Invalid JSON: unexpected character “}”");
    EXPECT_EQ(en.Untitled(), "untitled");
    EXPECT_EQ(en.FilterProject(), "Rivoruv Project");
}

TEST(MessagesTest, CompositeCaptionsFormatBothPartsInOneLocale) {
    for (const auto& m : {Messages("en"), Messages("zh-Hans")}) {
        EXPECT_EQ(m.CmdLayout(m.LayoutColumns2()),
                  m.locale() == "en" ? "Layout: Columns: 2" : "布局：列：2");
    }
    const Messages en("en");
    EXPECT_EQ(en.CmdCursorStyle(en.CursorBlock()), "Cursor Style: Block");
    EXPECT_EQ(en.CmdTabWidth(4), "Indentation: Tab Width 4");
}

TEST_F(ChineseInterface, FreeFunctionsFollowTheInterfaceLocale) {
    EXPECT_EQ(MenuFile(), "文件");
    EXPECT_EQ(MenuTabWidth(8), "制表符宽度：8");
    EXPECT_EQ(StatusSelectedLines(1, 1), "已选择 1 行，1 个字符");
    // Clearing the hook takes effect on the next call, so the locale must not be cached between
    // calls.
    msgfmt::setLocaleHook(nullptr);
    EXPECT_EQ(MenuFile(), "File");
}

TEST(CatalogTest, IsRegisteredWithItsLanguages) {
    // Registration happens on first use, so the catalog is requested before the registry is read.
    catalog();
    EXPECT_EQ(catalog().languages(), (std::vector<std::string>{"en", "zh-Hans"}));
    const auto registered = msgfmt::registeredCatalogs();
    EXPECT_NE(std::ranges::find_if(registered, [](const auto& c) { return c.get() == &catalog(); }),
              registered.end());
}

TEST(CatalogDeathTest, StopsWhenTheCatalogCannotBeMade) {
    const std::array noEnglish = {msgfmt::File{"zh-Hans.json", "{}"}};
    // The call runs in a child process; both the exit code and the text on stderr must match.
    EXPECT_EXIT(detail::loadOrStop(noEnglish), ::testing::ExitedWithCode(1),
                "i18n: the catalog has no en.json, the messages of its source language");
}

}  // namespace
}  // namespace tolva::app
