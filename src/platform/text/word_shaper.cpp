/*
 * Shapes text word by word with HarfBuzz and remembers the glyphs of short words. The cache is an
 * open-addressed table whose slots refer by offset to two growing arrays, one of characters and
 * one of glyphs. It never drops single words: when the word limit is reached, everything goes at
 * once. Cached glyphs are unscaled and count clusters from the start of the word, so one entry
 * serves any size and position. Calls share the buffer, the scratch list and the table without
 * locking, so they must not overlap on one object.
 */
#include "platform/text/word_shaper.h"

#include <algorithm>
#include <cstring>

#include "platform/text/font_library.h"
#include "platform/text/hash.h"

namespace tolva::platform::text::detail {
namespace {

// In bytes, trailing spaces included. Slots store the length in 8 bits, so this must not exceed
// 255.
constexpr size_t kMaxCachedWord = 48;
// Must be a power of two, because probing wraps with a mask; growing doubles it and keeps that
// true.
constexpr size_t kFirstWordSlots = 256;

uint64_t wordHash(std::string_view word, uint32_t face, uint32_t setting) {
    return hashBytes(word, (uint64_t{face} << 32) | setting);
}

}  // namespace

WordShaper::WordShaper(size_t maxWords)
    : buffer_(hb_buffer_create()), maxWords_(std::max<size_t>(maxWords, 1)) {
    slots_.resize(kFirstWordSlots);
}

WordShaper::~WordShaper() {
    hb_buffer_destroy(buffer_);
}

// Appends to `out` without clearing it, which lets the cache collect all its words in one array.
// Clusters are byte offsets within the word.
void WordShaper::shapeWord(std::string_view word, const Face& face, const ShapeSetting& setting,
                           bool rightToLeft, std::vector<WordGlyph>& out) {
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_utf8(buffer_, word.data(), static_cast<int>(word.size()), 0,
                       static_cast<int>(word.size()));
    hb_buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (setting.language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buffer_, setting.language);
    // Fills in only what is still unset, such as the script, so the direction and language must be
    // set before it.
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape(face.hbFont, buffer_, setting.features.data(),
             static_cast<unsigned>(setting.features.size()));
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &n);
    for (unsigned i = 0; i < n; ++i) {
        out.push_back({info[i].codepoint, static_cast<int32_t>(info[i].cluster), pos[i].x_advance,
                       pos[i].x_offset, pos[i].y_offset});
    }
}

// Returns the slot of the word or the empty one where it belongs. The search ends because at least
// half of the slots are kept empty.
size_t WordShaper::probe(uint64_t hash, std::string_view word, uint32_t faceId,
                         uint32_t setting) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.used) return i;
        if (s.hash == hash && s.face == faceId && s.setting == setting &&
            s.textSize == word.size() &&
            std::memcmp(chars_.data() + s.textAt, word.data(), word.size()) == 0) {
            return i;
        }
    }
}

void WordShaper::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    size_t mask = slots_.size() - 1;
    // Slots keep their full hash, so they can be moved without reading the words. The character
    // and glyph arrays stay as they are.
    for (const Slot& s : old) {
        if (!s.used) continue;
        size_t i = s.hash & mask;
        while (slots_[i].used)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

// Both arrays must be cleared together with the slots, whose offsets point into them. The table
// keeps the size it has grown to.
void WordShaper::reset() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    chars_.clear();
    glyphs_.clear();
    used_ = 0;
}

std::span<const WordShaper::WordGlyph> WordShaper::cached(std::string_view word, const Face& face,
                                                          uint32_t faceId,
                                                          const ShapeSetting& setting,
                                                          bool rightToLeft) {
    // The lowest bit holds the direction, so the same word is cached separately for each: setting
    // 3 gives 6 left to right and 7 right to left.
    uint32_t key = setting.id << 1 | (rightToLeft ? 1u : 0u);
    uint64_t hash = wordHash(word, faceId, key);
    size_t at = probe(hash, word, faceId, key);
    if (!slots_[at].used) {
        if (used_ >= maxWords_) {
            reset();
        } else if ((used_ + 1) * 2 > slots_.size()) {
            // Keeps the table at most half full: with 256 slots the 128th word still fits, and the
            // 129th doubles the table first.
            grow();
        }
        // Resetting or growing changes where the word belongs, so the slot found earlier cannot be
        // used.
        at = probe(hash, word, faceId, key);
        Slot& s = slots_[at];
        s.hash = hash;
        s.face = faceId;
        s.setting = key;
        s.textAt = static_cast<uint32_t>(chars_.size());
        s.textSize = static_cast<uint8_t>(word.size());
        s.glyphAt = static_cast<uint32_t>(glyphs_.size());
        chars_.append(word);
        shapeWord(word, face, setting, rightToLeft, glyphs_);
        // The offset was taken before shaping appended the glyphs, so the difference is this
        // word's count, which may be zero.
        s.glyphCount = static_cast<uint32_t>(glyphs_.size() - s.glyphAt);
        s.used = true;
        ++used_;
    }
    const Slot& s = slots_[at];
    // The result points into the shared array and holds only until the next call, which may move
    // or clear it. The caller copies the glyphs out before asking for another word.
    return {glyphs_.data() + s.glyphAt, s.glyphCount};
}

void WordShaper::shape(std::string_view text, int from, int to, const Face& face, uint32_t faceId,
                       const ShapeSetting& setting, bool rightToLeft, float size,
                       std::vector<Glyph>& out) {
    float scale = size / face.unitsPerEm;
    for (int start = from; start < to;) {
        int end = start;
        while (end < to && text[static_cast<size_t>(end)] != ' ')
            ++end;
        // Spaces belong to the word before them: "ab  cd" splits into "ab  " and "cd". Leading
        // spaces form a word of their own, so each round moves forward.
        while (end < to && text[static_cast<size_t>(end)] == ' ')
            ++end;
        std::string_view word =
            text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        std::span<const WordGlyph> glyphs;
        if (word.size() <= kMaxCachedWord) {
            glyphs = cached(word, face, faceId, setting, rightToLeft);
        } else {
            // Long words are shaped afresh each time, into a list that is reused to save
            // allocations.
            scratch_.clear();
            shapeWord(word, face, setting, rightToLeft, scratch_);
            glyphs = scratch_;
        }
        size_t first = out.size();
        for (const WordGlyph& wg : glyphs) {
            Glyph g;
            g.id = wg.id;
            g.face = faceId;
            g.cluster = start + wg.cluster;
            // With 1000 units per em and size 16, an advance of 500 becomes 8 pixels.
            g.advance = static_cast<float>(wg.advance) * scale;
            g.xOffset = static_cast<float>(wg.xOffset) * scale;
            g.yOffset = static_cast<float>(wg.yOffset) * scale;
            out.push_back(g);
        }
        // HarfBuzz returns right-to-left glyphs from left to right. Reversing each word gives
        // ascending clusters, and with the words taken in text order the whole segment is in
        // reading order.
        if (rightToLeft) std::reverse(out.begin() + static_cast<ptrdiff_t>(first), out.end());
        start = end;
    }
}

}  // namespace tolva::platform::text::detail
