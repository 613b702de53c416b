/*
 * Walks the restart lines and the changes together in one pass, adding up the lines gained by the
 * changes already passed. Both lists must be in ascending order.
 */
#include "editor/restarts.h"

namespace tolva::editor {

std::vector<int64_t> moveRestarts(const std::vector<int64_t>& restarts,
                                  const std::vector<Change>& changes, const rope::Text& old,
                                  const rope::Text& now) {
    std::vector<int64_t> out;
    size_t next = 0;
    int64_t delta = 0;
    for (int64_t r : restarts) {
        if (r >= old.LineCount()) break;
        int64_t s = old.LineStart(r);
        for (; next < changes.size() && changes[next].OldStart < s && changes[next].OldEnd <= s;
             ++next) {
            const Change& c = changes[next];
            delta += (now.LineOf(c.NewEnd) - now.LineOf(c.NewStart)) -
                     (old.LineOf(c.OldEnd) - old.LineOf(c.OldStart));
        }
        if (next < changes.size() && changes[next].OldStart < s && s < changes[next].OldEnd) {
            continue;
        }
        if (out.empty() || out.back() < r + delta) out.push_back(r + delta);
    }
    return out;
}

}  // namespace tolva::editor
