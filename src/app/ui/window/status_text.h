#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "editor/state.h"

// The texts of the status bar that count over a document: the caret's
// position and the selection summary, each cached so that a frame in which
// the version, the caret and the selections stayed the same counts nothing,
// and a locale change only formats the counts again. UI thread.
namespace tolva::app {

struct Doc;
class Messages;

namespace window {

// Characters (runes; an invalid byte is one) and lines a list of selections
// covers, walked over one snapshot. A selection ending at a line start does
// not count that line; a line two selections share counts once.
struct SelectionCounts {
    int64_t chars = 0;
    int64_t lines = 0;
    bool operator==(const SelectionCounts&) const = default;
};
SelectionCounts selectionCounts(const editor::Snapshot& text,
                                std::span<const editor::Selection> sels);

// "n characters selected" below two lines, else "l lines, n characters
// selected"; empty when nothing is selected.
std::string formatSelectionStatus(const Messages& m, SelectionCounts counts);

// The selection summary of a window as last made: the document, buffer
// version and selections it was counted for, the counts, and the text in its
// locale. The document is held weakly, so another document (even one at the
// same address, with the same version) counts afresh.
struct SelectionStatusCache {
    std::weak_ptr<Doc> doc;
    uint64_t ver = 0;
    std::vector<editor::Selection> sels;
    int64_t chars = 0;
    int64_t lines = 0;
    std::string locale;
    std::string text;
    bool valid = false;
    // How many times it counted afresh (tests read it).
    uint64_t recounts = 0;
};

// The selection summary of `d` from the window's cache, counted again only
// when the document, the version or the selections changed.
std::string selectionStatus(SelectionStatusCache& cache, Doc& d,
                            std::span<const editor::Selection> sels, const Messages& m);

// The caret position text of a window, cached by document, version, line and
// byte column.
struct PositionCache {
    std::weak_ptr<Doc> doc;
    uint64_t ver = 0;
    int64_t line = 0;     // 1-based
    int64_t byteCol = 0;  // the caret's byte column
    int64_t col = 0;      // 1-based, in runes
    std::string locale;
    std::string text;
    // How many times it counted afresh (tests read it).
    uint64_t recounts = 0;
};

// "Line l, Column c" of the caret of `d` (a text document with at most one
// selection).
const std::string& positionText(PositionCache& cache, Doc& d, const Messages& m);

// What the status bar keeps of a window between frames.
struct StatusCaches {
    PositionCache position;
    SelectionStatusCache selection;
};

}  // namespace window
}  // namespace tolva::app
