/*
 * Checks the digest against fixed vectors, and the random text by what must hold for any draw: its
 * length, its characters and a rough evenness. The temporary names are checked by their shape,
 * their folder and their being distinct.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace tolva::platform::crypto {
namespace {

// The FIPS 180-2 examples and the empty input.
TEST(CryptoTest, Sha256Vectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The 56-byte message leaves no room for the padding in its 64-byte block and needs a second
    // one. The last input is given its length because it begins with a zero byte.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string("\0\xff", 2),
         "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sha256Hex(c.input).value(), c.digest) << c.input.size() << " bytes";
}

TEST(CryptoTest, RandomTextUsesItsWholeAlphabetOnly) {
    for (std::string_view alphabet : {kLowerAlphanumeric, kBase32, std::string_view("xy")}) {
        auto text = randomText(4000, alphabet);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->size(), 4000u);
        std::map<char, int> seen;
        for (char c : *text)
            ++seen[c];
        // Together with the lookup below, this shows that the characters seen are exactly the
        // alphabet.
        EXPECT_EQ(seen.size(), alphabet.size()) << alphabet;
        for (const auto& [c, count] : seen) {
            EXPECT_NE(alphabet.find(c), std::string_view::npos) << c;
            // A third of the even share: for 36 characters about 111 are expected and more than 37
            // required, so chance practically never fails it.
            EXPECT_GT(count, 4000 / static_cast<int>(alphabet.size()) / 3) << c;
        }
    }
    EXPECT_EQ(randomText(0).value(), "");
    EXPECT_FALSE(randomText(3, ""));
    EXPECT_NE(randomText(32).value(), randomText(32).value());
}

TEST(CryptoTest, TempSiblingSitsBesideTheTarget) {
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        auto p = tempSibling("/home/u/notes.txt");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->parent_path(), "/home/u");
        std::string name = p->filename().string();
        // 7 is the length of ".tolva-"; checked first, so the search from position 7 covers
        // exactly the random part.
        ASSERT_EQ(name.size(), 7u + 26u);
        EXPECT_TRUE(name.starts_with(".tolva-"));
        EXPECT_EQ(name.find_first_not_of(kBase32, 7), std::string::npos) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);
    // A target without a folder gives a bare relative name.
    EXPECT_EQ(tempSibling("file").value().parent_path(), "");
}

}  // namespace
}  // namespace tolva::platform::crypto
