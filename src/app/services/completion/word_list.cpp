/*
 * Collects the distinct words of a text with their counts, and tests a typed prefix against a
 * word. scanWords passes the snapshot's pieces to a WordScan, which cuts them into runs of word
 * characters and hands each run that qualifies to WordList::addWord. The list looks the word up in
 * a table of hashes and indexes, then counts or appends it. An open run and a half-read rune live
 * in the scan between pieces, so pieces must come in text order and finish() must follow the last
 * one.
 */
#include "app/services/completion/word_list.h"

#include <bit>
#include <cstring>

#include "app/services/symbols/words.h"
#include "base/utf8.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/properties.h"

namespace tolva::app::completion {
namespace {

namespace uni = platform::unicode;

uint64_t hashOf(std::string_view s) {
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    // The length seeds the hash because the last block is padded with zeros: "a" and "a" followed
    // by a NUL would otherwise hash alike.
    uint64_t h = s.size() * k;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t v;
        std::memcpy(&v, s.data() + i, 8);
        h = (h ^ v) * k;
        h ^= h >> 29;
    }
    uint64_t v = 0;
    std::memcpy(&v, s.data() + i, s.size() - i);
    h = (h ^ v) * k;
    return h ^ (h >> 32);
}

// The bytes a sequence led by `b` takes; 1 for a byte that leads none.
int sequenceLength(unsigned char b) {
    if (b >= 0xF0 && b <= 0xF4) return 4;
    // 0xF5 and above also get here and count as 1, as do stray continuation bytes and 0xC0 and
    // 0xC1 below.
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2) return 2;
    return 1;
}

// True for an empty rest, so a lead byte that is the very last byte of a piece counts as cut
// rather than malformed.
bool allContinuation(std::string_view s) {
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) return false;
    return true;
}

// One scan over pieces of a text: a run of word characters (or a rune) cut
// by the end of a piece is carried into the next.
class WordScan {
public:
    // Keeps a reference to `out` and a view of `extra`; both must outlive the scan.
    WordScan(WordList& out, std::string_view extra)
        : out_(out), extra_(extra), ascii_(makeASCIIWordTable(extra)) {}

    void feed(std::string_view c) {
        // Bytes taken by straddle() are already in carry_ if they belong to a run, so the run's
        // part in this piece starts after them.
        std::size_t i = pending_.empty() ? 0 : straddle(c);
        std::size_t runStart = i;
        while (i < c.size()) {
            const auto b = static_cast<unsigned char>(c[i]);
            if (b < 0x80) {
                if (ascii_[b]) {
                    if (!inRun_) start(runStart = i, b >= '0' && b <= '9');
                    // The rest of an ASCII run at once.
                    std::size_t j = i + 1;
                    while (j < c.size() && ascii_[static_cast<unsigned char>(c[j])])
                        ++j;
                    // Each ASCII byte is one rune, so the byte distance is the rune count.
                    runes_ += int64_t(j - i);
                    i = j;
                    continue;
                }
                if (inRun_) {
                    end(c.substr(runStart, i - runStart));
                }
                ++i;
                continue;
            }
            const int need = sequenceLength(b);
            // Waits for the next piece only while the bytes at hand may still begin a valid
            // sequence: E6 97 at the end is held back, but E6 followed by "x" is decoded at once
            // as it stands.
            if (i + std::size_t(need) > c.size() && allContinuation(c.substr(i + 1))) {
                // The run stays open without the cut rune, whose bytes rune() adds once they are
                // known to be a word character.
                if (inRun_) carry_.append(c.substr(runStart, i - runStart));
                pending_.assign(c.substr(i));
                return;
            }
            const utf8::Decoded d = utf8::decode(c.substr(i, std::size_t(need)));
            if (symbols::isWordRune(d.rune, extra_)) {
                if (!inRun_) start(runStart = i, uni::isDecimalDigit(d.rune));
                ++runes_;
            } else if (inRun_) {
                end(c.substr(runStart, i - runStart));
            }
            i += std::size_t(d.size);
        }
        // The run may go on in the next piece: "ab" then "cd " carries "ab" and is judged as
        // "abcd" with 4 runes.
        if (inRun_) carry_.append(c.substr(runStart));
    }

