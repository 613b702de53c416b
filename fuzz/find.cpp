// The find engine: random queries (plain, case-insensitive, regular
// expressions, whole words) over random texts. Matches lie in the text, in
// order; a byte search finds the query's own bytes; groups lie in the text or
// took no part; a replacement template expands for every match.

#include <string>
#include <vector>

#include "editor/find/expand.h"
#include "editor/find/matcher.h"
#include "fuzz/harness.h"
#include "fuzz/input.h"

using namespace tolva::editor;

void fuzzOne(std::span<const uint8_t> data) {
    tolva::fuzz::Input in(data);
    const uint8_t flags = in.byte();
    const bool caseSens = flags & 1, regex = flags & 2, wholeWord = flags & 4;
    const std::string_view query = in.text();
    const std::string_view tmpl = in.text();
    const std::string text(in.rest());
    if (query.empty()) return;
    auto m = Matcher::make(query, caseSens, regex);
    if (!m) return;

    std::string piece = text;
    std::string lowered(query);
    if (m->how() == Matcher::Kind::lowered) {
        lowerASCII(piece);
        lowerASCII(lowered);
    }
    const auto len = static_cast<int64_t>(text.size());
    int64_t lastStart = -1, count = 0;
    m->scan(
        piece, 0, {wholeWord, {}, nullptr},
        [&](int64_t start, int64_t end, std::span<const int64_t> groups) {
            TOLVA_FUZZ_CHECK(0 <= start && start <= end && end <= len);
            TOLVA_FUZZ_CHECK(start >= lastStart);
            lastStart = start;
            TOLVA_FUZZ_CHECK(++count <= Matcher::kEngineCap);
            switch (m->how()) {
                case Matcher::Kind::plain:
                    TOLVA_FUZZ_CHECK(std::string_view(text).substr(start, end - start) == query);
                    break;
                case Matcher::Kind::lowered:
                    TOLVA_FUZZ_CHECK(std::string_view(piece).substr(start, end - start) == lowered);
                    break;
                default:
                    break;
            }
            for (int64_t g : groups)
                TOLVA_FUZZ_CHECK(g == -1 || (0 <= g && g <= len));
            const auto* engine = m->engine();
            (void)expandTemplate(tmpl, text, groups, [engine](std::string_view name) {
                return engine ? engine->groupNamed(name) : -1;
            });
            return true;
        });
}
