/*
 * Turns styled text into positioned glyphs and glyph ids into bitmaps, over one shared set of
 * fonts. Shaping cuts a segment into runs that one face can draw, then hands each run to the word
 * shaper, which appends to the caller's list; rasterising later takes the face and glyph ids found
 * there. One mutex guards the fonts, the shaper and the parsed settings, and it is not recursive,
 * so a method that holds it must not call another that locks. A change to the registered fonts
 * raises the generation, which can be read without the lock.
 */
#include "platform/text/harfbuzz_text_system.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "base/utf8.h"
#include "platform/text/color_glyph.h"
#include "platform/text/features.h"
#include "platform/text/font_library.h"
#include "platform/text/word_shaper.h"

namespace tolva::platform::text {
namespace {

constexpr size_t kSettingCacheCap = 64;
// Bounds the memory of one image, whatever size and scale a key asks for.
constexpr float kMaxGlyphPixels = 512;
// Means that no run has begun. It differs from `kNoFace`, so a run without a face is still
// recognised as a run.
constexpr uint32_t kUnset = kNoFace - 1;
// FreeType's own slant for synthetic oblique faces: about 12 degrees, in 16.16.
constexpr FT_Fixed kObliqueShear = 0x0366A;

// Characters that belong with the one before them, so they stay in its face.
bool joinsPrevious(char32_t c) {
    // Nothing before the combining diacritics joins; most text never reaches the lookup.
    if (c < 0x300) return false;
    // Zero-width joiners, variation selectors, skin tones and tag characters. The joiners and tags
    // are format characters and the skin tones are symbols, so the category test below would miss
    // them.
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
        (c >= 0xE0020 && c <= 0xE007F)) {
        return true;
    }
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

GlyphBitmap copyBitmap(const FT_GlyphSlot slot) {
    const FT_Bitmap& bm = slot->bitmap;
    GlyphBitmap out;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    // FreeType may pad its rows, so the source advances by pitch while the output is packed
    // tightly at one byte a pixel.
    int pitch = std::abs(bm.pitch);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
        for (int x = 0; x < out.width; ++x) {
            switch (bm.pixel_mode) {
                case FT_PIXEL_MODE_GRAY:
                    dst[x] = row[x];
                    break;
                case FT_PIXEL_MODE_MONO:
                    // Eight pixels share a byte, highest bit first: x = 10 reads byte 1 with mask
                    // 0x20.
                    dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    break;
                case FT_PIXEL_MODE_BGRA:
                    // Keeps only the alpha byte, which serves as coverage; the colour is dropped.
                    dst[x] = row[x * 4 + 3];
                    break;
                default:
                    break;
            }
        }
    }
    return out;
}

}  // namespace

struct HarfBuzzTextSystem::State {
    detail::FontLibrary fonts;
    detail::WordShaper words;
    std::unordered_map<std::string, detail::ShapeSetting> settings;
    uint32_t nextSetting = 0;

    // The returned reference points into the map and lasts until a later call clears it, so use it
    // before asking for another setting.
    const detail::ShapeSetting& settingOf(const TextStyle& style) {
        std::string key = style.features;
        // The separator keeps pairs apart that would join to the same text, such as "ab" with "c"
        // and "a" with "bc".
        key += '\0';
        key += style.language;
        auto it = settings.find(key);
        if (it != settings.end()) return it->second;
        if (settings.size() >= kSettingCacheCap) settings.clear();
        detail::ShapeSetting s;
        // The counter is not reset when the map is cleared, so a setting parsed again gets a fresh
        // id instead of one that another setting had.
        s.id = nextSetting++;
        s.features = detail::parseFeatures(style.features);
        if (!style.language.empty()) {
            s.language = hb_language_from_string(style.language.c_str(), -1);
        }
        return settings.emplace(std::move(key), std::move(s)).first->second;
    }
};

HarfBuzzTextSystem::HarfBuzzTextSystem() : state_(std::make_unique<State>()) {}

// Defined here because destroying the `unique_ptr` needs the complete `State`, which the header
// only declares.
HarfBuzzTextSystem::~HarfBuzzTextSystem() = default;

uint64_t HarfBuzzTextSystem::fontGeneration() const {
    return generation_.load();
}

