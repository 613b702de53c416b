#include "platform/text/word_shaper.h"

#include <functional>

#include "platform/text/font_library.h"

namespace tolva::platform::text::detail {
namespace {

constexpr size_t kMaxCachedWord = 48;
constexpr size_t kMaxWords = 32768;

}  // namespace

size_t WordShaper::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string_view>{}(k.word);
    return h ^ ((uint64_t{k.face} << 32 | k.setting) * 0x9e3779b97f4a7c15ULL);
}

WordShaper::WordShaper() : buffer_(hb_buffer_create()) {}

WordShaper::~WordShaper() {
    hb_buffer_destroy(buffer_);
}

void WordShaper::shapeWord(std::string_view word, const Face& face, const ShapeSetting& setting,
                           std::vector<WordGlyph>& out) {
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_utf8(buffer_, word.data(), static_cast<int>(word.size()), 0,
                       static_cast<int>(word.size()));
    hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
    if (setting.language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buffer_, setting.language);
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape(face.hbFont, buffer_, setting.features.data(),
             static_cast<unsigned>(setting.features.size()));
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &n);
    out.clear();
    for (unsigned i = 0; i < n; ++i) {
        out.push_back({info[i].codepoint, static_cast<int32_t>(info[i].cluster), pos[i].x_advance,
                       pos[i].x_offset, pos[i].y_offset});
    }
}

void WordShaper::shape(std::string_view text, int from, int to, const Face& face, uint32_t faceId,
                       const ShapeSetting& setting, float size, std::vector<Glyph>& out) {
    float scale = size / face.unitsPerEm;
    for (int start = from; start < to;) {
        int end = start;
        while (end < to && text[static_cast<size_t>(end)] != ' ')
            ++end;
        while (end < to && text[static_cast<size_t>(end)] == ' ')
            ++end;
        std::string_view word =
            text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        const std::vector<WordGlyph>* glyphs = &scratch_;
        if (word.size() <= kMaxCachedWord) {
            Key key{faceId, setting.id, word};
            auto it = words_.find(key);
            if (it == words_.end()) {
                if (words_.size() >= kMaxWords) {
                    words_.clear();
                    store_.clear();
                }
                std::vector<WordGlyph> shaped;
                shapeWord(word, face, setting, shaped);
                key.word = store_.emplace_back(word);
                it = words_.emplace(key, std::move(shaped)).first;
            }
            glyphs = &it->second;
        } else {
            shapeWord(word, face, setting, scratch_);
        }
        for (const WordGlyph& wg : *glyphs) {
            Glyph g;
            g.id = wg.id;
            g.face = faceId;
            g.cluster = start + wg.cluster;
            g.advance = static_cast<float>(wg.advance) * scale;
            g.xOffset = static_cast<float>(wg.xOffset) * scale;
            g.yOffset = static_cast<float>(wg.yOffset) * scale;
            out.push_back(g);
        }
        start = end;
    }
}

}  // namespace tolva::platform::text::detail
