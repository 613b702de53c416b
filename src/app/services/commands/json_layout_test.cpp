/*
 * Tests the layout and its faults with tables of small cases, then with random values and very
 * deep nesting. The random test writes each value twice, with and without white space, so that the
 * expected minified text is known without running the code under test. nlohmann::json serves as an
 * independent check that the meaning survives.
 */
#include "app/services/commands/json_layout.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "base/random_testing.h"

namespace tolva::app {
namespace {

// A failed layout is recorded and gives an empty string, so the calling test goes on. The default
// unit is two spaces, not the four of JsonLayout.
std::string laidOut(std::string_view text, bool minify, std::string_view unit = "  ",
                    std::string_view prefix = "") {
    auto laid = layoutJson(text, {minify, unit, prefix});
    EXPECT_TRUE(laid.has_value()) << text;
    return laid.value_or("");
}

TEST(JsonLayout, FormatTable) {
    struct Case {
        const char* text;
        const char* prefix;
        const char* want;
    };
    // Prefixes show only from the second line on: with a tab prefix "[1,\n\t2]" still starts with
    // a bare bracket, while its elements get the tab and then two spaces.
    const Case cases[] = {
        {"{}", "", "{}"},
        {"[ ]", "", "[]"},
        {" 1.5e+3 ", "", "1.5e+3"},
        {R"({"a":1,"b":[true,{},[]],"c":{"d":null}})", "",
         "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    {},\n    []\n  ],\n  \"c\": {\n"
         "    \"d\": null\n  }\n}"},
        {"[1,\n\t2]", "\t", "[\n\t  1,\n\t  2\n\t]"},
        // Tokens stay byte for byte: escapes, exponents, non-ASCII text.
        {R"(["\u00e9\n\"", -0.0E-00, "é"])", "",
         "[\n  \"\\u00e9\\n\\\"\",\n  -0.0E-00,\n  \"é\"\n]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(laidOut(c.text, false, "  ", c.prefix), c.want);
    }
    EXPECT_EQ(laidOut("{ \"a\" : [ 1 , { } ] ,\n \"b\" : \"x y\" }", true),
              R"({"a":[1,{}],"b":"x y"})");
}

TEST(JsonLayout, FaultTable) {
    struct Case {
        const char* text;
        JsonFaultKind kind;
        int64_t at;
    };
    using K = JsonFaultKind;
    // Offsets point at the first byte that can't continue the text, or at its length if it merely
    // stops: in "{\"a\":1,}" the brace at 7 is wrong because a comma calls for another key.
    const Case cases[] = {
        {"", K::incomplete, 0},         {"[1, x]", K::invalid, 4},   {"[1, 2", K::incomplete, 5},
        {"[1] x", K::invalid, 4},       {"01", K::invalid, 1},       {"tru", K::incomplete, 3},
        {"trux", K::invalid, 3},        {"\"a\nb\"", K::invalid, 2}, {"{\"a\" 1}", K::invalid, 5},
        {"{\"a\":1,}", K::invalid, 7},  {"[1,]", K::invalid, 3},     {"[1}", K::invalid, 2},
        {"{1:2}", K::invalid, 1},       {"-", K::incomplete, 1},     {"1.", K::incomplete, 2},
        {"1.e5", K::invalid, 2},        {"1e+", K::incomplete, 3},   {"\"\\q\"", K::invalid, 2},
        {"\"\\u12g4\"", K::invalid, 5}, {"\"abc", K::incomplete, 4}, {"\"\xff\"", K::invalid, 1},
        {"[\u00a0]", K::invalid, 1},    {"+1", K::invalid, 0},       {"{\"a\":}", K::invalid, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Faults must not depend on the layout asked for, so both modes have to agree on kind and
        // offset.
        for (bool minify : {false, true}) {
            auto laid = layoutJson(c.text, {minify, "  ", ""});
            ASSERT_FALSE(laid.has_value());
            EXPECT_EQ(laid.error().kind, c.kind);
            EXPECT_EQ(laid.error().at, c.at);
        }
    }
    // A NUL is a byte that cannot come where it is, wherever it is.
    using namespace std::string_view_literals;
    // The sv literals keep the bytes after the NUL, where a plain C string would end. The three
    // cases put it between tokens, inside a string and after a comma.
    const std::pair<std::string_view, int64_t> nuls[] = {
        {"{} \0 {\"a\": 1}"sv, 3}, {"{\"a\": \"x\0y\"}"sv, 8}, {"{\"a\": 1,\0 \"b\": 2}"sv, 8}};
    for (const auto& [text, at] : nuls) {
        auto laid = layoutJson(text, {false, "  ", ""});
        ASSERT_FALSE(laid.has_value());
        EXPECT_EQ(laid.error().kind, JsonFaultKind::invalid);
        EXPECT_EQ(laid.error().at, at);
    }
}

TEST(JsonLayout, QuotedCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"x", "x"},     {"\n", "\\n"},     {"\t", "\\t"}, {"\x01", "\\u0001"}, {"\"", "\\\""},
        {"\\", "\\\\"}, {"\xff", "\\xff"}, {"é!", "é"},   {"\x7f", "\\u007f"},
    };
    // Only the first character counts: "é!" gives the two bytes of é without the exclamation mark.
    for (const auto& [text, want] : cases)
        EXPECT_EQ(quotedCharAt(text, 0), want) << text;
}

