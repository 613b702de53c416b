/*
 * Guesses how a text indents in one pass over its lines. Tab-indented and space-indented lines are
 * counted, and each space-indented line votes for the step between its width and that of the
 * nearest narrower line enclosing it. The counts then choose between tabs and spaces, and the
 * votes choose the width.
 */
#include "editor/edit/indent_detect.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tolva::editor {

namespace {

constexpr std::array<int64_t, 4> kSteps = {2, 3, 4, 8};

// Gives -1 for a step that has no vote slot, such as 1 or 5.
int stepIndex(int64_t step) {
    for (size_t i = 0; i < kSteps.size(); i++) {
        if (kSteps[i] == step) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

Indentation detectIndent(std::string_view text, bool hardTabs) {
    std::array<int64_t, kSteps.size()> votes{};
    // Widths of the space-indented lines enclosing the current one.
    std::vector<int64_t> stack;
    int64_t tabLines = 0, spaceLines = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // A line of blanks alone gives npos, which the minimum turns into the line's size.
        const size_t lead = std::min(line.find_first_not_of(" \t"), line.size());
        if (lead == line.size()) continue;  // empty or blank
        if (lead == 0) {
            stack.clear();
            continue;
        }
        const std::string_view run = line.substr(0, lead);
        if (run.find('\t') != std::string_view::npos) {
            tabLines++;
            continue;
        }
        spaceLines++;
        const auto k = static_cast<int64_t>(lead);
        // Popping equal widths too lets siblings vote against their common parent: widths 2, 4, 2
        // give steps of 2, 2 and 2. The stack stays strictly increasing.
        while (!stack.empty() && stack.back() >= k)
            stack.pop_back();
        const int64_t outer = stack.empty() ? 0 : stack.back();
        if (const int i = stepIndex(k - outer); i >= 0) votes[static_cast<size_t>(i)]++;
        stack.push_back(k);
    }

    if (tabLines == 0 && spaceLines == 0) return {};
    // With one tab line and two space lines, hardTabs gives tabs because 2 reaches 2; with three
    // space lines it gives spaces.
    if (spaceLines < tabLines || (hardTabs && tabLines > 0 && 2 * tabLines >= spaceLines)) {
        return {IndentStyle::tabs, 0};
    }
    size_t best = 0;
    for (size_t i = 1; i < votes.size(); i++) {
        // The strict comparison leaves a tie with the smaller step.
        if (votes[i] > votes[best]) best = i;
    }
    return {IndentStyle::spaces, votes[best] > 0 ? kSteps[best] : 4};
}

}  // namespace tolva::editor
