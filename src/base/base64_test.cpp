/*
 * Tests the encoder and decoder together: known pairs in both directions, malformed texts that
 * must be refused, and random bytes that must survive a round trip.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include "base/random_testing.h"

namespace tolva {
namespace {

TEST(Base64, KnownTexts) {
    struct Case {
        std::string_view bytes, text;
    };
    // The lengths cover groups with one, two and no padding characters. The last entry passes its
    // length explicitly, because a view made from the literal alone would stop at the zero byte.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string_view("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64Encode(std::string(c.bytes)), c.text);
        auto decoded = base64Decode(c.text);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(*decoded, c.bytes);
    }
}

// "Zh==" and "Zm9=" have valid characters and length but set bits under the padding; "Zg==Zg==" is
// padded before its last group.
TEST(Base64, RefusesMalformedTexts) {
    for (std::string_view text : {"Zg=", "Zg", "Z===", "====", "Zm9v\n", "Zm 9", "Zm-_",
                                  "Zg==Zg==", "Zh==", "Zm9=", "=Zm9"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64Decode(text));
    }
}

TEST(Base64, RoundTripsRandomBytes) {
    for (uint64_t seed : testing::seeds(1, 200)) {
        // The trace names the seed when a check fails, so the failing bytes can be produced again.
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        std::string bytes(rng.below(70), '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng.below(256));
        auto decoded = base64Decode(base64Encode(bytes));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, bytes);
    }
}

}  // namespace
}  // namespace tolva
