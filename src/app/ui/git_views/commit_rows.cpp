/*
 * Turns parsed patches into the flat row list of a commit view. The walk goes through a file's
 * hunks in order with one cursor per side, emitting the unchanged run before each hunk, then the
 * hunk's lines, then the run up to the end of the old text. Deletions and additions are held back
 * until the change ends, since the layout decides how they become rows.
 */
#include "app/ui/git_views/commit_rows.h"

#include <algorithm>

namespace tolva::app::git {
namespace {

// Lines of one file's hunks as the walk emits them.
class RowWriter {
public:
    RowWriter(std::vector<DiffRow>& rows, const CommitFile& f, uint32_t index, bool unified)
        : rows_(rows), f_(f), index_(index), unified_(unified) {}

    // The unchanged run of `count` lines from the cursors, as gap `gap`.
    void run(int64_t count, uint32_t gap) {
        if (count <= 0) return;
        // `shown` is keyed by the run's number, not by line or layout, so an expanded run stays
        // expanded when rows are rebuilt.
        if (!f_.shown.contains(gap)) {
            rows_.push_back({RowKind::gap, index_, old_, new_, count, gap});
            return;
        }
        for (int64_t j = 0; j < count; j++)
            rows_.push_back({RowKind::unchanged, index_, old_ + j, new_ + j, 0, gap});
    }

    void hunk(const diff::PatchHunk& h, uint32_t k, bool actions) {
        // Git numbers an empty side by the line before it.
        const int64_t oldFirst = h.OldLines == 0 ? h.OldStart + 1 : h.OldStart;
        // With no new lines, a start of 0 becomes 1, the place where the next new line would
        // stand.
        const int64_t newFirst = h.NewLines == 0 ? h.NewStart + 1 : h.NewStart;
        // An unchanged run is equally long on both sides, so the old side alone gives its length.
        // `run` reads the cursors without moving them, hence they are set only afterwards.
        run(oldFirst - old_, k);
        if (actions) rows_.push_back({RowKind::hunkActions, index_, 0, 0, 0, k});
        old_ = oldFirst;
        new_ = newFirst;
        for (const std::string& line : h.Lines) {
            if (line.starts_with('-')) {
                deleted_.push_back(old_++);
            } else if (line.starts_with('+')) {
                added_.push_back(new_++);
            } else if (!line.starts_with('\\')) {
                // Context ends a change, so the held lines must come out before it. The backslash
                // marker does not flush, which keeps a deletion and the addition after it paired.
                flush();
                rows_.push_back({RowKind::unchanged, index_, old_++, new_++, 0, 0});
            }
        }
        flush();
    }

    // The run after the last hunk, to the end of the old text.
    void trailing() {
        const auto lines = static_cast<int64_t>(f_.oldText.lines.size());
        // With 10 old lines and the cursor at 6 this gives 10 − 6 + 1 = 5 lines.
        run(lines - old_ + 1, static_cast<uint32_t>(f_.hunks.size()));
    }

private:
    void flush() {
        if (unified_) {
            for (int64_t o : deleted_)
                rows_.push_back({RowKind::changed, index_, o, 0, 0, 0});
            for (int64_t n : added_)
                rows_.push_back({RowKind::changed, index_, 0, n, 0, 0});
        } else {
            // Pairs by position and fills the shorter side with 0: deletions 2, 3, 4 and addition
            // 2 give (2, 2), (3, 0), (4, 0).
            for (size_t i = 0; i < std::max(deleted_.size(), added_.size()); i++) {
                rows_.push_back({RowKind::changed, index_, i < deleted_.size() ? deleted_[i] : 0,
                                 i < added_.size() ? added_[i] : 0, 0, 0});
            }
        }
        deleted_.clear();
        added_.clear();
    }

    std::vector<DiffRow>& rows_;
    const CommitFile& f_;
    uint32_t index_;
    bool unified_;
    // The next line on each side that no hunk has consumed yet, 1-based.
    int64_t old_ = 1, new_ = 1;
    std::vector<int64_t> deleted_, added_;
};

}  // namespace

void appendRows(std::vector<DiffRow>& rows, const CommitFile& f, uint32_t index, bool unified,
                bool hunkActions) {
    RowWriter w(rows, f, index, unified);
    for (size_t k = 0; k < f.hunks.size(); k++)
        w.hunk(f.hunks[k], static_cast<uint32_t>(k), hunkActions);
    w.trailing();
}

std::vector<DiffRow> buildRows(std::span<const CommitFile> files, bool unified, bool worktree) {
    std::vector<DiffRow> rows = {{RowKind::message}};
    for (size_t i = 0; i < files.size(); i++) {
        const CommitFile& f = files[i];
        const auto index = static_cast<uint32_t>(i);
        rows.push_back({RowKind::fileHeader, index});
        // Folding is tested first, so a folded file shows just its header even when binary or
        // unreadable.
        if (f.folded) continue;
        if (f.unreadable) {
            rows.push_back({RowKind::unreadable, index});
        } else if (f.binary) {
            rows.push_back({RowKind::binary, index});
        } else {
            appendRows(rows, f, index, unified, worktree && f.status == 'M');
        }
    }
    return rows;
}

}  // namespace tolva::app::git
