#pragma once

#include <algorithm>
#include <vector>

#include "editor/view/view_hooks.h"

namespace tolva::editor::testing {

// A change gutter that serves a fixed hunk list, with the marks a line diff
// would give: a line inside a hunk's new lines is added (no old lines) or
// modified, the line after a pure deletion shows it.
class FixedHunks : public ViewHooks {
public:
    std::vector<diff::Hunk> list;
    // What `hunksVersion` answers; 0, the default, has the marks placed anew
    // each frame, so a test may change `list` freely.
    uint64_t version = 0;
    int syncs = 0;

    explicit FixedHunks(std::vector<diff::Hunk> hunks = {}) : list(std::move(hunks)) {}

    LineChange status(int64_t line) const override {
        for (const diff::Hunk& h : list) {
            if (h.B0 == h.B1 && line == h.B0) return LineChange::deletedBefore;
            if (line >= h.B0 && line < h.B1)
                return h.A0 == h.A1 ? LineChange::added : LineChange::modified;
        }
        return LineChange::none;
    }
    std::span<const diff::Hunk> hunks() const override { return list; }
    uint64_t hunksVersion() const override { return version; }
    void sync(const std::shared_ptr<Buffer>&, const std::shared_ptr<Buffer>&) override { syncs++; }
};

}  // namespace tolva::editor::testing
