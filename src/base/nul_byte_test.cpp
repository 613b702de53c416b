/*
 * Pins the exact message for a NUL on the first line and on a later one.
 */
#include "base/nul_byte.h"

#include <gtest/gtest.h>

namespace tolva {
namespace {

TEST(NulByte, NamesTheFirstWhereTheParserWould) {
    EXPECT_EQ(nulByteError("{\"a\": 1}\n"), std::nullopt);
    EXPECT_EQ(nulByteError(""), std::nullopt);
    // The explicit length carries the text past its NUL, where a view made from the bare literal
    // would stop.
    EXPECT_EQ(nulByteError(std::string_view("{} \0 {}", 7)),
              "parse error at line 1, column 4 (byte 3): NUL byte (U+0000) in the text");
    EXPECT_EQ(nulByteError(std::string_view("{\n  \"a\": \"x\0\0\"}", 15)),
              "parse error at line 2, column 10 (byte 11): NUL byte (U+0000) in the text");
}

}  // namespace
}  // namespace tolva
