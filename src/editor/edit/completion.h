#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/document/change.h"

namespace tolva::editor {

// A snippet with tab stops; the snippet engine defines it.
struct Snippet;

// Picks a completion row's icon and colour.
using CompletionKind = uint8_t;

// One completion offered by the host.
struct Completion {
    std::string Label;
    std::string Detail;
    CompletionKind Kind = 0;
    // Inserted instead of the label when not empty.
    std::string Insert;
    // When set, inserted as a snippet instead of any text.
    std::shared_ptr<const tolva::editor::Snippet> Snippet;
    std::string Documentation;
    // Matched instead of the label when not empty.
    std::string FilterText;
};

// What the editor asks its host for.
struct CompletionRequest {
    int64_t Offset = 0;
    // The word typed before the offset; may be empty.
    std::string Prefix;
    uint64_t Version = 0;
    // Asked for by the user rather than by typing.
    bool Explicit = false;
};

// The fuzzy score of `query` against `candidate` (greedy, case-insensitive,
// bonuses at the start, for runs and at word boundaries); none when some
// query character is not found in order.
std::pair<int64_t, bool> fuzzyScore(std::string_view candidate, std::string_view query);

// The completion menu's state.
struct Completions {
    bool shown = false;
    // Where the completed word starts: the menu's anchor.
    int64_t at = 0;
    // The caret at which the list was last filtered.
    int64_t caret = 0;
    std::vector<Completion> items;
    // Indexes into `items` of the matches, best first, and their scores.
    std::vector<size_t> filtered;
    std::vector<int64_t> scores;
    size_t selected = 0;
    std::string prefix;
    uint64_t version = 0;
    // A request went to the host and no items came since.
    bool request = false;
    bool scrollTo = false;

    void close();
    // Keeps `at` before and `caret` after text inserted at them.
    void moved(const std::vector<AppliedChange>& changes);
    // Ranks the items against the prefix; equal scores keep the host's order.
    void filter(std::string_view typed);
};

}  // namespace tolva::editor
