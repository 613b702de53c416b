#pragma once

#include <cstdint>
#include <string>

#include "rope/text.h"

namespace tolva::editor {

// A position as a line and a byte column within it.
struct Pos {
    int64_t Line = 0;
    int64_t Col = 0;

    bool Less(const Pos& o) const { return Line < o.Line || (Line == o.Line && Col < o.Col); }
    bool operator==(const Pos&) const = default;
};

Pos posOf(const rope::Text& t, int64_t offset);
int64_t offsetOf(const rope::Text& t, Pos p);

// Whether both texts hold the same bytes.
bool sameText(const rope::Text& a, const rope::Text& b);

// One replacement of a batch. Offsets refer to the text before the batch; the
// text may hold "\r", which is folded.
struct Edit {
    int64_t Start = 0;
    int64_t End = 0;
    std::string Text;

    bool operator==(const Edit&) const = default;
};

// What one applied edit did, in the text before and after its batch.
struct AppliedChange {
    int64_t oldStart = 0, oldEnd = 0;
    int64_t newStart = 0, newEnd = 0;
    int64_t oldLine = 0, oldEndLine = 0;
    int64_t newLine = 0, newEndLine = 0;
    bool loaded = false;
    bool keepsEndLine = false;

    bool operator==(const AppliedChange&) const = default;
};

// The public form of a change.
struct Change {
    int64_t OldStart = 0, OldEnd = 0, NewStart = 0, NewEnd = 0;
};

}  // namespace tolva::editor
