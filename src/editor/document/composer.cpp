#include "editor/document/composer.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "editor/document/batch_ends.h"
#include "rope/lines.h"
#include "rope/tree.h"

namespace tolva::editor::detail {
namespace {

// A bucket with more pieces than this is split in two: its walks are linear.
constexpr size_t kMaxPieces = 128;

int64_t newlines(const char* p, int64_t n) {
    return rope::CountNewlines({p, static_cast<size_t>(n)});
}

int64_t newlines(std::string_view s) {
    return newlines(s.data(), static_cast<int64_t>(s.size()));
}

// Bucket size: about four edits per bucket, within a leaf.
int64_t bucketSize(int64_t len, size_t edits) {
    auto per = static_cast<uint64_t>(
        std::max<int64_t>(1, 4 * len / std::max<int64_t>(1, static_cast<int64_t>(edits))));
    return std::clamp<int64_t>(static_cast<int64_t>(std::bit_ceil(per)), 16, 4096);
}

}  // namespace

std::string_view ComposedBatch::removedBy(size_t j) const {
    size_t start = j == 0 ? 0 : removedEnds[j - 1];
    return std::string_view(removed).substr(start, removedEnds[j] - start);
}

void Composer::Totals::reset(std::span<const int64_t> values) {
    count_ = values.size();
    totals_.clear();
    starts_.clear();
    std::pmr::vector<int64_t> below(values.begin(), values.end(), totals_.get_allocator());
    for (;;) {
        below.resize(std::max(kFan, (below.size() + kFan - 1) / kFan * kFan));
        starts_.push_back(totals_.size());
        std::pmr::vector<int64_t> up(below.size() / kFan, 0, totals_.get_allocator());
        int64_t running = 0;
        for (size_t i = 0; i < below.size(); ++i) {
            running = (i % kFan ? running : 0) + below[i];
            up[i / kFan] = running;
            totals_.push_back(running);
        }
        if (below.size() <= kFan) break;
        below = std::move(up);
    }
}

void Composer::Totals::add(size_t i, int64_t d) {
    for (size_t start : starts_) {
        int64_t* level = totals_.data() + start;
        for (size_t j = i, end = i / kFan * kFan + kFan; j < end; ++j)
            level[j] += d;
        i /= kFan;
    }
}

int64_t Composer::Totals::before(size_t i) const {
    int64_t sum = 0;
    for (size_t start : starts_) {
        if (i % kFan) sum += totals_[start + i - 1];
        i /= kFan;
    }
    return sum;
}

std::pair<size_t, int64_t> Composer::Totals::find(int64_t p) const {
    size_t at = 0;
    for (size_t l = starts_.size(); l-- > 0;) {
        const int64_t* group = totals_.data() + starts_[l] + at * kFan;
        static_assert(kFan == 8);
        // Running totals rise within a group: count those not past p by
        // halving, without branches.
        size_t j = group[3] <= p ? 4 : 0;
        j += group[j + 1] <= p ? 2 : 0;
        j += group[j] <= p ? 1 : 0;
        j += group[j] <= p ? 1 : 0;
        // Past the whole group only when p is past everything.
        if (j == kFan) return {count_, p - group[kFan - 1]};
        if (j > 0) p -= group[j - 1];
        at = at * kFan + j;
    }
    return {std::min(at, count_), p};
}

Composer::Composer(const rope::Text& text, size_t edits) {
    const int64_t size = bucketSize(text.Len(), edits);
    // A bucket per `size` bytes and at most one more per leaf, most leaves
    // being at least half full: the list seldom has to be copied as it grows.
    buckets_.reserve(
        static_cast<size_t>(text.Len() / size + text.Len() / (rope::kLeafSize / 2) + 1));
    // The leaves in order, without recursion.
    std::vector<const rope::Node*> stack;
    if (text.Root()) stack.push_back(text.Root().get());
    int64_t start = 0, lines = 0;
    while (!stack.empty()) {
        const rope::Node* n = stack.back();
        stack.pop_back();
        if (!n->isLeaf()) {
            // Nodes lie all over memory: the right one is fetched while the
            // left subtree is walked.
            __builtin_prefetch(n->right());
            stack.push_back(n->right());
            stack.push_back(n->left());
            continue;
        }
        std::string_view t = n->text();
        for (int64_t at = 0; at < static_cast<int64_t>(t.size()); at += size) {
            int64_t len = std::min<int64_t>(size, static_cast<int64_t>(t.size()) - at);
            buckets_.push_back({t.data() + at, start + at, len, n, lines, len, 0, false,
                                std::pmr::vector<Piece>(&scratch_)});
        }
        start += static_cast<int64_t>(t.size());
        lines += n->sum().Lines;
    }
    if (buckets_.empty()) failed_ = true;
    // An edit cuts a piece in three: enough for the edits a bucket takes on
    // average, and some more.
    firstPieces_ = std::clamp<size_t>(
        std::bit_ceil(3 + 2 * edits / std::max<size_t>(buckets_.size(), 1)), 4, 64);
    std::pmr::vector<int64_t> lens(&scratch_);
    lens.reserve(buckets_.size());
    for (const Bucket& b : buckets_) {
        lens.push_back(b.len);
    }
    len_ = startLen_ = text.Len();
    bytes_.reset(lens);
    inserted_.reserve(edits);
    edits_ = edits;
    std::ranges::fill(lens, 0);
    lines_.reset(lens);
    stretchShift_ = std::countr_zero(static_cast<uint64_t>(size));
    indexStretches();
}

void Composer::indexStretches() {
    stretches_.assign(static_cast<size_t>((startLen_ >> stretchShift_) + 1), 0);
    for (size_t k = 0; k < buckets_.size(); ++k) {
        const Bucket& b = buckets_[k];
        // Every stretch whose first byte lies in b.
        int64_t first = (b.start + (int64_t{1} << stretchShift_) - 1) >> stretchShift_;
        for (int64_t q = first; q << stretchShift_ < b.start + b.len; ++q)
            stretches_[static_cast<size_t>(q)] = static_cast<uint32_t>(k);
    }
}

int64_t Composer::Len() const {
    return len_;
}

Composer::Where Composer::prefetch(int64_t p) const {
    if (buckets_.empty()) return {0, 0};
    size_t k = stretchOf(p);
    // The stretch's first bucket and the next, which a leaf's end may have cut off.
    const char* at = reinterpret_cast<const char*>(&buckets_[k]);
    for (size_t line = 0; line < 3 * sizeof(Bucket); line += 64)
        __builtin_prefetch(at + line);
    return {k, p};
}

void Composer::prefetchContent(Where guess) const {
    auto [k, p] = guess;
    if (k >= buckets_.size()) return;
    const Bucket& b = buckets_[heldFrom(k, p)];
    if (b.touched) __builtin_prefetch(b.pieces.data());
    __builtin_prefetch(b.bytes +
                       std::clamp<int64_t>(p - b.start, 0, std::max<int64_t>(b.len - 1, 0)));
}

std::span<const Composer::Piece> Composer::pieces(size_t k) const {
    const Bucket& b = buckets_[k];
    if (b.touched) return b.pieces;
    whole_ = {b.start, b.len};
    return {&whole_, 1};
}

const char* Composer::bytesOf(const Bucket& b, const Piece& p) const {
    return isInserted(p) ? inserted_.data() + (p.at - startLen_) : b.bytes + (p.at - b.start);
}

std::pmr::vector<Composer::Piece>& Composer::own(size_t k) {
    Bucket& b = buckets_[k];
    if (!b.touched) {
        b.pieces.reserve(firstPieces_);
        b.pieces.push_back({b.start, b.len});
        b.touched = true;
    }
    return b.pieces;
}

size_t Composer::stretchOf(int64_t p) const {
    size_t q = static_cast<size_t>(std::max<int64_t>(p, 0) >> stretchShift_);
    return stretches_[std::min(q, stretches_.size() - 1)];
}

size_t Composer::heldFrom(size_t k, int64_t p) const {
    while (k + 1 < buckets_.size() && buckets_[k].start + buckets_[k].len <= p)
        ++k;
    return k;
}

Composer::Where Composer::locate(int64_t p) const {
    // The bucket that held p and its neighbours first: they hold p unless
    // the edits so far moved it by more than a few buckets.
    constexpr size_t kNear = 4;
    size_t k = heldFrom(stretchOf(p), p);
    int64_t before = bytes_.before(k);
    for (size_t step = 0; step < kNear && before > p && k > 0; ++step)
        before -= buckets_[--k].now;
    for (size_t step = 0; step < kNear && before + buckets_[k].now <= p && k + 1 < buckets_.size();
         ++step)
        before += buckets_[k++].now;
    if (before <= p && p < before + buckets_[k].now) return {k, p - before};
    auto [found, local] = bytes_.find(p);
    if (found < buckets_.size()) return {found, local};
    // At the very end: the end of the last bucket.
    return {buckets_.size() - 1, buckets_.back().now};
}

void Composer::read(Where at, int64_t n, std::string& out) const {
    if (n <= 0) return;
    auto [k, local] = at;
    for (; n > 0 && k < buckets_.size(); ++k, local = 0) {
        const Bucket& b = buckets_[k];
        for (const Piece& piece : pieces(k)) {
            if (local >= piece.len) {
                local -= piece.len;
                continue;
            }
            int64_t take = std::min(n, piece.len - local);
            out.append(bytesOf(b, piece) + local, static_cast<size_t>(take));
            n -= take;
            local = 0;
            if (n == 0) break;
        }
    }
}

int64_t Composer::lineOf(Where at) const {
    auto [k, local] = at;
    const Bucket& b = buckets_[k];
    const char* leafBytes = b.leaf->text().data();
    // The starting text's bytes are cold: long runs of them are counted from
    // their leaf's marks, which read only the ends of the run.
    auto leafLines = [&](const char* from, int64_t n) {
        constexpr int64_t kScanned = 256;
        if (n <= kScanned) return newlines(from, n);
        int64_t start = from - leafBytes;
        return rope::LinesBetween(b.leaf, start, start + n);
    };
    int64_t lines = b.leafLines + leafLines(leafBytes, b.bytes - leafBytes) + lines_.before(k);
    for (const Piece& piece : pieces(k)) {
        if (local == 0) break;
        int64_t take = std::min(local, piece.len);
        lines += isInserted(piece) ? newlines(bytesOf(b, piece), take)
                                   : leafLines(bytesOf(b, piece), take);
        local -= take;
    }
    return lines;
}

void Composer::addLines(size_t k, int64_t d) {
    buckets_[k].gained += d;
    lines_.add(k, d);
}

void Composer::split(size_t k) {
    Bucket& b = buckets_[k];
    auto half = static_cast<std::ptrdiff_t>(b.pieces.size() / 2);
    std::pmr::vector<Piece> right(b.pieces.begin() + half, b.pieces.end(), &scratch_);
    b.pieces.erase(b.pieces.begin() + half, b.pieces.end());
    // The left half keeps the starting text before the right half's first
    // piece of it (or all of it when the right half holds only inserted bytes).
    int64_t cut = b.start + b.len;
    for (const Piece& p : right) {
        if (!isInserted(p)) {
            cut = p.at;
            break;
        }
    }
    int64_t now = 0, lines = 0;
    for (const Piece& p : b.pieces) {
        now += p.len;
        lines += newlines(bytesOf(b, p), p.len);
    }
    int64_t gained = lines - newlines(b.bytes, cut - b.start);
    Bucket tail{
        b.bytes + (cut - b.start), cut,  b.start + b.len - cut, b.leaf, b.leafLines, b.now - now,
        b.gained - gained,         true, std::move(right)};
    b.len = cut - b.start;
    b.now = now;
    b.gained = gained;
    buckets_.insert(buckets_.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(tail));
    std::pmr::vector<int64_t> lens(&scratch_), gains(&scratch_);
    lens.reserve(buckets_.size());
    gains.reserve(buckets_.size());
    for (const Bucket& x : buckets_) {
        lens.push_back(x.now);
        gains.push_back(x.gained);
    }
    bytes_.reset(lens);
    lines_.reset(gains);
    indexStretches();
}

void Composer::setLen(size_t k, int64_t len) {
    bytes_.add(k, len - buckets_[k].now);
    len_ += len - buckets_[k].now;
    buckets_[k].now = len;
}

void Composer::replace(Where where, int64_t n, std::string_view s, int64_t created,
                       int64_t removedLines) {
    auto [k, local] = where;
    std::pmr::vector<Piece>& list = own(k);
    // Bucket k's totals change once, by what it lost and gained.
    auto gained = static_cast<int64_t>(s.size());
    int64_t gainedLines = created;
    size_t at = 0;
    for (; at < list.size() && local > 0 && local >= list[at].len; ++at)
        local -= list[at].len;
    if (local > 0 && at < list.size() && local + n < list[at].len && !s.empty()) {
        // Most often a few bytes inside one piece: it is cut around them,
        // with the new bytes between.
        Piece& piece = list[at];
        Piece tail{piece.at + local + n, piece.len - local - n};
        gained -= n;
        gainedLines -= removedLines;
        piece.len = local;
        Piece added{startLen_ + static_cast<int64_t>(inserted_.size()),
                    static_cast<int64_t>(s.size())};
        inserted_.append(s);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at) + 1, {added, tail});
    } else {
        if (local > 0 && at < list.size()) {
            // Cut the piece at p.
            Piece& piece = list[at];
            Piece tail{piece.at + local, piece.len - local};
            piece.len = local;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(++at), tail);
        }
        removeFrom(k, at, n, gained, gainedLines);
        if (!s.empty()) {
            // Right after the bytes inserted last (typing, say) the piece grows.
            auto size = static_cast<int64_t>(s.size());
            int64_t end = startLen_ + static_cast<int64_t>(inserted_.size());
            if (at > 0 && isInserted(list[at - 1]) && list[at - 1].at + list[at - 1].len == end) {
                list[at - 1].len += size;
            } else {
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), Piece{end, size});
            }
            inserted_.append(s);
        }
    }
    if (gained) setLen(k, buckets_[k].now + gained);
    if (gainedLines) addLines(k, gainedLines);
    if (list.size() > kMaxPieces) split(k);
}

