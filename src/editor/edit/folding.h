#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/editor.h"

// Fold regions of whole lines and the folding commands. A region is decided
// by the highlighter when it offers `Folder`, else by the editor's rules: a
// block of imports, a bracket that ends a line and closes on a later one, and
// a run of more deeply indented lines. Lines are 0-based lines of the text the
// view holds; lines outside it have no region.
namespace tolva::editor {

struct Language;

// The last line of the region that starts at the line.
std::optional<int64_t> foldEnd(Editor& e, int64_t line);
// Whether the gutter offers a fold marker for the line: a cheap test that
// looks at most 49 lines ahead and ignores the bracket rule.
bool foldable(Editor& e, int64_t line);
// The last line of the imports region that starts at the line.
std::optional<int64_t> importsEnd(Editor& e, int64_t line);
// Whether the line begins an import statement (not inside a string or comment).
bool isImport(Editor& e, const Language* language, int64_t line);
// The last line of the import statement that starts at the line.
int64_t importEnd(Editor& e, int64_t line);
// The column of the opening bracket that ends `text`, the text of the line,
// ignoring a trailing line comment.
std::optional<int64_t> trailingOpener(Editor& e, int64_t line, std::string_view text);

// Folds the innermost unfolded region around the offset's line.
bool foldAt(Editor& e, int64_t offset);
// Moves carets on lines hidden by the folds to the end of the line.
void afterFold(Editor& e, int64_t line);
// Removes the folds at or around the offset's line; with `recursive` also
// every fold inside the largest of them. Whether any fold was removed.
bool unfoldAt(Editor& e, int64_t offset, bool recursive);

// Every region of the document in line order, with its nesting depth
// (1 = outermost).
struct FoldRegions {
    std::vector<FoldedRegion> regions;
    std::vector<int> depths;
};
FoldRegions foldRanges(Editor& e);

// Replaces the folds by every region of the depth, or by all regions for 0.
bool foldLevel(Editor& e, int level);
// Folds the region around the offset and every region inside it.
bool foldRecursive(Editor& e, int64_t offset);
// Puts every caret on a hidden line at the end of the nearest visible line
// above it.
void moveOutOfFolds(Editor& e);
// Unfolds a folded line, or folds the region that starts at it.
void toggleFoldLine(Editor& e, int64_t line);

}  // namespace tolva::editor
