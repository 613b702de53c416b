#include "platform/text/bidi.h"

#include <unicode/ubidi.h>

#include <cstring>
#include <memory>

#include "base/utf8.h"

namespace tolva::platform::text::detail {
namespace {

// Whether the UTF-8 text may hold a character of a right-to-left script (Hebrew up to
// Arabic Extended, their presentation forms, the supplementary right-to-left blocks) or
// a mark or control that starts right-to-left text. Looks at lead bytes only, so that
// other text costs a compare per byte; Armenian shares a lead byte and passes too.
bool mayHaveRightToLeft(std::string_view text) {
    auto byte = [&](size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // Eight ASCII bytes at a time.
        while (i + 8 <= text.size()) {
            uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= text.size()) break;
        unsigned b = byte(i);
        if (b < 0xD6) continue;
        if (b <= 0xDF) return true;  // U+0580..U+07FF
        unsigned b1 = byte(i + 1);
        switch (b) {
            case 0xE0:  // U+0800..U+08FF
                if (b1 >= 0xA0 && b1 <= 0xA3) return true;
                break;
            case 0xE2: {  // RLM, RLE, RLO, RLI
                unsigned b2 = byte(i + 2);
                if ((b1 == 0x80 && (b2 == 0x8F || b2 == 0xAB || b2 == 0xAE)) ||
                    (b1 == 0x81 && b2 == 0xA7)) {
                    return true;
                }
                break;
            }
            case 0xEF:  // U+FB00..U+FEFF
                if (b1 >= 0xAC && b1 <= 0xBB) return true;
                break;
            case 0xF0:  // U+10800..U+10FFF, U+1E800..U+1EFFF
                if ((b1 == 0x90 || b1 == 0x9E) && byte(i + 2) >= 0xA0) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

struct BidiCloser {
    void operator()(UBiDi* b) const { ubidi_close(b); }
};

}  // namespace

std::vector<uint8_t> bidiLevels(std::string_view text) {
    if (!mayHaveRightToLeft(text)) return {};
    // One UTF-16 unit or pair per character as our decoder splits them, so that an
    // invalid byte stays one character.
    std::vector<UChar> units;
    std::vector<int32_t> unitOfChar;
    units.reserve(text.size());
    unitOfChar.reserve(text.size());
    for (size_t p = 0; p < text.size();) {
        auto d = utf8::decode(text.substr(p));
        unitOfChar.push_back(static_cast<int32_t>(units.size()));
        char32_t c = d.rune;
        if (c >= 0x10000) {
            units.push_back(static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<UChar>(c));
        }
        p += static_cast<size_t>(d.size);
    }
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, BidiCloser> bidi(
        ubidi_openSized(static_cast<int32_t>(units.size()), 0, &err));
    if (U_FAILURE(err)) return {};
    ubidi_setPara(bidi.get(), units.data(), static_cast<int32_t>(units.size()), 0, nullptr, &err);
    if (U_FAILURE(err) || ubidi_getDirection(bidi.get()) == UBIDI_LTR) return {};
    const UBiDiLevel* unitLevels = ubidi_getLevels(bidi.get(), &err);
    if (U_FAILURE(err) || !unitLevels) return {};
    std::vector<uint8_t> levels(unitOfChar.size());
    for (size_t i = 0; i < unitOfChar.size(); ++i)
        levels[i] = unitLevels[unitOfChar[i]];
    return levels;
}

void orderVisually(Line& line, std::span<const uint8_t> levels) {
    auto& glyphs = line.glyphs;
    std::vector<UBiDiLevel> glyphLevels(glyphs.size());
    bool reorders = false;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        auto c = static_cast<size_t>(glyphs[i].charIndex);
        bool text = glyphs[i].cluster < line.end && glyphs[i].charIndex >= 0;
        glyphLevels[i] = text && c < levels.size() ? levels[c] : 0;
        reorders = reorders || glyphLevels[i] > 0;
    }
    if (!reorders) return;
    std::vector<int32_t> order(glyphs.size());
    ubidi_reorderVisual(glyphLevels.data(), static_cast<int32_t>(glyphs.size()), order.data());
    std::vector<Glyph> visual;
    visual.reserve(glyphs.size());
    float pen = 0;
    for (size_t v = 0; v < order.size(); ++v) {
        auto i = static_cast<size_t>(order[v]);
        Glyph g = glyphs[i];
        g.x = pen;
        pen += g.advance;
        visual.push_back(g);
        uint8_t level = glyphLevels[i];
        if (line.runs.empty() || line.runs.back().level != level) {
            line.runs.push_back({static_cast<uint32_t>(v), 0, level});
        }
        ++line.runs.back().count;
    }
    glyphs = std::move(visual);
}

}  // namespace tolva::platform::text::detail
