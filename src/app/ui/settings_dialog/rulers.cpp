/*
 * Turns the rulers list into text and back. Parsing cuts the text at commas and white space and
 * passes what lies between to one strict number check, whose 0 means "drop", so a bad field costs
 * only itself.
 */
#include "app/ui/settings_dialog/rulers.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>

#include "base/utf8.h"
#include "platform/unicode/properties.h"

namespace tolva::app {
namespace {

// The field as a number above 0, or 0 when it is no machine-word integer or
// not above 0. `from_chars` takes a leading "-" but no "+".
int64_t columnOf(std::string_view field) {
    // "++4" still has a plus after this and is refused; "+-4" reads as -4 and falls to the sign
    // check.
    if (field.starts_with('+')) field.remove_prefix(1);
    int64_t n = 0;
    const auto [end, err] = std::from_chars(field.data(), field.data() + field.size(), n);
    // Parsing stops at the "." of "1.5", short of the end, so the field is dropped.
    if (err != std::errc() || end != field.data() + field.size()) return 0;
    return n > 0 ? n : 0;
}

}  // namespace

std::string formatRulers(const std::vector<int64_t>& rulers) {
    return fmt::format("{}", fmt::join(rulers, ", "));
}

std::vector<int64_t> parseRulers(std::string_view text) {
    std::vector<int64_t> out;
    std::size_t start = 0;
    auto field = [&](std::size_t end) {
        if (end > start)
            if (const int64_t n = columnOf(text.substr(start, end - start))) out.push_back(n);
    };
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded d = utf8::decode(text.substr(i));
        const std::size_t next = i + std::size_t(d.size);
        if (d.rune == ',' || platform::unicode::isWhiteSpace(d.rune)) {
            field(i);
            start = next;
        }
        i = next;
    }
    // The last field has no separator behind it.
    field(text.size());
    return out;
}

}  // namespace tolva::app
