/*
 * Combines two match results for one picker row: scoreByLabel keeps the higher, scoreByName tries
 * its second text only when the first fails.
 */
#include "app/services/fuzzy/item_scorers.h"

namespace tolva::app::fuzzy {

Score scoreByLabel(const FuzzyQuery& query, std::string_view label, std::string_view alias) {
    const Score l = query.match(label);
    const Score a = query.match(alias);
    if (!a || (l && *l >= *a)) return l;
    return a;
}

Score scoreByName(const FuzzyQuery& query, std::string_view name, std::string_view alternative) {
    // Looks at the query as typed, so one of only spaces goes on to match.
    if (query.query.empty()) return 0;
    if (const Score s = query.match(name)) return *s + kNameBonus;
    return query.match(alternative);
}

}  // namespace tolva::app::fuzzy
