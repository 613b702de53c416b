/*
 * Tests the hand-over message without a running instance: the encoding and its strict decoding,
 * the receiver's answer, and how a launch ends when nobody answers.
 */
#include "app/services/cli/hand_over.h"

#include <gtest/gtest.h>

namespace tolva::app::cli {
namespace {

TEST(HandOverMessage, RoundTrips) {
    // The first case has every field empty. The second mixes an empty argument, spaces, quotes,
    // shell syntax and Chinese text, which must all come back unchanged.
    const HandOverMessage cases[] = {
        {{}, "", ""},
        {{"-n", "a b.txt:3", "", "$(id)", "'\"\\", "中文.txt"}, "/home/me/src", "token-1"},
    };
    for (const auto& m : cases) {
        auto back = decodeHandOver(encodeHandOver(m));
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, m);
    }
    // Pins the exact text: the JSON library sorts the keys by name, and the empty token leaves no
    // key.
    EXPECT_EQ(encodeHandOver({{"a"}, "/w", ""}), R"({"args":["a"],"workingDir":"/w"})");
}

TEST(HandOverMessage, RefusesAnythingButTheObject) {
    // The last entry begins with a complete, valid object, so the decoder must also refuse text
    // that follows the closing brace.
    const std::string_view bad[] = {
        "",
        "not json",
        R"(["a"])",
        R"("text")",
        R"({"workingDir":"/w"})",
        R"({"args":"a","workingDir":"/w"})",
        R"({"args":["a",1],"workingDir":"/w"})",
        R"({"args":[["a"]],"workingDir":"/w"})",
        R"({"args":["a"]})",
        R"({"args":["a"],"workingDir":3})",
        R"({"args":["a"],"workingDir":"relative/dir"})",
        R"({"args":["a"],"workingDir":"/w","activationToken":7})",
        R"({"args":["a"],"workingDir":"/w"} trailing)",
    };
    for (std::string_view b : bad) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(decodeHandOver(b));
    }
    // Unknown members are allowed, so a newer launch can add some.
    auto ok = decodeHandOver(R"({"args":[],"workingDir":"","more":true})");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->args.empty());
}

TEST(HandOverMessage, TheReceiverAnswersWhetherItDecoded) {
    std::vector<HandOverMessage> got;
    auto receive = handOverReceiver([&](HandOverMessage m) { got.push_back(std::move(m)); });
    // The folder "x" is relative, so decoding fails and the callback is not run.
    EXPECT_FALSE(receive(R"({"args":["a"],"workingDir":"x"})"));
    EXPECT_TRUE(got.empty());
    // The callback runs before the receiver returns, so the message can be checked at once,
    // without waiting.
    EXPECT_TRUE(receive(encodeHandOver({{"a"}, "/w", "t"})));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].activationToken, "t");
}

TEST(HandOverMessage, NoInstanceAnsweringEndsTheLaunchWithStatusOne) {
    // The folder is not expected to exist, so nothing can answer; 50 ms replaces the default
    // patience of 3000.
    auto end =
        handOverOrFail("/nonexistent-tolva-run", {{"a"}, "/w", ""}, std::chrono::milliseconds(50));
    EXPECT_EQ(end.status, 1);
    EXPECT_TRUE(end.stderrText.starts_with("tolva: another Tolva is running and did not answer: "))
        << end.stderrText;
    EXPECT_TRUE(end.stderrText.ends_with("\n"));
}

}  // namespace
}  // namespace tolva::app::cli
