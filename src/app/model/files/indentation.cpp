/*
 * Settles how a document indents and rewrites its leading blanks. The document's choice and the
 * settings are merged, then written into the editor state, from which the size and style in use
 * are read back. Guessing and converting both walk the text line by line, one counting leading
 * blanks and the other turning them into edits. Nothing is kept between calls.
 */
#include "app/model/files/indentation.h"

#include <algorithm>
#include <array>
#include <string>

#include "editor/edit/indent_settings.h"
#include "editor/syntax/languages.h"

namespace tolva::app {
namespace {

constexpr int64_t kMinStep = 2;
constexpr int64_t kMaxStep = 8;
// The widest tab stop the editor lays out.
constexpr int64_t kMaxTabSize = 16;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// The lines of `text` without their "\n", the first `limit` at most.
template <typename Visit>
void eachLine(std::string_view text, int64_t limit, Visit visit) {
    size_t start = 0;
    // `<=` also visits the empty line after a final break: "a\n" gives "a", then "" at offset 2.
    // The start then moves past the size, which ends the loop.
    for (int64_t n = 0; n < limit && start <= text.size(); ++n) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        visit(start, text.substr(start, end - start));
        start = end + 1;
    }
}

size_t leadingBlanks(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && blank(line[n]))
        ++n;
    return n;
}

}  // namespace

IndentChoice resolveIndent(const IndentChoice& document, const IndentSettings& settings) {
    IndentChoice out;
    // A negative size counts as chosen and passes through: a document's -1 wins over a setting of
    // 2, and applyIndent replaces it later.
    out.tabSize = document.tabSize != 0   ? document.tabSize
                  : settings.tabSize != 0 ? settings.tabSize
                                          : 4;
    out.style = document.style;
    if (out.style == IndentStyle::none && settings.translateTabsToSpaces)
        out.style = *settings.translateTabsToSpaces ? IndentStyle::spaces : IndentStyle::tabs;
    // Only a host that asks for detection gets it; documents never do.
    if (out.style == IndentStyle::detect) out.style = IndentStyle::none;
    return out;
}

bool indentsWithSpaces(IndentStyle resolved, bool languageHardTabs) {
    if (resolved == IndentStyle::tabs) return false;
    return !(resolved == IndentStyle::none && languageHardTabs);
}

void applyIndent(editor::State& st, const IndentChoice& document, const IndentSettings& settings) {
    IndentChoice r = resolveIndent(document, settings);
    // A tab size below 1 (a hand-edited file) is no choice: the language's.
    const editor::Language* language = st.Document ? st.Document->Language() : nullptr;
    // The sign is tested before clamping, which would otherwise turn -3 into 1. A size of 20
    // becomes 16.
    st.TabSize = static_cast<int>(r.tabSize > 0 ? std::clamp<int64_t>(r.tabSize, 1, kMaxTabSize)
                                                : editor::languageTabSize(language));
    st.Indent = r.style;
}

IndentUse indentOf(editor::State& st, const IndentChoice& document,
                   const IndentSettings& settings) {
    // Must run first: the result below is read from the state it writes.
    applyIndent(st, document, settings);
    const editor::Language* language = st.Document ? st.Document->Language() : nullptr;
    return {st.TabSize, indentsWithSpaces(st.Indent, language && language->HardTabs)};
}

IndentChoice guessIndent(std::string_view text) {
    int64_t tabLines = 0;
    int64_t spaceLines = 0;
    int64_t previous = 0;
    // Indexed by the step itself. Slots 0 and 1 are never counted, so slot 0 can stand for "no
    // step found".
    std::array<int64_t, kMaxStep + 1> steps{};
    eachLine(text, kIndentGuessLines, [&](size_t, std::string_view line) {
        // Also protects `line[0]` below from an empty line. A blank line leaves `previous` alone.
        if (leadingBlanks(line) == line.size()) return;
        if (line[0] == '\t') {
            ++tabLines;
            return;
        }
        int64_t spaces = 0;
        while (static_cast<size_t>(spaces) < line.size() &&
               line[static_cast<size_t>(spaces)] == ' ')
            ++spaces;
        // A single space is no evidence of style, yet it still becomes `previous`. Indents of 4,
        // 8, 4, 12 give steps 4, 4, -4, 8, and the range check drops the -4.
        if (spaces > 1) ++spaceLines;
        int64_t step = spaces - previous;
        if (step >= kMinStep && step <= kMaxStep) ++steps[static_cast<size_t>(step)];
        previous = spaces;
    });
    if (tabLines == 0 && spaceLines == 0) return {};
    if (tabLines >= spaceLines) return {0, IndentStyle::tabs};
    int64_t best = 0;
    for (int64_t step = kMinStep; step <= kMaxStep; ++step) {
        // Strictly greater, so a tie keeps the smaller step, and `best` stays 0 when nothing was
        // counted.
        if (steps[static_cast<size_t>(step)] > steps[static_cast<size_t>(best)]) best = step;
    }
    return {best, IndentStyle::spaces};
}

IndentChoice adoptGuess(IndentChoice document, const IndentChoice& guess) {
    if (guess.style != IndentStyle::none) document.style = guess.style;
    if (guess.tabSize > 0) document.tabSize = guess.tabSize;
    return document;
}

std::vector<editor::Edit> convertIndent(std::string_view text, int64_t tabSize,
                                        IndentDirection direction) {
    // The lower bound also keeps the divisions by `w` below from dividing by zero.
    const int64_t w = std::clamp<int64_t>(tabSize, 1, kMaxTabSize);
    std::vector<editor::Edit> edits;
    eachLine(text, INT64_MAX, [&](size_t start, std::string_view line) {
        std::string_view blanks = line.substr(0, leadingBlanks(line));
        if (blanks.empty()) return;
        int64_t width = 0;
        // A tab jumps to the next multiple of `w`. With 4, two spaces, a tab and two spaces reach
        // 2, 4, 6: one tab and two spaces, or six spaces.
        for (char c : blanks)
            width = c == '\t' ? (width / w + 1) * w : width + 1;
        std::string wanted;
        if (direction == IndentDirection::toSpaces) {
            if (blanks.find('\t') == std::string_view::npos) return;
            wanted.assign(static_cast<size_t>(width), ' ');
        } else {
            wanted.assign(static_cast<size_t>(width / w), '\t');
            wanted.append(static_cast<size_t>(width % w), ' ');
            if (wanted == blanks) return;
        }
        // Offsets refer to the text as passed in, not shifted by earlier edits, so the edits must
        // be applied together. They ascend and don't overlap.
        auto from = static_cast<int64_t>(start);
        edits.push_back({from, from + static_cast<int64_t>(blanks.size()), std::move(wanted)});
    });
    return edits;
}

IndentStyle styleOf(IndentDirection direction) {
    return direction == IndentDirection::toSpaces ? IndentStyle::spaces : IndentStyle::tabs;
}

}  // namespace tolva::app