Metrics HarfBuzzTextSystem::metrics(const TextStyle& style) {
    std::lock_guard lock(mutex_);
    float size = effectiveSize(style);
    auto& req = state_->fonts.request(style.family, effectiveWeight(style), style.italic);
    // Stands in when no face is found: size 20 gives ascent 16, descent 4 and, unless the style
    // sets one, a line height of 20.
    Metrics m{0.8f * size, 0.2f * size, 0};
    float gap = 0;
    if (const auto* face = state_->fonts.face(req.primary)) {
        float scale = size / face->unitsPerEm;
        m.ascent = face->ascender * scale;
        m.descent = face->descender * scale;
        gap = face->lineGap * scale;
    }
    m.lineHeight = style.lineHeight > 0 ? style.lineHeight : m.ascent + m.descent + gap;
    return m;
}

Result<void> HarfBuzzTextSystem::registerFont(std::string_view family,
                                              std::span<const uint8_t> data) {
    std::lock_guard lock(mutex_);
    auto r = state_->fonts.registerFont(family, data);
    // Only a successful change counts, so a rejected font does not make callers discard what they
    // derived from the current generation.
    if (r) ++generation_;
    return r;
}

bool HarfBuzzTextSystem::removeFont(std::string_view family) {
    std::lock_guard lock(mutex_);
    bool removed = state_->fonts.removeFont(family);
    if (removed) ++generation_;
    return removed;
}

std::vector<FontFamily> HarfBuzzTextSystem::installedFamilies() {
    std::lock_guard lock(mutex_);
    return state_->fonts.installedFamilies();
}

std::string HarfBuzzTextSystem::familyOf(uint32_t face) {
    std::lock_guard lock(mutex_);
    const auto* f = state_->fonts.face(face);
    // FreeType leaves the name null for fonts that carry none, and a string must not be built from
    // null.
    return f && f->ft->family_name ? f->ft->family_name : "";
}

void HarfBuzzTextSystem::shapeSegment(std::string_view text, int from, int to,
                                      const TextStyle& style, int weight, bool italic,
                                      bool rightToLeft, std::vector<Glyph>& out) {
    std::lock_guard lock(mutex_);
    auto& fonts = state_->fonts;
    auto& req = fonts.request(style.family, weight, italic);
    const auto& setting = state_->settingOf(style);
    float size = effectiveSize(style);

    auto shapeRun = [&](int start, int end, uint32_t faceId) {
        if (const auto* face = fonts.face(faceId)) {
            state_->words.shape(text, start, end, *face, faceId, setting, rightToLeft, size, out);
            return;
        }
        // No font at all: keep the text measurable.
        for (int p = start; p < end;) {
            // One glyph per character, half the font size wide, with its byte offset as cluster,
            // so carets still have positions to stand on.
            Glyph g;
            g.cluster = p;
            g.advance = size / 2;
            out.push_back(g);
            p += utf8::decode(text.substr(static_cast<size_t>(p))).size;
        }
    };

    int runStart = from;
    uint32_t runFace = kUnset;
    bool afterJoiner = false;
    const detail::Face* primary = fonts.face(req.primary);
    auto primaryHas = [&](unsigned char c) {
        // One bit per character in 64-bit words: 'A' (65) is bit 1 of word 1. The caller must have
        // checked that the byte is below 0x80.
        return primary && (primary->asciiCoverage[c >> 6] >> (c & 63)) & 1;
    };
    // U+FE0E or U+FE0F at `q` (they choose text or emoji presentation), else 0.
    auto selectorAt = [&](int q) -> char32_t {
        // A selector takes three bytes, and one that would cross the segment's end is not looked
        // at.
        if (q + 3 > to) return 0;
        auto at = [&](int i) {
            return static_cast<unsigned char>(text[static_cast<size_t>(q + i)]);
        };
        if (at(0) != 0xEF || at(1) != 0xB8 || (at(2) != 0x8E && at(2) != 0x8F)) return 0;
        return 0xFE00 + (at(2) - 0x80);
    };
    for (int p = from; p < to;) {
        auto byte = static_cast<unsigned char>(text[static_cast<size_t>(p)]);
        // After a joiner the character must stay in the previous face, and a following U+FE0F asks
        // for an emoji face, so both cases take the slower path.
        if (byte < 0x80 && !afterJoiner && primaryHas(byte) && selectorAt(p + 1) != 0xFE0F) {
            // A stretch of ASCII the primary face has needs no lookup per character.
            if (runFace != req.primary) {
                if (runFace != kUnset) shapeRun(runStart, p, runFace);
                runStart = p;
                runFace = req.primary;
            }
            for (++p; p < to; ++p) {
                auto next = static_cast<unsigned char>(text[static_cast<size_t>(p)]);
                // Leaves the character that ends the stretch unconsumed, so the outer loop decides
                // on its face.
                if (next >= 0x80 || !primaryHas(next) || selectorAt(p + 1) == 0xFE0F) break;
            }
            continue;
        }
        auto d =
            byte < 0x80
                ? utf8::Decoded{byte, 1}
                : utf8::decode(text.substr(static_cast<size_t>(p), static_cast<size_t>(to - p)));
        // A mark at the very start has no run to join and looks for a face of its own. For "1"
        // with U+FE0F and U+20E3, the digit's lookup sees the selector, then the other two join
        // its run.
        bool joins = runFace != kUnset && (afterJoiner || joinsPrevious(d.rune));
        uint32_t face = joins ? runFace : fonts.faceFor(req, d.rune, selectorAt(p + d.size));
        if (face != runFace) {
            // The finished run must be shaped before `runStart` moves, which also keeps the output
            // in text order.
            if (runFace != kUnset) shapeRun(runStart, p, runFace);
            runStart = p;
            runFace = face;
        }
        afterJoiner = d.rune == 0x200D;
        p += d.size;
    }
    // The loop shapes a run only when the face changes, so the last one is still pending; an empty
    // segment has none.
    if (runFace != kUnset) shapeRun(runStart, to, runFace);
}

