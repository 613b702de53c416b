#pragma once

#include <string_view>

#include "app/services/fuzzy/fuzzy.h"

// The scorers pickers hand to rankTop, built from the query. They read the
// row's fields by name, so any row type with them serves.
namespace tolva::app::fuzzy {

// The better of the label's and the alias's score, the label winning ties;
// the label's own result when the alias does not match. The query must not
// be empty.
Score scoreByLabel(const FuzzyQuery& query, std::string_view label, std::string_view alias);

// An empty query gives 0; a matching name its score + 1,000,000; otherwise
// the alternative's score.
Score scoreByName(const FuzzyQuery& query, std::string_view name, std::string_view alternative);

inline constexpr int64_t kNameBonus = 1'000'000;

// A scorer of rows with `label` and `alias`: every row scores 0 for an empty
// query, so the list keeps its order.
inline auto byLabel(std::string_view query) {
    return [q = prepareFuzzyQuery(query)](const auto& row) -> Score {
        if (q.query.empty()) return 0;
        return scoreByLabel(q, row.label, row.alias);
    };
}

// A scorer of rows with `label` and `detail`, through scoreByName.
inline auto byName(std::string_view query) {
    return [q = prepareFuzzyQuery(query)](const auto& row) -> Score {
        return scoreByName(q, row.label, row.detail);
    };
}

}  // namespace tolva::app::fuzzy
