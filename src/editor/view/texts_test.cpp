/*
 * Tests the editor's messages from three sides: the finished strings in several locales, the
 * agreement of the two embedded files, and replacement by a registered catalog. The first and last
 * go through Texts as the editor does, while the middle one parses the raw JSON to find
 * differences that a lookup would hide behind its fallback.
 */
#include "editor/view/texts.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/msgfmt/message.h"
#include "platform/msgfmt/registry.h"

namespace tolva::editor {
namespace detail {
// Declared again here because the header does not expose them; the signatures must match those of
// the embedded definitions.
std::string_view englishTexts();
std::string_view chineseTexts();
}  // namespace detail

namespace {

namespace msgfmt = platform::msgfmt;

TEST(TextsTest, EnglishAndChinese) {
    const Texts en, zh("zh-Hans");
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {en.CodeEditor(), "Code editor"},
        {zh.CodeEditor(), "代码编辑器"},
        {en.Matches(1, 99999), "1 of 99,999"},
        {en.MatchesMore(12, 100000), "12 of 100,000+"},
        {zh.Matches(3, 20), "第 3 项，共 20 项"},
        {en.Line(12345), "Line 12345"},
        {zh.OldLine(12345), "旧文本第 12345 行"},
        {en.UnmodifiedLines(1), "1 unmodified line"},
        {en.UnmodifiedLines(1500), "1,500 unmodified lines"},
        {zh.UnmodifiedLines(1), "1 行未修改"},
        {en.Expand(en.UnmodifiedLines(3)), "Expand 3 unmodified lines"},
        {en.UnmodifiedLineNumbers(1200, 1300), "Lines 1200 to 1300"},
        {en.UnmodifiedLineNumbersOldNew(1, 2, 3, 4), "Old lines 1 to 2, new lines 3 to 4"},
        {en.CurrentLine(1234, 5678, 9), "Current line 1234 of 5678, column 9"},
        {en.LineRange(20000), "Line 1 to 20000, then :column"},
        {en.HunkAction(en.Revert()), "Revert change"},
        {zh.HunkAction(zh.Revert()), "还原此更改"},
        {Texts("zh-CN").Find(), "查找"},
        {Texts("fr").Find(), "Find"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// The same keys in the same order, with the same placeholders used the same way.
TEST(TextsTest, BothFilesHoldTheSameMessages) {
    // The ordered variant keeps the keys as the file has them, where plain json would sort them
    // and hide a difference in order. With exceptions off, malformed text gives a discarded value,
    // which the object checks below catch.
    const auto en = nlohmann::ordered_json::parse(detail::englishTexts(), nullptr, false);
    const auto zh = nlohmann::ordered_json::parse(detail::chineseTexts(), nullptr, false);
    ASSERT_TRUE(en.is_object());
    ASSERT_TRUE(zh.is_object());
    EXPECT_FALSE(en.contains("@@locale"));
    EXPECT_EQ(zh.value("@@locale", ""), "zh-Hans");

    std::vector<std::string> enKeys, zhKeys;
    for (const auto& [key, value] : en.items())
        enKeys.push_back(key);
    for (const auto& [key, value] : zh.items()) {
        // Only the Chinese file names its locale, so that entry is left out before the lists are
        // compared.
        if (key != "@@locale") zhKeys.push_back(key);
    }
    // A fixed count: adding or removing a message means changing this number too.
    EXPECT_EQ(enKeys.size(), 64u);
    // Must stop the test on a mismatch, because the loop below indexes both constant objects by
    // these keys, and a missing key there is undefined behaviour.
    ASSERT_EQ(enKeys, zhKeys);

    // Maps each placeholder name to how it is used, so the order in which a language mentions them
    // does not matter.
    auto uses = [](const std::string& text) {
        std::map<std::string, unsigned> out;
        auto found = msgfmt::placeholders(text);
        EXPECT_TRUE(found.has_value()) << text;
        // A message that does not parse has already been reported above; the empty list lets the
        // remaining keys still be checked.
        for (const auto& p : found.value_or(std::vector<msgfmt::Placeholder>{})) {
            out[p.name] = p.uses;
        }
        return out;
    };
    for (const auto& key : enKeys) {
        const auto enText = en[key].get<std::string>(), zhText = zh[key].get<std::string>();
        EXPECT_EQ(uses(enText), uses(zhText)) << key;
        // Chinese has no separate singular form, so a "one" branch in its text would never be
        // chosen.
        EXPECT_EQ(zhText.find("one {"), std::string::npos) << key;
    }
}

TEST(TextsTest, RegisteredCatalogsMayReplaceMessages) {
    // German only, so that no other test's locale sees the replacement.
    const std::array files = {msgfmt::File{"en.json", "{}"},
                              msgfmt::File{"de.json", R"({"zepho.close": "Schließen"})"}};
    auto app = msgfmt::Catalog::load(files, "en");
    ASSERT_TRUE(app.has_value());
    // Shows the English fallback before the registration, without which the check after it would
    // prove little.
    EXPECT_EQ(Texts("de").Close(), "Close");
    // The registration is global and is not undone here, so it outlasts this test.
    msgfmt::registerCatalog(std::make_shared<const msgfmt::Catalog>(std::move(*app)));
    EXPECT_EQ(Texts("de").Close(), "Schließen");
    // The registered catalog has no entry for this key, so the editor's own text still answers.
    EXPECT_EQ(Texts("de").Copy(), "Copy");
    EXPECT_EQ(Texts("en").Close(), "Close");
    EXPECT_EQ(Texts("zh").Close(), "关闭");
}

}  // namespace
}  // namespace tolva::editor
