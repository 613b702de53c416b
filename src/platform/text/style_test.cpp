/*
 * Checks that span lists survive encoding and decoding, that a cut-off encoding loses only its
 * last span, and how unset or extreme style values resolve.
 */
#include "platform/text/style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolva::platform::text {
namespace {

TEST(SpanEncoding, RoundTripsAndTellsListsApart) {
    std::vector<Span> a = {
        {3, 700, false, 0, 0, 0}, {5, 0, true, 0, 0, 0}, {6, 0, false, 12.5f, 10, 3}};
    std::string encoded = encodeSpans(a);
    EXPECT_EQ(decodeSpans(encoded), a);

    std::vector<Span> b = a;
    // A change in the last field of the last span, too small to matter on screen, must still alter
    // the encoding.
    b[2].objectDescent = 3.0001f;
    EXPECT_NE(encodeSpans(b), encoded);
    EXPECT_EQ(encodeSpans({}), "");
    EXPECT_TRUE(decodeSpans("").empty());
}

TEST(SpanEncoding, IgnoresATruncatedTail) {
    std::string encoded = encodeSpans({{2, 700, false, 0, 0, 0}, {4, 0, true, 0, 0, 0}});
    // Two spans take 48 bytes; with 47 left, only the first is whole.
    encoded.pop_back();
    auto spans = decodeSpans(encoded);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].weight, 700);
}

TEST(TextStyle, DefaultsAndHash) {
    TextStyle s;
    EXPECT_EQ(effectiveSize(s), 13);
    EXPECT_EQ(effectiveWeight(s), 400);
    s.size = -2;
    EXPECT_EQ(effectiveSize(s), 13);
    s.weight = 5000;
    EXPECT_EQ(effectiveWeight(s), 1000);

    TextStyle a;
    a.family = "monospace";
    a.features = "calt=0";
    TextStyle b = a;
    EXPECT_EQ(hashStyle(a), hashStyle(b));
    b.features = "liga=0";
    // Compares the styles and not their hashes, because different styles may share a hash.
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tolva::platform::text