    // No more bytes can complete what is pending, so it is decoded as it is before the last run is
    // closed.
    void finish() {
        while (!pending_.empty()) {
            const utf8::Decoded d = utf8::decode(pending_);
            rune(d.rune, pending_.substr(0, std::size_t(d.size)));
            pending_.erase(0, std::size_t(d.size));
        }
        if (inRun_) end({});
    }

private:
    void start(std::size_t, bool digit) {
        inRun_ = true;
        // Only the first rune decides: "2nd" is dropped, "x2" is kept.
        digit_ = digit;
        runes_ = 0;
    }

    // Ends the run whose bytes are the carried ones followed by `tail`.
    void end(std::string_view tail) {
        inRun_ = false;
        // A run inside one piece is judged in place, without a copy.
        if (carry_.empty()) return judge(tail);
        carry_.append(tail);
        judge(carry_);
        carry_.clear();
    }

    void judge(std::string_view w) {
        // Counts runes, not bytes: "é" takes two bytes but is a single character and is dropped.
        if (runes_ >= 2 && !digit_) out_.addWord(w);
    }

    // A rune met outside a piece's own bytes, with its bytes.
    void rune(char32_t r, std::string_view bytes) {
        if (symbols::isWordRune(r, extra_)) {
            if (!inRun_) start(0, uni::isDecimalDigit(r));
            ++runes_;
            carry_.append(bytes);
        } else if (inRun_) {
            end({});
        }
    }

    // Completes the runes cut at the end of the last piece with the first
    // bytes of `c`; returns how many bytes of `c` they took.
    std::size_t straddle(std::string_view c) {
        std::size_t used = 0;
        while (!pending_.empty()) {
            // At least one byte is pending and a sequence has at most four, so three more bytes
            // always suffice.
            const std::string joined = pending_ + std::string(c.substr(used, 3));
            const int need = sequenceLength(static_cast<unsigned char>(joined[0]));
            if (joined.size() < std::size_t(need) && allContinuation(joined.substr(1))) {
                // Still cut: the rest comes with a later piece.
                pending_ = joined;
                // A joined string that is too short has used up all of `c`.
                return c.size();
            }
            const utf8::Decoded d = utf8::decode(joined);
            const std::size_t fromPending = std::min(std::size_t(d.size), pending_.size());
            rune(d.rune, std::string_view(joined).substr(0, std::size_t(d.size)));
            // With E6 97 pending and A5 next, the rune takes 3 bytes, 2 of them pending, so 1 byte
            // of `c` is used. A rune shorter than the pending bytes uses none, and the loop
            // decodes the rest.
            used += std::size_t(d.size) - fromPending;
            pending_.erase(0, fromPending);
        }
        return used;
    }

    WordList& out_;
    std::string_view extra_;
    std::array<bool, 256> ascii_;
    // The open run's bytes from earlier pieces; empty whenever no run is open.
    std::string carry_;
    // One to three bytes of a rune cut by the end of a piece, not yet counted in runes_ or copied
    // to carry_.
    std::string pending_;
    bool inRun_ = false;
    bool digit_ = false;
    int64_t runes_ = 0;
};

// Takes the earliest match for each rune, which leaves the most of `word` for the rest. Each side
// advances by its own size, so cases of different byte lengths still match.
bool matchesPrefixUnicode(std::string_view prefix, std::string_view word) {
    while (!prefix.empty()) {
        if (word.empty()) return false;
        const utf8::Decoded p = utf8::decode(prefix);
        const utf8::Decoded w = utf8::decode(word);
        if (uni::toLower(p.rune) == uni::toLower(w.rune)) prefix.remove_prefix(std::size_t(p.size));
        word.remove_prefix(std::size_t(w.size));
    }
    return true;
}

