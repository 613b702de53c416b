/*
 * Finds the equal ends of two ropes and compares slices of them. The comparisons come down to
 * `equalRun`, a forward walk over the pieces of both, whose callers first bring the range inside
 * both texts. The suffix has no backward walk: blocks taken from the end are compared forward, and
 * the first that differs is bisected.
 */
#include "app/services/completion/text_compare.h"

#include <algorithm>

namespace tolva::app::completion {
namespace {

constexpr int64_t kFirstBlock = 4096;
constexpr int64_t kLargestBlock = int64_t(1) << 20;

// The equal leading bytes of a[from, from + n) and b[bFrom, bFrom + n),
// stopping at the first difference.
int64_t equalRun(const rope::Text& a, int64_t from, const rope::Text& b, int64_t bFrom, int64_t n) {
    int64_t done = 0;
    a.Chunks(from, from + n, [&](std::string_view ca) {
        bool same = true;
        b.Chunks(bFrom + done, bFrom + done + int64_t(ca.size()), [&](std::string_view cb) {
            // Versions of one text share their untouched pieces.
            if (cb.data() == ca.data()) {
                // The same address means the same bytes, so the piece counts without being read.
                // It is no longer than the rest of `ca`, as just `ca.size()` bytes of `b` were
                // asked for.
                done += int64_t(cb.size());
                ca.remove_prefix(cb.size());
                return true;
            }
            const auto [x, y] = std::mismatch(cb.begin(), cb.end(), ca.begin());
            const auto k = int64_t(x - cb.begin());
            done += k;
            ca.remove_prefix(std::size_t(k));
            same = x == cb.end();
            return same;
        });
        return same;
    });
    return done;
}

}  // namespace

int64_t commonPrefix(const rope::Text& a, const rope::Text& b, int64_t limit) {
    const int64_t n = std::max<int64_t>(0, std::min({a.Len(), b.Len(), limit}));
    if (a.Same(b)) return n;
    return equalRun(a, 0, b, 0, n);
}

bool sameSnapshotSlice(const rope::Text& a, int64_t from, int64_t to, const rope::Text& b,
                       int64_t bFrom) {
    const int64_t n = to - from;
    // Comes before the bounds check: an empty range is equal wherever it lies.
    if (n <= 0) return true;
    if (from < 0 || to > a.Len() || bFrom < 0 || bFrom + n > b.Len()) return false;
    if (a.Same(b) && from == bFrom) return true;
    return equalRun(a, from, b, bFrom, n) == n;
}

int64_t commonSuffix(const rope::Text& a, const rope::Text& b, int64_t p) {
    // Stops at `p`, so bytes of the common prefix are not counted again.
    const int64_t m = std::min(b.Len() - p, a.Len() - p);
    if (m < 1) return 0;
    int64_t known = 0;
    int64_t block = kFirstBlock;
    while (known < m) {
        const int64_t size = std::min(block, m - known);
        const int64_t aEnd = a.Len() - known;
        const int64_t bEnd = b.Len() - known;
        if (!sameSnapshotSlice(a, aEnd - size, aEnd, b, bEnd - size)) {
            int64_t lo = 0;
            int64_t hi = size;
            while (lo < hi) {
                // Rounded up, or lo = 0 and hi = 1 would give mid = 0 and the loop would not end.
                const int64_t mid = (lo + hi + 1) / 2;
                if (sameSnapshotSlice(a, aEnd - mid, aEnd, b, bEnd - mid))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            return known + lo;
        }
        known += size;
        // Blocks double from 4 KiB to 1 MiB, so a short suffix costs little and a long one takes
        // few steps.
        if (block < kLargestBlock) block *= 2;
    }
    return m;
}

}  // namespace tolva::app::completion
