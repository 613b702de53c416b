/*
 * Turns byte changes into the line moves that moveRestartLines asks for, each worked out when it
 * is reached.
 */
#include "editor/document/restarts.h"

namespace tolva::editor {

std::vector<int64_t> moveRestarts(const std::vector<int64_t>& restarts,
                                  const std::vector<Change>& changes, const rope::Text& old,
                                  const rope::Text& now) {
    return moveRestartLines(restarts, changes.size(), old.LineCount(), [&](size_t i) {
        const Change& c = changes[i];
        LineMove m;
        m.line = old.LineOf(c.OldStart);
        m.endLine = old.LineOf(c.OldEnd);
        m.endsAtLineStart = c.OldEnd > c.OldStart && old.ByteAt(c.OldEnd - 1) == '\n';
        m.gained = (now.LineOf(c.NewEnd) - now.LineOf(c.NewStart)) - (m.endLine - m.line);
        return m;
    });
}

}  // namespace tolva::editor
