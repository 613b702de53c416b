// The ignore engine: a random ignore file and random paths below its folder.
// Parsing keeps only non-empty patterns; every match returns; and flipping
// every rule's "!" flips the answer for a path some rule matches, while a
// path no rule matches stays kept either way.

#include "app/services/project/ignore.h"

#include <string>
#include <vector>

#include "app/services/project/wildmatch.h"
#include "fuzz/harness.h"
#include "fuzz/input.h"

using namespace tolva::app::project;

void fuzzOne(std::span<const uint8_t> data) {
    tolva::fuzz::Input in(data);
    const std::string_view file = in.text();
    auto rules = parseIgnore(file);
    for (const auto& r : rules)
        TOLVA_FUZZ_CHECK(!r.pattern.empty() && r.literalPrefix <= r.pattern.size());
    auto flipped = rules;
    for (auto& r : flipped)
        r.negated = !r.negated;
    IgnoreStack plain, inverse;
    plain.push("/r", rules);
    inverse.push("/r", flipped);
    while (!in.empty()) {
        const bool isDir = in.byte() & 1;
        std::string rel(in.text());
        if (rel.empty() || rel.front() == '/' || rel.back() == '/' ||
            rel.find("//") != std::string::npos || rel.find('\0') != std::string::npos)
            continue;
        const std::string path = "/r/" + rel;
        const std::string_view name = std::string_view(rel).substr(rel.rfind('/') + 1);
        bool any = false;
        for (const auto& r : rules)
            any = any || ruleMatches(r, rel, name, isDir);
        const bool a = plain.ignored(path, isDir);
        const bool b = inverse.ignored(path, isDir);
        TOLVA_FUZZ_CHECK(any ? a != b : !a && !b);
        // Matching is a function of its inputs.
        TOLVA_FUZZ_CHECK(wildmatch(file.substr(0, 64), rel, true) ==
                         wildmatch(file.substr(0, 64), rel, true));
    }
}
