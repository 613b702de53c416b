#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "editor/document/change.h"

namespace tolva::editor {

struct Transaction;

// One replacement of a change set: [start, end) of the text it applies to
// becomes n bytes. A set is sorted by start and its ranges do not overlap.
struct ChangeSpan {
    int64_t start = 0;
    int64_t end = 0;
    int64_t n = 0;

    bool operator==(const ChangeSpan&) const = default;
};

struct Rebased {
    std::vector<Edit> batch;        // on the text with the spans applied
    std::vector<ChangeSpan> spans;  // on the text with the batch applied
};

// Moves a batch and a change set on the same text past each other; none
// when they overlap.
std::optional<Rebased> rebaseEdits(const std::vector<Edit>& batch,
                                   const std::vector<ChangeSpan>& spans);

// The one change set equal to a followed by b.
std::vector<ChangeSpan> composeSpans(const std::vector<ChangeSpan>& a,
                                     const std::vector<ChangeSpan>& b);

// Saved selections carried through a change set; a value that is not a list
// of selections comes back unchanged.
std::any moveSaved(const std::any& saved, const std::vector<ChangeSpan>& spans);

// Moves a history (undo steps, or redo steps with `redo`) across a change set
// on the text its newest step applies to. Steps that overlap the set are
// dropped and the older ones moved across their change as well. False when
// the history was empty or its newest step was dropped.
bool rebase(std::deque<Transaction>& steps, const std::vector<ChangeSpan>& spans, bool redo);

}  // namespace tolva::editor
