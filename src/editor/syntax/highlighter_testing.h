/*
 * Gives highlighter tests a small tokenizer with a two-value state, and snapshots built from plain
 * strings. The tokenizer logs the lines it is given, so a test can check which lines were
 * tokenized as well as the tokens.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "editor/document/changelog.h"
#include "editor/syntax/token.h"

// Helpers for highlighter tests.
namespace tolva::editor::testing {

inline constexpr Clock::Duration kForever = std::chrono::hours(1);

// "/*" enters state 1 and "*/" leaves it; every call is recorded, and may move
// a clock so that budgets run out.
class CommentTokenizer final : public Tokenizer {
public:
    explicit CommentTokenizer(ManualClock* clock = nullptr) : clock_(clock) {}

    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override {
        // Only the first 16 bytes are kept, so lines that share them look alike in the log.
        seen.emplace_back(line.substr(0, 16));
        if (clock_) clock_->advance(std::chrono::microseconds(1));
        // Built apart from `toks`, so appendTok never sees tokens the caller already has there.
        std::vector<Token> own;
        for (size_t i = 0; i < line.size(); ++i) {
            auto end = static_cast<int64_t>(i + 1);
            if (state == 0 && line.substr(i, 2) == "/*") {
                state = 1;
                appendTok(own, end + 1, TokenKind::Comment);
                ++i;
            } else if (state == 1 && line.substr(i, 2) == "*/") {
                state = 0;
                appendTok(own, end + 1, TokenKind::Comment);
                ++i;
            } else {
                appendTok(own, end, state ? TokenKind::Comment : TokenKind::Text);
            }
        }
        toks.insert(toks.end(), own.begin(), own.end());
        return state;
    }

    // Mutable because Tokenize is const; there is no lock around it.
    mutable std::vector<std::string> seen;

private:
    ManualClock* clock_;
};

inline Snapshot snap(std::string_view s, std::vector<int64_t> restarts = {}) {
    LineList list;
    if (!restarts.empty()) list = std::make_shared<const std::vector<int64_t>>(std::move(restarts));
    return Snapshot(rope::Text(rope::Build(s)), 0, LineEnds{}, list);
}

}  // namespace tolva::editor::testing
