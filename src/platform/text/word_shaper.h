#pragma once

#include <hb.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/layout.h"

namespace tolva::platform::text::detail {

struct Face;

// Features and language of a run, numbered so that word results can be keyed by them.
struct ShapeSetting {
    uint32_t id = 0;
    std::vector<hb_feature_t> features;
    hb_language_t language = HB_LANGUAGE_INVALID;
};

// Shapes runs of one face word by word, a word being the text up to and including the
// spaces after it, and keeps the glyphs of short words: lines of code repeat their
// words, and no ligature or contextual form reaches across a space. Results are kept in
// font units, so one entry serves every size.
class WordShaper {
public:
    // At most `maxWords` words are kept; past that the table starts afresh.
    explicit WordShaper(size_t maxWords = 32768);
    ~WordShaper();
    WordShaper(const WordShaper&) = delete;
    WordShaper& operator=(const WordShaper&) = delete;

    // Appends the glyphs of text[from, to) in reading order: a right-to-left run's
    // glyphs from its right edge leftwards.
    void shape(std::string_view text, int from, int to, const Face& face, uint32_t faceId,
               const ShapeSetting& setting, bool rightToLeft, float size, std::vector<Glyph>& out);

    size_t cachedWords() const { return used_; }

private:
    struct WordGlyph {
        uint32_t id;
        int32_t cluster;  // from the word's start
        int32_t advance;
        int32_t xOffset;
        int32_t yOffset;
    };
    // One open-addressed slot; the word's bytes and glyphs live in the arenas.
    struct Slot {
        uint64_t hash = 0;
        uint32_t face = 0;
        uint32_t setting = 0;  // the setting's id and the direction in its lowest bit
        uint32_t textAt = 0;
        uint32_t glyphAt = 0;
        uint32_t glyphCount = 0;
        uint8_t textSize = 0;
        bool used = false;
    };

    // Appends the glyphs of a word to `out` in visual order.
    void shapeWord(std::string_view word, const Face& face, const ShapeSetting& setting,
                   bool rightToLeft, std::vector<WordGlyph>& out);
    // The cached glyphs of a short word, shaping it on a miss.
    std::span<const WordGlyph> cached(std::string_view word, const Face& face, uint32_t faceId,
                                      const ShapeSetting& setting, bool rightToLeft);
    size_t probe(uint64_t hash, std::string_view word, uint32_t faceId, uint32_t setting) const;
    void grow();
    void reset();

    hb_buffer_t* buffer_;
    size_t maxWords_;
    size_t used_ = 0;
    std::vector<Slot> slots_;  // a power of two, at most half full
    std::string chars_;
    std::vector<WordGlyph> glyphs_;
    std::vector<WordGlyph> scratch_;
};

}  // namespace tolva::platform::text::detail
