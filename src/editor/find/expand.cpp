/*
 * Builds the replacement text for one match by walking the template from one dollar to the next.
 * Text between dollars is copied as it is; a name after a dollar is turned into a group number,
 * and that number picks a pair of offsets whose text is appended. Names and offsets that lead
 * nowhere add nothing, so no input is reported as an error.
 */
#include "editor/find/expand.h"

#include <algorithm>

#include "base/utf8.h"
#include "editor/edit/words.h"

namespace tolva::editor {

namespace {

// Length of the run of word runes at the start of `s`.
size_t nameLength(std::string_view s) {
    // Counts bytes, not runes, so the result can be used directly to cut the string.
    size_t i = 0;
    while (i < s.size()) {
        const utf8::Decoded d = utf8::decode(s.substr(i));
        if (!isWordRune(d.rune)) break;
        i += static_cast<size_t>(d.size);
    }
    return i;
}

int groupNumber(std::string_view name, FunctionRef<int(std::string_view)> named) {
    // An empty name would pass this test and give group 0; `expandTemplate` handles empty names
    // before calling here.
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return named(name);
    int64_t n = 0;
    for (char c : name) {
        n = n * 10 + (c - '0');
        // Checking after each digit keeps `n` small enough that neither the product nor the cast
        // to int can overflow.
        if (n > 1'000'000) return -1;  // far past any group an expression can hold
    }
    return static_cast<int>(n);
}

void appendGroup(std::string& out, std::string_view text, std::span<const int64_t> groups,
                 int index) {
    if (index < 0) return;
    // Group 2 has its start at index 4 and its end at index 5.
    const auto i = static_cast<size_t>(index) * 2;
    if (i + 1 >= groups.size()) return;
    const int64_t s = groups[i], e = groups[i + 1];
    const auto len = static_cast<int64_t>(text.size());
    if (s < 0 || e < s || e > len) return;
    out += text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
}

}  // namespace

std::string expandTemplate(std::string_view tmpl, std::string_view text,
                           std::span<const int64_t> groups,
                           FunctionRef<int(std::string_view)> named) {
    std::string out;
    size_t i = 0;
    while (i < tmpl.size()) {
        const size_t dollar = tmpl.find('$', i);
        if (dollar == std::string_view::npos) {
            out += tmpl.substr(i);
            break;
        }
        out += tmpl.substr(i, dollar - i);
        std::string_view rest = tmpl.substr(dollar + 1);
        if (!rest.empty() && rest[0] == '$') {
            out += '$';
            // Skips both dollars, so in "$$1" the 1 is then copied as plain text.
            i = dollar + 2;
            continue;
        }
        std::string_view name;
        size_t used = 0;
        if (!rest.empty() && rest[0] == '{') {
            const size_t close = rest.find('}');
            // The word run must fill the braces completely; "{}" has its close at 1 and is
            // refused.
            if (close != std::string_view::npos && close > 1 &&
                nameLength(rest.substr(1, close - 1)) == close - 1) {
                name = rest.substr(1, close - 1);
                used = close + 1;
            }
        } else {
            used = nameLength(rest);
            name = rest.substr(0, used);
        }
        if (name.empty()) {
            out += '$';
            // Only the dollar is consumed, so a refused "${a-b}" has its brace and the rest copied
            // by later passes.
            i = dollar + 1;
            continue;
        }
        appendGroup(out, text, groups, groupNumber(name, named));
        i = dollar + 1 + used;
    }
    return out;
}

}  // namespace tolva::editor
