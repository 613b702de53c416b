/*
 * Cuts plain text into marked inline runs and turns finished quotes and paragraphs into alerts and
 * math blocks. Text is cut at "$$" pairs first, and the stretches between them are then searched
 * for mentions and issue references, so nothing inside a formula becomes a reference. Each piece
 * copies the caller's styles, and empty pieces are dropped. The two block passes change a block in
 * place and need its inlines already built; the math pass puts back the dollars that the text pass
 * took off.
 */
#include "platform/markdown/passes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace tolva::platform::markdown::detail {
namespace {

// Bytes from 0x80 up count as word bytes, so a UTF-8 letter next to "@" or "#" prevents a
// reference just as an ASCII one does.
bool isWordByte(char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

// The length of the mention or reference starting at `at` ("@" or "#"), or 0.
std::size_t referenceAt(std::string_view s, std::size_t at) {
    // What stands before decides too: "me@host" and "##1" hold no reference.
    if (at > 0 && (isWordByte(s[at - 1]) || s[at - 1] == '@' || s[at - 1] == '#')) return 0;
    std::size_t i = at + 1;
    if (s[at] == '@') {
        // A user or organisation name: letters, digits and single inner hyphens.
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) ||
                                (s[i] == '-' && i + 1 < s.size() && s[i - 1] != '-' &&
                                 std::isalnum(static_cast<unsigned char>(s[i + 1])))))
            ++i;
        // A name of 39 bytes is taken; one of 40 gives 0 instead of being cut short.
        if (i == at + 1 || i - at - 1 > 39) return 0;
    } else {
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == at + 1) return 0;
    }
    // "#12a" gives 0, not a shorter "#12".
    if (i < s.size() && isWordByte(s[i])) return 0;
    return i - at;
}

void push(std::vector<Inline>& out, std::string_view text, const Inline& look, Mark mark) {
    if (text.empty()) return;
    Inline run = look;
    run.kind = InlineKind::text;
    run.text.assign(text);
    run.mark = mark;
    // Math shares the code look, so markMath has to tell it from real code by its mark.
    if (mark == Mark::math) run.code = true;
    out.push_back(std::move(run));
}

void addReferences(std::vector<Inline>& out, std::string_view text, const Inline& look) {
    if (look.link >= 0) return push(out, text, look, Mark::none);
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@' && text[i] != '#') continue;
        std::size_t n = referenceAt(text, i);
        if (n == 0) continue;
        push(out, text.substr(from, i - from), look, Mark::none);
        push(out, text.substr(i, n), look, text[i] == '@' ? Mark::mention : Mark::issue);
        from = i + n;
        // Steps back one because the loop adds one: for "#12 x", `from` is 3, `i` becomes 2 and
        // the next byte read is 3.
        i = from - 1;
    }
    push(out, text.substr(from), look, Mark::none);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

}  // namespace

void addText(std::vector<Inline>& out, std::string_view text, const Inline& look) {
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t open = text.find("$$", from);
        std::size_t close = open == std::string_view::npos ? open : text.find("$$", open + 2);
        // An unpaired "$$" or an empty "$$$$" ends the search, and the rest goes on as ordinary
        // text.
        if (close == std::string_view::npos || close == open + 2) break;
        addReferences(out, text.substr(from, open - from), look);
        push(out, text.substr(open + 2, close - open - 2), look, Mark::math);
        from = close + 2;
    }
    addReferences(out, text.substr(from), look);
}

void markAlert(Block& quote) {
    static constexpr std::array<std::pair<std::string_view, Alert>, 5> kinds = {{
        {"[!NOTE]", Alert::note},
        {"[!TIP]", Alert::tip},
        {"[!IMPORTANT]", Alert::important},
        {"[!WARNING]", Alert::warning},
        {"[!CAUTION]", Alert::caution},
    }};
    if (quote.children.empty() || quote.children.front().kind != BlockKind::paragraph) return;
    Block& first = quote.children.front();
    std::vector<Inline>& in = first.inlines;
    if (in.empty() || in.front().kind != InlineKind::text || in.front().link >= 0 ||
        in.front().code)
        return;
    std::string_view marker = trim(in.front().text);
    auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) {
        return marker.size() == k.first.size() &&
               std::equal(marker.begin(), marker.end(), k.first.begin(), [](char a, char b) {
                   // Only the document's side is raised, so "[!note]" matches; the table's markers
                   // must stay in capitals.
                   return std::toupper(static_cast<unsigned char>(a)) == b;
               });
    });
    if (kind == kinds.end()) return;
    // Text or a styled run right after the marker leaves the quote as it was.
    if (in.size() > 1 && in[1].kind != InlineKind::softBreak && in[1].kind != InlineKind::lineBreak)
        return;
    // Takes the marker and the break after it. `marker` viewed the erased run, but `kind` points
    // into the static table and stays valid.
    in.erase(in.begin(), in.begin() + std::min<std::size_t>(in.size(), 2));
    if (in.empty()) quote.children.erase(quote.children.begin());
    quote.kind = BlockKind::alert;
    quote.alert = kind->second;
}

void markMath(Block& paragraph) {
    std::string all;
    for (const Inline& i : paragraph.inlines) {
        if (i.kind == InlineKind::softBreak || i.kind == InlineKind::lineBreak) {
            all += '\n';
            continue;
        }
        // Returning here leaves the paragraph untouched, as nothing is written before the last
        // check has passed.
        if (i.kind != InlineKind::text || i.link >= 0 || i.bold || i.italic || i.strike ||
            (i.code && i.mark != Mark::math))
            return;
        all += i.mark == Mark::math ? "$$" + i.text + "$$" : i.text;
    }
    std::string_view t = trim(all);
    // Four bytes at least, so that the opening and closing "$$" cannot share a dollar, as they
    // would in "$$$".
    if (t.size() < 4 || !t.starts_with("$$") || !t.ends_with("$$")) return;
    t = t.substr(2, t.size() - 4);
    // "$$a$$ and $$b$$" also starts and ends with dollars, but stays a paragraph with two
    // formulas.
    if (t.find("$$") != std::string_view::npos) return;
    paragraph.kind = BlockKind::math;
    paragraph.literal.assign(trim(t));
    paragraph.inlines.clear();
}

}  // namespace tolva::platform::markdown::detail