void Composer::removeFrom(size_t k, size_t first, int64_t n, int64_t& gained,
                          int64_t& gainedLines) {
    // Into the following buckets if need be; those change their totals here.
    for (size_t b = k; n > 0 && b < buckets_.size(); ++b, first = 0) {
        std::pmr::vector<Piece>& from = own(b);
        const Bucket& bucket = buckets_[b];
        size_t end = first;
        int64_t removed = 0, lines = 0;
        for (; end < from.size() && n > 0; ++end) {
            Piece& piece = from[end];
            int64_t take = std::min(n, piece.len);
            lines += newlines(bytesOf(bucket, piece), take);
            removed += take;
            n -= take;
            if (take < piece.len) {
                piece.at += take;
                piece.len -= take;
                break;
            }
        }
        from.erase(from.begin() + static_cast<std::ptrdiff_t>(first),
                   from.begin() + static_cast<std::ptrdiff_t>(end));
        if (b == k) {
            gained -= removed;
            gainedLines -= lines;
            continue;
        }
        setLen(b, bucket.now - removed);
        if (lines) addLines(b, -lines);
    }
}

bool Composer::apply(std::span<const Edit> batch, std::span<const std::string> codes,
                     const LineEnds& ends, bool lines, ComposedBatch& out) {
    out.changes.clear();
    out.removed.clear();
    out.removedEnds.clear();
    out.restore.reset();
    out.newEnds = false;
    made_.clear();
    if (failed_) return false;
    if (batch.empty()) return true;
    // Out-of-order batches are applied sorted (stable), without their codes.
    std::vector<size_t>& order = order_;
    order.clear();
    if (!std::ranges::is_sorted(batch, {}, &Edit::Start)) {
        order.resize(batch.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::ranges::stable_sort(order, {}, [&](size_t i) { return batch[i].Start; });
        codes = {};
    }

    // Everything is read from the text before the batch first.
    const int64_t oldLen = Len();
    int64_t prevEnd = 0;
    // Where the first change starts: nothing before it changes until it is made.
    Where first{};
    for (size_t k = 0; k < batch.size(); ++k) {
        size_t i = order.empty() ? k : order[k];
        const Edit& e = batch[i];
        if (e.Text.find('\r') != std::string::npos) return false;
        int64_t start = std::max(std::min(e.Start, oldLen), prevEnd);
        int64_t end = std::max(std::min(e.End, oldLen), start);
        prevEnd = end;
        if (start == end && e.Text.empty()) continue;
        Where at = locate(start);
        size_t from = out.removed.size();
        read(at, end - start, out.removed);
        std::string_view removed = std::string_view(out.removed).substr(from);
        if (removed == e.Text) {
            out.removed.resize(from);
            continue;
        }
        if (out.changes.empty()) first = at;
        AppliedChange c;
        c.oldStart = start;
        c.oldEnd = end;
        out.changes.push_back(c);
        out.removedEnds.push_back(out.removed.size());
        made_.push_back({i, newlines(e.Text), newlines(removed)});
    }
    if (out.changes.empty()) return true;

    // Lines matter where the codes change, and where a trailing code comes.
    auto given = [&](size_t j) {
        return made_[j].edit < codes.size() ? &codes[made_[j].edit] : nullptr;
    };
    for (size_t j = 0; j < out.changes.size() && !lines; ++j) {
        const std::string* g = given(j);
        lines = made_[j].created > 0 || made_[j].removed > 0 || (g && g->size() == 1);
    }

    std::optional<BatchEnds> codesOut;
    if (lines) codesOut.emplace(ends);
    int64_t byteDelta = 0, lineDelta = 0;
    for (size_t j = 0; j < out.changes.size(); ++j) {
        AppliedChange& c = out.changes[j];
        const Made& m = made_[j];
        const std::string& t = batch[m.edit].Text;
        auto size = static_cast<int64_t>(t.size());
        c.newStart = c.oldStart + byteDelta;
        c.newEnd = c.newStart + size;
        Where at = j == 0 ? first : locate(c.newStart);
        if (lines) {
            // The text before c is the old one with the earlier changes made.
            c.oldLine = lineOf(at) - lineDelta;
            c.oldEndLine = c.oldLine + m.removed;
            c.newLine = c.oldLine + lineDelta;
            c.newEndLine = c.newLine + m.created;
            codesOut->add(c, m.created, given(j), {});
        }
        replace(at, c.oldEnd - c.oldStart, t, m.created, m.removed);
        byteDelta += size - (c.oldEnd - c.oldStart);
        lineDelta += m.created - m.removed;
    }
    if (lines) {
        // Lone CR codes would need the text for their repair.
        if (codesOut->ends().cr > 0) return false;
        out.restore = codesOut->finish(out.changes, rope::Text());
        out.ends = codesOut->take();
        out.newEnds = true;
    }
    return !failed_;
}

std::pmr::memory_resource* Composer::memory() const {
    return &scratch_;
}

std::pmr::vector<rope::Splice> Composer::splices(std::pmr::string& texts) const {
    std::pmr::vector<rope::Splice> out(&scratch_);
    // A splice per run of starting text an edit cut off, and one per bucket:
    // growing the list would copy it several times.
    out.reserve(edits_ + 2 * buckets_.size());
    // Each inserted byte is copied once at most, so the texts fit, and their
    // views stay put.
    texts.resize(inserted_.size());
    char* written = texts.data();
    for (size_t k = 0; k < buckets_.size(); ++k) {
        // Each bucket's pieces lie where its first edit put them.
        constexpr size_t kAhead = 8;
        if (k + kAhead < buckets_.size()) __builtin_prefetch(buckets_[k + kAhead].pieces.data());
        const Bucket& b = buckets_[k];
        if (!b.touched) continue;
        const char* text = written;
        auto add = [&](int64_t start, int64_t end) {
            const char* where =
                b.bytes + std::min(start - b.start, std::max<int64_t>(b.len - 1, 0));
            out.push_back({start, end, std::string_view(text, static_cast<size_t>(written - text)),
                           b.leaf, where});
            text = written;
        };
        int64_t cursor = b.start;
        for (const Piece& piece : b.pieces) {
            if (isInserted(piece)) {
                written = std::copy_n(bytesOf(b, piece), piece.len, written);
                continue;
            }
            if (piece.at != cursor || written > text) add(cursor, piece.at);
            cursor = piece.at + piece.len;
        }
        if (cursor != b.start + b.len || written > text) add(cursor, b.start + b.len);
    }
    return out;
}

}  // namespace tolva::editor::detail