char foldASCII(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

}  // namespace

void WordList::addWord(std::string_view w) {
    // Keeps at least half the slots free, so every probe meets a free slot and ends. With 64 slots
    // the 33rd word makes the table grow, since 33 * 2 > 64.
    if ((words_.size() + 1) * 2 > slots_.size()) grow();
    const auto h = uint32_t(hashOf(w));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
        const uint64_t slot = slots_[s];
        if (slot == 0) {
            words_.emplace_back(w);
            // The size after the append is the new index + 1, so a used slot is never 0.
            slots_[s] = uint64_t(h) << 32 | words_.size();
            counts_.push_back(1);
            hashes_.push_back(h);
            return;
        }
        const std::size_t at = std::size_t(slot & 0xFFFFFFFF) - 1;
        // Equal hashes don't prove equal words, so the text decides.
        if (slot >> 32 == h && words_[at] == w) {
            ++counts_[at];
            return;
        }
    }
}

int WordList::indexOf(std::string_view w) const {
    // Without slots the mask would wrap around and the probe would read out of range.
    if (slots_.empty()) return -1;
    const auto h = uint32_t(hashOf(w));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
        const uint64_t slot = slots_[s];
        if (slot == 0) return -1;
        const std::size_t at = std::size_t(slot & 0xFFFFFFFF) - 1;
        if (slot >> 32 == h && words_[at] == w) return int(at);
    }
}

int WordList::countOf(std::string_view w) const {
    const int at = indexOf(w);
    return at < 0 ? 0 : counts_[std::size_t(at)];
}

bool WordList::has(std::string_view w, std::string_view caretWord) const {
    return countOf(w) > (w == caretWord ? 1 : 0);
}

void WordList::grow() {
    // Doubling from 64 keeps the size a power of two, which the masks rely on.
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < hashes_.size(); ++i) {
        std::size_t s = hashes_[i] & mask;
        // The stored words are distinct, so the first free slot will do and no text is compared.
        while (slots_[s] != 0)
            s = (s + 1) & mask;
        slots_[s] = uint64_t(hashes_[i]) << 32 | (i + 1);
    }
}

std::array<bool, 256> makeASCIIWordTable(std::string_view extra) {
    std::array<bool, 256> t{};
    for (int c = 0; c < 128; ++c)
        t[std::size_t(c)] =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    // Bytes of non-ASCII extras are skipped here; feed() decodes such characters and asks
    // isWordRune.
    for (const char c : extra)
        if (static_cast<unsigned char>(c) < 0x80) t[static_cast<unsigned char>(c)] = true;
    return t;
}

WordList scanWords(const editor::Snapshot& snap, std::string_view extra) {
    WordList l;
    l.version = snap.Version();
    l.chars = std::string(extra);
    // Version and characters are already set, so an empty list for a long text still tells what it
    // was made from.
    if (snap.Len() > kMaxWordText) return l;
    WordScan scan(l, extra);
    snap.Chunks(0, snap.Len(), [&](std::string_view c) {
        scan.feed(c);
        return true;
    });
    // A word that reaches the end of the text has no character after it to close it.
    scan.finish();
    return l;
}

bool matchesPrefix(std::string_view prefix, std::string_view word) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < prefix.size()) {
        if (j >= word.size()) return false;
        // All bytes passed so far were ASCII, so both rests start on a rune. "aé" against "bAxÉ"
        // matches "a" with "A" here and goes on with "é" against "xÉ".
        if (static_cast<unsigned char>(prefix[i]) >= 0x80 ||
            static_cast<unsigned char>(word[j]) >= 0x80)
            return matchesPrefixUnicode(prefix.substr(i), word.substr(j));
        if (foldASCII(prefix[i]) == foldASCII(word[j])) ++i;
        ++j;
    }
    return true;
}

}  // namespace tolva::app::completion