std::optional<GlyphBitmap> HarfBuzzTextSystem::rasterize(const GlyphKey& key) {
    std::lock_guard lock(mutex_);
    const auto* face = state_->fonts.face(key.face);
    if (!face || key.glyph >= static_cast<uint32_t>(face->ft->num_glyphs)) return std::nullopt;
    float px = std::clamp(key.size * key.scale, 1.f, kMaxGlyphPixels);
    FT_Face ft = face->ft;
    if (auto color = detail::rasterizeColor(ft, key.glyph, px)) return color;
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel, so 16 pixels are
    // passed as 1024.
    if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(px * 64)), 72, 72) != 0) {
        return std::nullopt;
    }
    FT_Matrix shear{0x10000, face->oblique ? kObliqueShear : 0, 0, 0x10000};
    // The shift is in 1/64 pixel: with 4 steps, step 2 moves the outline by 32, half a pixel.
    FT_Vector delta{(key.subpixel % kSubpixelSteps) * 64 / kSubpixelSteps, 0};
    FT_Set_Transform(ft, &shear, &delta);
    // Without hinting the outline keeps its subpixel shift instead of snapping to the grid. The
    // second attempt allows embedded bitmaps, for glyphs that have no outline.
    FT_Error err = FT_Load_Glyph(ft, key.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (err != 0) err = FT_Load_Glyph(ft, key.glyph, FT_LOAD_DEFAULT);
    std::optional<GlyphBitmap> out;
    if (err == 0) {
        FT_GlyphSlot slot = ft->glyph;
        if (face->embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // The em height in 1/64 pixel divided by 24, so a 24 pixel glyph gains 64 units, one
            // pixel. Only the horizontal strength is set, so heights stay the same.
            FT_Pos strength = FT_MulFix(ft->units_per_EM, ft->size->metrics.y_scale) / 24;
            FT_Outline_EmboldenXY(&slot->outline, strength, 0);
        }
        if (slot->format == FT_GLYPH_FORMAT_BITMAP ||
            FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            out = copyBitmap(slot);
        }
    }
    // The transform stays with the face, which later calls share, so it is reset whether or not
    // the glyph loaded.
    FT_Set_Transform(ft, nullptr, nullptr);
    return out;
}

TextSystem& systemTextSystem() {
    // Never destroyed: layouts and atlases may outlive static destruction order.
    static auto* system = new HarfBuzzTextSystem();
    return *system;
}

}  // namespace tolva::platform::text
