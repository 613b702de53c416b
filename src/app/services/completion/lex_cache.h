#pragma once

#include <cstdint>
#include <vector>

#include "editor/document/buffer.h"
#include "editor/document/changelog.h"
#include "editor/syntax/languages.h"

// The comment test of automatic completion: the language's tokenizer run
// over the caret's line from the state its line starts in, those states kept
// per document and repaired after edits rather than computed again: the
// states before the first changed byte stay, those of the unchanged tail are
// shifted to their new lines, and tokenizing from the change stops where a
// state agrees with a shifted one. UI thread, on immutable snapshots.
namespace tolva::app::completion {

// Lines longer than this are never tokenized: the state passes over them.
inline constexpr int64_t kMaxLexLine = 10000;

// The tokenizer states at the starts of a document's lines; the zero value
// is empty.
struct LexCache {
    const editor::Language* lang = nullptr;
    editor::Snapshot snap;
    // Entry n is the state at the start of line n; entry 0 is always 0.
    std::vector<uint64_t> states;
};

// The tokenizer state at the start of `line` of `snap`; without a cache
// computed from line 0 and kept nowhere. `lang` has a tokenizer.
uint64_t stateAt(LexCache* cache, const editor::Snapshot& snap, const editor::Language& lang,
                 int64_t line);

// Tokenizes lines from .. to − 1 from the state of entry `from` (0 when the
// list has none) and returns the state at the start of line `to`; with
// `store`, each line's end state is appended (`from` is the last entry).
uint64_t propagateLineStates(std::vector<uint64_t>& states, const editor::Tokenizer& tok,
                             int64_t from, int64_t to, bool store, const editor::Snapshot& snap);

// Whether `p` lies inside a comment of the buffer's language: the line up to
// the column and one space after it, tokenized from the line's state, ends in
// a comment token that covers the space.
bool inCommentAt(editor::Buffer& buf, editor::Pos p, LexCache& cache);

}  // namespace tolva::app::completion
