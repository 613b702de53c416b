#pragma once

#include <hb.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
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
    WordShaper();
    ~WordShaper();
    WordShaper(const WordShaper&) = delete;
    WordShaper& operator=(const WordShaper&) = delete;

    void shape(std::string_view text, int from, int to, const Face& face, uint32_t faceId,
               const ShapeSetting& setting, float size, std::vector<Glyph>& out);

    size_t cachedWords() const { return words_.size(); }

private:
    struct WordGlyph {
        uint32_t id;
        int32_t cluster;  // from the word's start
        int32_t advance;
        int32_t xOffset;
        int32_t yOffset;
    };
    struct Key {
        uint32_t face;
        uint32_t setting;
        std::string_view word;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };

    void shapeWord(std::string_view word, const Face& face, const ShapeSetting& setting,
                   std::vector<WordGlyph>& out);

    hb_buffer_t* buffer_;
    std::vector<WordGlyph> scratch_;
    std::deque<std::string> store_;  // the words the keys point into
    std::unordered_map<Key, std::vector<WordGlyph>, KeyHash> words_;
};

}  // namespace tolva::platform::text::detail
