/*
 * Maps selections and line numbers from before a list of changes to after it. Both walks rely on
 * the changes being sorted.
 */
#include "editor/document/sel_map.h"

#include <algorithm>

namespace tolva::editor {

Sel mapSel(const Sel& s, const std::vector<AppliedChange>& changes) {
    if (s.empty()) {
        const int64_t at = mapOffset(s.head, changes, true);
        return {at, at, s.goal, s.id};
    }
    const int64_t lo = mapOffset(s.start(), changes, true);
    const int64_t hi = mapOffset(s.end(), changes, false);
    if (lo >= hi) return {lo, lo, s.goal, s.id};
    if (s.head < s.anchor) return {hi, lo, s.goal, s.id};
    return {lo, hi, s.goal, s.id};
}

int64_t mapLine(int64_t line, const std::vector<AppliedChange>& changes) {
    int64_t shift = 0;
    for (const AppliedChange& c : changes) {
        if (c.oldLine > line) break;
        if (c.oldEndLine < line) {
            // Set, not added: new line numbers already include the changes before.
            shift = c.newEndLine - c.oldEndLine;
            continue;
        }
        if (line == c.oldEndLine && c.keepsEndLine) return c.newEndLine;
        if (line == c.oldLine) return c.newLine;
        return std::min(c.newEndLine, c.newLine + (line - c.oldLine));
    }
    return line + shift;
}

}  // namespace tolva::editor