// A random JSON value written twice: with random white space and minified.
struct RandomJson {
    tolva::testing::TestRng& rng;
    std::string spaced, tight;

    // Adds to spaced alone; token adds to both, so the two texts differ in nothing but this white
    // space.
    void space() {
        if (rng.chance(0.5)) spaced += rng.text(rng.below(3), " \t\r\n");
    }
    void token(std::string_view t) {
        spaced += t;
        tight += t;
    }
    // Mixes raw multi-byte characters, escapes and a surrogate pair. The plain space among the
    // pieces checks that minifying leaves white space inside strings alone.
    std::string stringToken() {
        std::string s = "\"";
        for (int64_t n = rng.below(6); n > 0; --n)
            s += rng.pick<std::string_view>({"a", "Z", " ", "é", "中", "😀", "\\n", "\\\"", "\\\\",
                                             "\\/", "\\u00e9", "\\uD83D\\uDE00"});
        return s + "\"";
    }
    std::string numberToken() {
        std::string n = rng.chance(0.3) ? "-" : "";
        // Either a lone zero or a number without leading zeros, as JSON demands.
        n += rng.chance(0.3) ? "0" : std::to_string(rng.between(1, 99999));
        if (rng.chance(0.4)) n += "." + rng.text(rng.between(1, 4), "0123456789");
        if (rng.chance(0.3)) {
            n += rng.pick<std::string_view>({"e", "E", "e+", "E-"});
            // Short exponents keep the number within the range of a double; nlohmann::json::parse
            // throws on one that is too large.
            n += rng.text(rng.between(1, 2), "0123456789");
        }
        return n;
    }
    void value(int depth) {
        space();
        // Past depth 4 only strings, numbers, literals and empty containers are drawn, which ends
        // the recursion.
        const int64_t kind = depth > 4 ? rng.below(4) : rng.below(6);
        if (kind == 0) token(stringToken());
        if (kind == 1) token(numberToken());
        if (kind == 2) token(rng.pick<std::string_view>({"true", "false", "null"}));
        if (kind == 3) token(rng.chance(0.5) ? "[]" : "{}");
        if (kind >= 4) {
            const bool object = kind == 5;
            token(object ? "{" : "[");
            // At least one element, since empty containers have a kind of their own.
            for (int64_t n = rng.between(1, 4), i = 0; i < n; ++i) {
                if (i > 0) token(",");
                if (object) {
                    space();
                    token(stringToken());
                    space();
                    token(":");
                }
                // The nested call puts white space around the element itself, so none is added
                // after the colon or before a comma.
                value(depth + 1);
            }
            space();
            token(object ? "}" : "]");
        }
        space();
    }
};

TEST(JsonLayout, RandomFormatMinifyKeepsTokens) {
    for (uint64_t seed : tolva::testing::seeds(4900, 300)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        RandomJson j{rng, {}, {}};
        j.value(0);
        const std::string minified = laidOut(j.spaced, true);
        EXPECT_EQ(minified, j.tight);
        const std::string prefix = rng.chance(0.5) ? "\t " : "";
        const std::string formatted =
            laidOut(j.spaced, false, rng.chance(0.5) ? "\t" : "    ", prefix);
        // Formatting must lose nothing: minifying its result has to give the same bytes as
        // minifying the input.
        EXPECT_EQ(laidOut(formatted, true), minified);
        EXPECT_EQ(nlohmann::json::parse(minified), nlohmann::json::parse(j.spaced));
        // Every line break in the result comes from the layout, because the random strings hold
        // line breaks only as escapes; so each must be followed by the prefix.
        for (size_t at = formatted.find('\n'); at != std::string::npos;
             at = formatted.find('\n', at + 1))
            EXPECT_EQ(formatted.substr(at + 1, prefix.size()), prefix);
    }
}

TEST(JsonLayout, DeepNestingNeedsNoRecursion) {
    // A million levels would be likely to exhaust the call stack if each one took a call.
    constexpr size_t kDepth = 1'000'000;
    const std::string deep = std::string(kDepth, '[') + std::string(kDepth, ']');
    EXPECT_EQ(laidOut(deep, true), deep);
    // Level k costs about 4k bytes of indentation, so the limit of 1 MiB is reached after some 720
    // levels, long before the brackets start to close.
    auto formatted = layoutJson(deep, {false, "    ", "", size_t(1) << 20});
    ASSERT_FALSE(formatted.has_value());
    EXPECT_EQ(formatted.error().kind, JsonFaultKind::tooLarge);
    // Nothing is wrong with any byte here; the fault appears only when the text ends with
    // containers still open.
    auto unclosed = layoutJson(std::string(kDepth, '['), {true, "", ""});
    ASSERT_FALSE(unclosed.has_value());
    EXPECT_EQ(unclosed.error().kind, JsonFaultKind::incomplete);
}

}  // namespace
}  // namespace tolva::app
