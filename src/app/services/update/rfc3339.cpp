/*
 * Converts between RFC 3339 text and whole seconds in UTC. Parsing walks the text once from left
 * to right: digits and expect share the position `at` and move it on only when they succeed, so a
 * mismatch ends the parse. Ranges are checked after the whole form has matched.
 */
#include "app/services/update/rfc3339.h"

#include <fmt/format.h>

namespace tolva::app::update {
namespace {

// Reads `count` digits at `at`, advancing it.
std::optional<int> digits(std::string_view text, size_t& at, size_t count) {
    // Checked before the loop, so the indexing below stays inside the text.
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += count;
    return value;
}

// Consumes one character if it is among `oneOf`; at the end of the text it fails.
bool expect(std::string_view text, size_t& at, std::string_view oneOf) {
    if (at >= text.size() || oneOf.find(text[at]) == oneOf.npos) return false;
    ++at;
    return true;
}

}  // namespace

std::optional<WallTime> parseRfc3339(std::string_view text) {
    using namespace std::chrono;
    size_t at = 0;
    auto y = digits(text, at, 4);
    if (!y || !expect(text, at, "-")) return std::nullopt;
    auto mo = digits(text, at, 2);
    if (!mo || !expect(text, at, "-")) return std::nullopt;
    auto d = digits(text, at, 2);
    if (!d || !expect(text, at, "Tt")) return std::nullopt;
    auto h = digits(text, at, 2);
    if (!h || !expect(text, at, ":")) return std::nullopt;
    auto mi = digits(text, at, 2);
    if (!mi || !expect(text, at, ":")) return std::nullopt;
    auto s = digits(text, at, 2);
    if (!s) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        // A point needs at least one digit after it.
        if (at == start) return std::nullopt;
    }
    int offsetMinutes = 0;
    // Z means UTC, so the offset stays 0 and the branch has nothing to do.
    if (expect(text, at, "Zz")) {
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at++] == '-' ? -1 : 1;
        auto oh = digits(text, at, 2);
        if (!oh || !expect(text, at, ":")) return std::nullopt;
        auto om = digits(text, at, 2);
        if (!om || *oh > 23 || *om > 59) return std::nullopt;
        offsetMinutes = sign * (*oh * 60 + *om);
    } else {
        return std::nullopt;
    }
    // Text left over after the offset makes the whole time invalid.
    if (at != text.size()) return std::nullopt;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)},
                              day{static_cast<unsigned>(*d)}};
    // Second 60 is allowed for leap seconds; the sum below carries it into the next minute, so
    // 23:59:60Z becomes 00:00:00Z of the next day.
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
    // The offset says how far local time is ahead of UTC, hence the subtraction: 00:30 at +01:30
    // gives 23:00 the day before.
    return sys_days(date) + hours{*h} + minutes{*mi} + seconds{*s} - minutes{offsetMinutes};
}

std::string formatRfc3339(WallTime time) {
    using namespace std::chrono;
    // floor rounds down even before 1970, which keeps the time of day from going negative.
    const auto days = floor<std::chrono::days>(time);
    const year_month_day date(days);
    const hh_mm_ss clock(time - days);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

}  // namespace tolva::app::update
