#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/function_ref.h"
#include "editor/edit/spans.h"
#include "editor/view/measure/wrap_rows.h"

namespace tolva::editor {

// A band of height attached above or below a line.
struct LineBlock {
    int64_t line = 0;
    bool below = false;
    float height = 0;
    // 1 removed lines of a comparison, 2 collapsed-run separator, 3 annotation
    // row, 4 patch hunk header, 5 host block; 0 filler.
    uint8_t kind = 0;
    int64_t from = 0, to = 0;
    std::variant<std::monostate, int64_t, std::string> id;
    int64_t hunk = 0;
    // Keeps its height when its line is hidden.
    bool sticky = false;

    bool operator==(const LineBlock&) const = default;
};

// The kind of a host block's row.
inline constexpr uint8_t kHostBlockKind = 5;

// Orders blocks by line, those above a line before those below it.
int compareBlockPosition(const LineBlock& a, const LineBlock& b);

// The vertical slot of one line, in document y.
struct LineGeometry {
    bool hidden = false;
    double top = 0;         // top of the blocks above
    double textTop = 0;     // top of the text rows
    double textBottom = 0;  // bottom of the text rows
    double bottom = 0;      // bottom of the blocks below
};

struct LineBlocks {
    std::vector<LineBlock> above, below;
};

// The row height of a line with its own style.
struct StyledRow {
    int64_t line = 0;
    float height = 0;

    bool operator==(const StyledRow&) const = default;
};

// Every vertical question about a document: line tops, the line at a y, the
// slots of lines with their blocks. Hidden lines take no height. Sums are
// rebuilt lazily after a change, so queries cost a few bisections.
class Heights {
public:
    float lh = 0;
    int64_t n = 0;
    // Rows of wrapped lines; an unmeasured line counts one row. Its counts
    // may change under const queries (the tree is rebuilt lazily).
    mutable WrapRows wraps;

    // Sorted, disjoint, inclusive spans (bounded to valid lines); returns
    // whether they changed. A nonzero version names the spans, as for
    // blocks: the ones already held are not even compared.
    bool setHidden(std::span<const LineSpan> spans, uint64_t version = 0);
    const std::vector<LineSpan>& hidden() const { return hidden_; }
    void setLineCount(int64_t lines);
    void setLineHeight(float height);
    // Takes the frame's blocks in any order; an unchanged set costs nothing.
    // A nonzero version names the list: the one already held is not even
    // compared, so a host's many blocks cost nothing per frame.
    void setBlocks(std::span<const LineBlock> list, uint64_t version = 0);
    const std::vector<LineBlock>& blocks() const { return blocks_; }

    bool isHidden(int64_t line) const;
    // The hidden span holding the line, or (line, line) when it is visible.
    LineSpan hiddenSpan(int64_t line) const;

    // The y of the line's top edge; `top(n)` is the document height.
    double top(int64_t line) const;
    int64_t lineAt(double y) const;
    LineGeometry geometry(int64_t line) const;
    // Names the current geometry among every geometry's: it changes whenever
    // an answer may have, so what is placed by it can be kept until then.
    uint64_t version() const;
    // A hidden line gives only its sticky blocks.
    LineBlocks blocksOf(int64_t line) const;
    // Sorted by line, one entry per line: lines whose rows have their own
    // height.
    void setStyles(std::vector<StyledRow> list);
    const std::vector<StyledRow>& styles() const { return styles_; }
    // A styled line's own row height, else `lh`.
    float rowHeight(int64_t line) const;
    // Rows of the lines [a, b), wrapped rows included.
    int64_t rowsOf(int64_t a, int64_t b) const;

private:
    struct HeightEntry {
        int64_t line = 0;
        float extra = 0;
    };

    void update() const;
    // Index of the first hidden span whose `to` reaches the line.
    size_t spanFrom(int64_t line) const;
    double extraBefore(int64_t line) const;
    int64_t hiddenBefore(int64_t line) const;
    // The blocks of one line, as a range of `blocks_`.
    std::span<const LineBlock> lineRun(int64_t line) const;

    // The height the styled lines before a line add over `lh` rows.
    double styledBefore(int64_t line) const;

    std::vector<LineSpan> hidden_;
    uint64_t hiddenVersion_ = 0;
    std::vector<StyledRow> styles_;
    // Sums over `styles_` of what each visible one adds over `lh` rows.
    mutable std::vector<double> stylePrefix_;
    std::vector<LineBlock> blocks_;
    uint64_t blocksVersion_ = 0;
    std::vector<LineBlock> scratch_;
    mutable std::vector<HeightEntry> entries_;
    mutable std::vector<double> prefix_;
    mutable std::vector<int64_t> hiddenRows_;
    mutable bool dirty_ = true;
    // The name `version` gives, drawn afresh at each rebuild and each change
    // of the wrapped rows, which `top` may read without a rebuild.
    mutable uint64_t version_ = 0;
    mutable uint64_t versionWraps_ = 0;
    // `wraps.version()` when the sums were built.
    mutable uint64_t wrapsSeen_ = 0;
};

// Calls `visit` with each line of [first, last] that is not hidden, in order;
// a hidden span costs one step, not one per line.
void eachShownLine(const Heights& h, int64_t first, int64_t last, FunctionRef<void(int64_t)> visit);

// Calls `visit` with each row the geometry counts on the lines [first, last],
// in order, with the document y of its top.
void eachBlock(const Heights& h, int64_t first, int64_t last,
               FunctionRef<void(const LineBlock&, double)> visit);

// A block of a line's slot with the document y of its top.
struct BlockBand {
    LineBlock row;
    double top = 0;
};

// The block whose band in the line's slot holds the document y.
std::optional<BlockBand> blockInSlot(const Heights& h, int64_t line, double y);

}  // namespace tolva::editor
