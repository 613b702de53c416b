/*
 * Checks the embedded message files as data, then the accessors that render them. Helpers parse a
 * file into ordered pairs and measure the syntax inside a text; the tests compare the two
 * languages by position and hold the English file to exact totals. Adding, removing or rewording a
 * message can therefore mean updating the numbers here. The last two tests go through the message
 * classes and compare rendered text.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

#include "app/catalog.h"
#include "app/messages.h"
#include "app/messages_testing.h"
#include "platform/msgfmt/message.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app {
namespace {

namespace msgfmt = platform::msgfmt;

// A message file's members in file order.
std::vector<std::pair<std::string, nlohmann::ordered_json>> members(std::string_view name) {
    for (const auto& file : detail::messageFiles()) {
        if (file.name != name) continue;
        // Parsing with exceptions off turns malformed JSON into a discarded value, which the check
        // below reports as a test failure. The ordered type matters: the plain one would sort the
        // keys and hide the file order the tests compare.
        auto json = nlohmann::ordered_json::parse(file.bytes, nullptr, false);
        EXPECT_TRUE(json.is_object()) << name;
        std::vector<std::pair<std::string, nlohmann::ordered_json>> out;
        for (const auto& [key, value] : json.items())
            out.emplace_back(key, value);
        return out;
    }
    ADD_FAILURE() << "no " << name;
    return {};
}

// The translatable entries alone: keys starting with '@', both "@@locale" and per-message
// metadata, are dropped. A value that is not a string fails the test but stays in the list as
// empty text, so later positions still line up.
std::vector<std::pair<std::string, std::string>> messages(std::string_view name) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, value] : members(name)) {
        if (key.starts_with('@')) continue;
        EXPECT_TRUE(value.is_string()) << key;
        out.emplace_back(key, value.is_string() ? value.get<std::string>() : "");
    }
    return out;
}

// Placeholder names mapped to their recorded uses. Being a map, it compares equal when a
// translation puts the same placeholders in another order.
std::map<std::string, unsigned> uses(const std::string& text) {
    std::map<std::string, unsigned> out;
    auto found = msgfmt::placeholders(text);
    EXPECT_TRUE(found.has_value()) << text;
    // A text that does not parse has already failed above and yields an empty map here.
    for (const auto& p : found.value_or(std::vector<msgfmt::Placeholder>{}))
        out[p.name] = p.uses;
    return out;
}

// Counts overlapping matches, since the search resumes one character after the last hit: "aa" is
// found twice in "aaa". An empty result from find ends the loop.
std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Uses of "{name}" alone.
std::size_t simpleUses(std::string_view text) {
    std::size_t n = 0;
    // Scans for a brace, a run of letters, digits or underscores, and a closing brace. "{n}"
    // counts; "{n, plural, ...}" does not, because the run stops at the comma, and "{}" does not,
    // because the run is empty.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        std::size_t j = i + 1;
        while (j < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
            ++j;
        n += j > i + 1 && j < text.size() && text[j] == '}';
    }
    return n;
}

// Plural cases other than "other".
std::size_t otherCases(std::string_view text) {
    std::size_t n = 0;
    // The keywords are matched as plain text with one space before the brace: "one {" counts,
    // "one{" does not.
    for (auto keyword : {"zero {", "one {", "two {", "few {", "many {", "=0 {", "=1 {", "=2 {"}) {
        n += count(text, keyword);
    }
    return n;
}

// Apostrophes that would quote ICU syntax.
std::size_t quotingApostrophes(std::string_view text) {
    std::size_t n = 0;
    // An apostrophe counts when syntax follows it directly, so the one in "Don't Save" is left
    // alone.
    for (auto quote : {"'{", "'}", "'#", "'|"})
        n += count(text, quote);
    return n;
}

// The locale entry has to come first in both files. Equal key order is what lets the other tests
// pair English and Chinese messages by index.
TEST(CatalogDataTest, BothFilesHoldTheSameKeysInTheSameOrder) {
    const auto en = members("en.json"), zh = members("zh-Hans.json");
    ASSERT_FALSE(en.empty());
    ASSERT_FALSE(zh.empty());
    EXPECT_EQ(en.front(), (std::pair<std::string, nlohmann::ordered_json>{"@@locale", "en"}));
    EXPECT_EQ(zh.front(), (std::pair<std::string, nlohmann::ordered_json>{"@@locale", "zh-Hans"}));

    std::vector<std::string> enKeys, zhKeys;
    for (const auto& [key, text] : messages("en.json"))
        enKeys.push_back(key);
    for (const auto& [key, text] : messages("zh-Hans.json"))
        zhKeys.push_back(key);
    // An exact total, so a message added to or lost from both files at once still shows up.
    EXPECT_EQ(enKeys.size(), 582u);
    EXPECT_EQ(enKeys, zhKeys);
    for (const auto& [key, value] : zh) {
        EXPECT_TRUE(key == "@@locale" || !key.starts_with('@')) << "metadata in Chinese: " << key;
    }
}

TEST(CatalogDataTest, PlaceholdersAgreeBetweenLanguages) {
    const auto en = messages("en.json"), zh = messages("zh-Hans.json");
    // Stops the test on unequal lengths, since the loop indexes both lists with one counter.
    ASSERT_EQ(en.size(), zh.size());
    for (std::size_t i = 0; i < en.size(); ++i) {
        EXPECT_EQ(uses(en[i].second), uses(zh[i].second)) << en[i].first;
        EXPECT_EQ(otherCases(zh[i].second), 0u)
            << "Chinese plurals take only other: " << zh[i].first;
    }
}

TEST(CatalogDataTest, EnglishMessagesHaveTheirForms) {
    const auto en = messages("en.json");
    std::size_t none = 0, one = 0, two = 0, simples = 0, groupOffUses = 0, pluralUses = 0,
                pluralMessages = 0, ellipses = 0, quoted = 0;
    for (const auto& [key, text] : en) {
        const auto n = uses(text).size();
        // Each comparison adds 0 or 1, so these three sort the messages by how many distinct
        // placeholders they use.
        none += n == 0;
        one += n == 1;
        two += n == 2;
        simples += simpleUses(text);
        groupOffUses += count(text, "::group-off");
        pluralUses += count(text, ", plural,");
        // Counts a message once however many plurals it holds, while the line above counts the
        // plurals themselves.
        pluralMessages += count(text, ", plural,") > 0;
        ellipses += text.ends_with("…");
        quoted += text.find("“") != std::string::npos && text.find("”") != std::string::npos;
        // The ellipsis has to be the single character "…", not three dots; the Chinese texts are
        // held to the same below.
        EXPECT_EQ(text.find("..."), std::string::npos) << key;
        EXPECT_EQ(quotingApostrophes(text), 0u) << "an apostrophe that quotes: " << key;
    }
    // The first three totals cover the whole file: 498 + 76 + 8 = 582, the key count checked
    // earlier. When a message is added, one of them moves together with that count.
    EXPECT_EQ(none, 498u);
    EXPECT_EQ(one, 76u);
    EXPECT_EQ(two, 8u);
    EXPECT_EQ(simples, 65u);
    EXPECT_EQ(groupOffUses, 3u);
    EXPECT_EQ(pluralUses, 24u);
    EXPECT_EQ(pluralMessages, 20u);
    EXPECT_EQ(ellipses, 43u);
    EXPECT_EQ(quoted, 8u);
    for (const auto& [key, text] : messages("zh-Hans.json")) {
        EXPECT_EQ(text.find("..."), std::string::npos) << key;
    }
}

// Walks the English file in order, remembering the last key seen, to prove that metadata sits
// directly under its message: "@name" must come right after "name".
TEST(CatalogDataTest, MetadataFollowsItsMessages) {
    const auto en = members("en.json");
    std::size_t placeholdersOnly = 0, both = 0, descriptionOnly = 0;
    std::string previous;
    for (const auto& [key, value] : en) {
        if (key.starts_with("@@")) continue;
        if (!key.starts_with('@')) {
            previous = key;
            continue;
        }
        const bool description = value.contains("description"),
                   placeholders = value.contains("placeholders");
        placeholdersOnly += placeholders && !description;
        both += placeholders && description;
        descriptionOnly += description && !placeholders;
        // The one exception: "@cmdLayout" comes after another metadata entry, "@cmdFileIcons",
        // rather than after its own message.
        const auto expectedAfter = key == "@cmdLayout" ? "@cmdFileIcons" : key.substr(1);
        EXPECT_TRUE(previous == expectedAfter) << key << " follows " << previous;
        // Metadata keys are remembered too. Without this, the exception above could not match and
        // two entries in a row would go unnoticed.
        previous = key;
        // Metadata without placeholders gives an empty object, so the loop below has nothing to
        // check.
        const auto declared = value.value("placeholders", nlohmann::ordered_json::object());
        for (const auto& [name, info] : declared.items()) {
            EXPECT_TRUE(info.value("type", "") == "int" || info.value("type", "") == "String")
                << key;
            EXPECT_TRUE(info.contains("example")) << key << " " << name;
        }
    }
    // 70 + 13 = 83 entries declare placeholders, and one has a description alone, 84 of the
    // counted kinds in total.
    EXPECT_EQ(placeholdersOnly, 70u);
    EXPECT_EQ(both, 13u);
    EXPECT_EQ(descriptionOnly, 1u);
    const auto panelOpenTab = std::ranges::find(
        en, std::string("@panelOpenTab"), &std::pair<std::string, nlohmann::ordered_json>::first);
    ASSERT_NE(panelOpenTab, en.end());
    EXPECT_FALSE(panelOpenTab->second.contains("placeholders"));
}

// Every key of the English file has its accessor, in both shapes: the method
// renders the message in English and in Chinese, the free function in the
// current interface locale.
TEST(CatalogDataTest, EveryKeyHasAnAccessorThatRendersIt) {
    const auto keys = messages("en.json");
    const auto accessors = messageAccessors();
    // The accessors are matched to the file by position, so their list must have the file's length
    // and order.
    ASSERT_EQ(accessors.size(), keys.size());
    const Messages en("en"), zh("zh-Hans");
    // The hook decides the locale of the free functions; the methods take theirs from the object
    // they are called on.
    msgfmt::setLocaleHook([] { return std::string("zh-Hans"); });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i].first;
        const MessageAccessor& a = accessors[i];
        ASSERT_EQ(a.key, key);
        // Text equal to its key would suggest the lookup fell through to the key. "untitled" is
        // exempt because its English text is the same word.
        EXPECT_TRUE(a.method(en) != key || key == "untitled") << key;
        EXPECT_FALSE(a.method(en).empty()) << key;
        EXPECT_NE(a.method(zh), key);
        EXPECT_EQ(a.function(), a.method(zh)) << key;
    }
    // The hook is shared by the whole process, so it is cleared before other tests run.
    msgfmt::setLocaleHook(nullptr);
}

TEST(CatalogDataTest, CompositeCaptions) {
    const Messages en("en"), zh("zh-Hans");
    struct Case {
        std::string got, want;
    };
    // The inner caption is rendered first and passed in as an argument, so both calls in a row
    // must use the same object. "File Icons: File Icons" is intended: the default choice carries
    // that caption itself. Chinese uses the full-width colon.
    const Case cases[] = {
        {en.CmdLayout(en.LayoutColumns2()), "Layout: Columns: 2"},
        {en.CmdLayout(en.LayoutSingle()), "Layout: Single"},
        {en.CmdLayout(en.LayoutComfortable()), "Layout: Comfortable"},
        {en.CmdCursorStyle(en.CursorSmooth()), "Cursor Style: Smooth"},
        {en.CmdFileIcons(en.FileIconsOmbry()), "File Icons: Ombry"},
        {en.CmdFileIcons(en.FileIconsDefault()), "File Icons: File Icons"},
        {en.CmdLineEndings(en.MenuWindows()), "Line Endings: Windows"},
        {en.CmdLineEndings(en.MenuMacOS9()), "Line Endings: Mac OS 9"},
        {en.CmdReopenWithEncoding(en.EncodingWindows1252()),
         "Reopen with Encoding: Western (Windows 1252)"},
        {en.CmdSaveWithEncoding(en.EncodingISO88591()), "Save with Encoding: Western (ISO 8859-1)"},
        {en.CmdSaveWithEncoding("GBK"), "Save with Encoding: GBK"},
        {en.CmdSetSyntaxTo(en.PlainText()), "Set Syntax: Plain Text"},
        {en.CmdTabWidth(8), "Indentation: Tab Width 8"},
        {zh.CmdLayout(zh.LayoutColumns2()), "布局：列：2"},
        {zh.CmdLineEndings(zh.MenuUnix()), "行尾序列：Unix"},
        // The palette's English alias is the same in any interface locale.
        {en.CmdPush(), "Git: Push"},
        {zh.CmdPush(), "Git：推送"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace tolva::app
