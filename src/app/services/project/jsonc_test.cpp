/*
 * Checks how loose JSON is reduced to strict JSON and how strict text is then cut up and written
 * out again. The first table covers comments, trailing commas and a byte-order mark. The later
 * tests run the strict check, the splitters that return offsets into the text, and the functions
 * that lay out, quote and decode. Results are compared byte for byte, because leftover spacing is
 * part of what is tested.
 */
#include "app/services/project/jsonc.h"

#include <gtest/gtest.h>

namespace tolva::app::project {
namespace {

TEST(ProjStripJSONC, Table) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF{}", "{}"},
        {"mark only at the start", "{\"a\":\"\xEF\xBB\xBF\"}", "{\"a\":\"\xEF\xBB\xBF\"}"},
        {"line comment keeps its line feed", "{// x\n}", "{\n}"},
        {"block comment leaves one space", "{/* a\nb */\"a\":1}", "{ \"a\":1}"},
        {"line comment in a string", R"({"u":"http://x"})", R"({"u":"http://x"})"},
        {"block opener in a string", R"({"u":"/*"} /**/)", R"({"u":"/*"}  )"},
        {"escaped quote stays inside", R"({"a":"\"//"}//c)", R"({"a":"\"//"})"},
        {"escaped backslash ends before quote", R"({"a":"\\"}//c)", R"({"a":"\\"})"},
        {"comment ending the file", "{}// end", "{}"},
        {"unclosed block comment runs to the end", "{} /* never", "{}  "},
        {"trailing commas across lines", "[1,\n\t2,\r\n ]", "[1,\n\t2\r\n ]"},
        {"trailing comma before a brace", "{\"a\":1 , }", "{\"a\":1  }"},
        {"comma in a string stays", R"(["a,]"])", R"(["a,]"])"},
        {"comma before the end stays", "[1, \n", "[1, \n"},
        {"comment between comma and bracket", "[1,/* x */]", "[1 ]"},
        {"lone slash kept", "{\"a\":1}/", "{\"a\":1}/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(projStripJSONC(c.in), c.out);
    }
}

TEST(Jsonc, SplitterGivesRawValuesAndKeys) {
    const std::string text =
        R"( {"a" : 1.50, "b\u0041":{"x":[1e3, "y"]} , "c":[ {}, {"p":"q"} ]} )";
    ASSERT_TRUE(checkJSON(text));
    const auto members = objectMembers(text, valueAt(text, 0));
    ASSERT_EQ(members.size(), 3u);
    auto raw = [&](Span s) { return text.substr(s.begin, s.end - s.begin); };
    EXPECT_EQ(members[0].key, "a");
    EXPECT_EQ(raw(members[0].value), "1.50");
    EXPECT_EQ(members[1].key, "bA");
    EXPECT_EQ(raw(members[1].value), R"({"x":[1e3, "y"]})");
    const auto elements = arrayElements(text, members[2].value);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(raw(elements[0]), "{}");
    EXPECT_EQ(raw(elements[1]), R"({"p":"q"})");
    EXPECT_TRUE(arrayElements("[]", {0, 2}).empty());
    EXPECT_TRUE(objectMembers("{ }", {0, 3}).empty());
}

TEST(Jsonc, CheckRefusesWithTheParsersText) {
    // The check takes strict JSON: "[1,]" and a leading comment are refused here, although
    // projStripJSONC would remove both. A raw \xff byte inside a string fails too.
    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "{} {}", "{\"a\":\"\xff\"}", "// c\n{}"}) {
        SCOPED_TRACE(bad);
        auto checked = checkJSON(bad);
        ASSERT_FALSE(checked);
        EXPECT_FALSE(checked.error().message.empty());
    }
    EXPECT_TRUE(checkJSON(" [1, {\"a\": null}] "));
}

TEST(Jsonc, DeepNestingNeedsNoStack) {
    // With 100000 nested arrays, a reader that recursed once per level could run out of stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(valueAt(deep, 0).end, deep.size());
    EXPECT_EQ(relayJSON("[[[]]]", 0), "[\n\t[\n\t\t[]\n\t]\n]");
}

TEST(Jsonc, RelayKeepsNumbersAndEscapesAndEscapesHtml) {
    // The depth of 1 does not indent the opening brace, but members get two tabs and the closing
    // brace one.
    EXPECT_EQ(relayJSON(R"({ "a" : [ 1.50 , 1e3 ], "b":{}, "s":"<\u0041&>\n" })", 1),
              "{\n\t\t\"a\": [\n\t\t\t1.50,\n\t\t\t1e3\n\t\t],\n\t\t\"b\": {},\n\t\t\"s\": "
              "\"\\u003c\\u0041\\u0026\\u003e\\n\"\n\t}");
    EXPECT_EQ(relayJSON("\"a\xE2\x80\xA8z\xE2\x80\xA9\"", 0), R"("a\u2028z\u2029")");
    EXPECT_EQ(relayJSON("true", 3), "true");
}

TEST(Jsonc, QuoteEscapes) {
    EXPECT_EQ(quoteJSON("a\"b\\c\n\t\x01<>&"), R"("a\"b\\c\n\t\u0001\u003c\u003e\u0026")");
    EXPECT_EQ(quoteJSON("\xE2\x80\xA8\xff"), R"("\u2028\ufffd")");
    EXPECT_EQ(quoteJSON("世界"), "\"世界\"");
    EXPECT_EQ(decodeString(quoteJSON("a\"<\\")).value(), "a\"<\\");
    EXPECT_FALSE(decodeString("1"));
}

}  // namespace
}  // namespace tolva::app::project
