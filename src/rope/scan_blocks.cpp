#include <cstring>

#include "rope/leaf_scan.h"
#include "rope/scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tolva::rope::detail {

#ifdef __SSE2__
namespace {

constexpr size_t kBlock = 16;
// Blocks an 8-bit lane counter can count before it could overflow.
constexpr size_t kMaxBlocks = 255;

__m128i load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i bytes(int b) {
    return _mm_set1_epi8(static_cast<char>(b));
}

int64_t laneSum(__m128i v) {
    __m128i halves = _mm_sad_epu8(v, _mm_setzero_si128());
    return _mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves));
}

// A block, and the blocks that start one, two and three bytes before it: the
// bytes a lead byte owes continuation bytes from.
struct Window {
    __m128i cur, back1, back2, back3;
};

Window windowAt(const char* p, size_t i) {
    return {load(p + i), load(p + i - 1), load(p + i - 2), load(p + i - 3)};
}

// The window at `i` < 3, with the bytes before `p` read as ASCII.
Window paddedWindowAt(const char* p, size_t i) {
    char padded[kBlock + 3] = {};
    std::memcpy(padded + 3 - i, p, kBlock + i);
    return windowAt(padded, 3);
}

bool allAscii(const Window& w) {
    return _mm_movemask_epi8(_mm_or_si128(w.cur, w.back3)) == 0;
}

// Lanes of 0xFF at continuation bytes, 0x80..0xBF: below 0xC0 as signed bytes.
__m128i continuationsIn(__m128i b) {
    return _mm_cmplt_epi8(b, bytes(0xC0));
}

__m128i fourByteLeadsIn(__m128i b) {
    return _mm_cmpeq_epi8(_mm_max_epu8(b, bytes(0xF0)), b);
}

// Lanes other than zero where a byte does not decode as part of a rune.
__m128i faultsIn(const Window& w, __m128i continuations) {
    // A lead byte owes one, two or three continuation bytes; every other byte
    // must not be one.
    __m128i owed = _mm_or_si128(
        _mm_or_si128(_mm_subs_epu8(w.back1, bytes(0xBF)), _mm_subs_epu8(w.back2, bytes(0xDF))),
        _mm_subs_epu8(w.back3, bytes(0xEF)));
    __m128i misplaced = _mm_cmpeq_epi8(_mm_cmpeq_epi8(owed, _mm_setzero_si128()), continuations);
    // No rune starts with C0, C1 or F5..FF.
    __m128i badLead = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(w.cur, bytes(0xFE)), bytes(0xC0)),
                                   _mm_subs_epu8(w.cur, bytes(0xF4)));
    // Second bytes that would make an overlong form, a surrogate or a value
    // past U+10FFFF; compared as signed bytes.
    auto after = [&](int lead, __m128i outOfRange) {
        return _mm_and_si128(_mm_cmpeq_epi8(w.back1, bytes(lead)), outOfRange);
    };
    __m128i second = _mm_or_si128(_mm_or_si128(after(0xE0, _mm_cmplt_epi8(w.cur, bytes(0xA0))),
                                               after(0xED, _mm_cmpgt_epi8(w.cur, bytes(0x9F)))),
                                  _mm_or_si128(after(0xF0, _mm_cmplt_epi8(w.cur, bytes(0x90))),
                                               after(0xF4, _mm_cmpgt_epi8(w.cur, bytes(0x8F)))));
    return _mm_or_si128(_mm_or_si128(misplaced, badLead), second);
}

// Lane counts of blocks, added up before a lane could overflow.
class Tally {
public:
    void add(const Window& w) {
        newlines_ = _mm_sub_epi8(newlines_, _mm_cmpeq_epi8(w.cur, bytes('\n')));
        if (!allAscii(w)) {
            __m128i c = continuationsIn(w.cur);
            continuations_ = _mm_sub_epi8(continuations_, c);
            fourByte_ = _mm_sub_epi8(fourByte_, fourByteLeadsIn(w.cur));
            faults_ = _mm_or_si128(faults_, faultsIn(w, c));
        }
        if (++blocks_ == kMaxBlocks) flush();
    }

    // Looks for faults in a block whose bytes are counted elsewhere.
    void check(const Window& w) {
        if (!allAscii(w)) faults_ = _mm_or_si128(faults_, faultsIn(w, continuationsIn(w.cur)));
    }

    void flush() {
        lines += laneSum(newlines_);
        continuations += laneSum(continuations_);
        fourByte += laneSum(fourByte_);
        newlines_ = continuations_ = fourByte_ = _mm_setzero_si128();
        blocks_ = 0;
    }

    bool faulty() const {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(faults_, _mm_setzero_si128())) != 0xFFFF;
    }

    int64_t lines = 0;
    int64_t continuations = 0;
    int64_t fourByte = 0;

private:
    __m128i newlines_ = _mm_setzero_si128();
    __m128i continuations_ = _mm_setzero_si128();
    __m128i fourByte_ = _mm_setzero_si128();
    __m128i faults_ = _mm_setzero_si128();
    size_t blocks_ = 0;
};

// Whether the last bytes start a rune longer than what is left.
bool endsInsideRune(const unsigned char* end) {
    return end[-1] >= 0xC0 || end[-2] >= 0xE0 || end[-3] >= 0xF0;
}

// The counts of wellFormedBlocks; with `marks`, each mark's counts too, taken
// at the block that ends before it.
std::optional<Scanned> blocksOf(std::string_view s, LeafIndex* marks) {
    const char* p = s.data();
    size_t n = s.size();
    if (n < kBlock) return std::nullopt;
    Tally t;
    auto mark = [&](size_t at) {
        if (!marks || at % kStretch != 0 || at / kStretch > kMarks) return;
        t.flush();
        const size_t m = at / kStretch - 1;
        marks->lines[m] = static_cast<uint16_t>(t.lines);
        marks->units[m] = static_cast<uint16_t>(int64_t(at) - t.continuations + t.fourByte);
    };
    t.add(paddedWindowAt(p, 0));
    size_t i = kBlock;
    for (; n - i >= kBlock; i += kBlock) {
        mark(i);
        t.add(windowAt(p, i));
    }
    mark(i);
    t.flush();
    if (i < n) {
        size_t last = n - kBlock;
        t.check(last < 3 ? paddedWindowAt(p, last) : windowAt(p, last));
        for (; i < n; ++i) {
            auto b = static_cast<unsigned char>(p[i]);
            t.lines += b == '\n';
            t.continuations += (b & 0xC0) == 0x80;
            t.fourByte += b >= 0xF0;
        }
    }
    if (t.faulty() || endsInsideRune(reinterpret_cast<const unsigned char*>(p + n)))
        return std::nullopt;
    auto size = static_cast<int64_t>(n);
    int64_t runes = size - t.continuations;
    return Scanned{{size, runes, runes + t.fourByte, t.lines}, true};
}

}  // namespace

std::optional<Scanned> wellFormedBlocks(std::string_view s) {
    return blocksOf(s, nullptr);
}

std::optional<Scanned> markedBlocks(std::string_view s, LeafIndex& marks) {
    return blocksOf(s, &marks);
}

#else

std::optional<Scanned> wellFormedBlocks(std::string_view) {
    return std::nullopt;
}

std::optional<Scanned> markedBlocks(std::string_view, LeafIndex&) {
    return std::nullopt;
}

#endif

}  // namespace tolva::rope::detail
