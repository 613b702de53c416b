/*
 * Finds, loads and keeps font faces, and picks the face that draws a given character. A request
 * for a family, weight and slant is resolved once by find, from registered fonts or through
 * fontconfig, whose match goes through faceOfPattern and loadFile to makeFace. faceFor then starts
 * from that request and searches for a fallback when its primary face lacks a character. Faces are
 * known by their index in faces_, which is never reused, while cached requests hold such ids and
 * so are dropped whenever registered fonts change.
 */
#include "platform/text/font_library.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace tolva::platform::text::detail {
namespace {

// Characters kept per request in the fallback map; past it they are looked up each time.
constexpr size_t kFallbackCap = 16384;

// Folds ASCII letters only and leaves other bytes as they are, so UTF-8 names stay intact and the
// result does not depend on the locale. Registration and lookup both use it, which makes family
// names match whatever their ASCII case.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The zero byte keeps the name and the weight apart: without it "foo1" at 400 and "foo" at 1400
// would both give "foo1400".
std::string requestKey(std::string_view family, int weight, bool italic) {
    std::string key = lower(family);
    key += '\0';
    key += std::to_string(weight);
    key += italic ? 'i' : 'r';
    return key;
}

// HarfBuzz calls this when the last reference to a memory blob goes. It drops one share of the
// bytes, which live on while a Face still holds another.
void destroyShared(void* p) {
    delete static_cast<std::shared_ptr<const std::vector<uint8_t>>*>(p);
}

}  // namespace

// ASCII is answered from the bitmap that makeFace fills: 'A' is 65, so it is bit 1 of word 1.
// Other characters are looked up through HarfBuzz.
bool Face::covers(char32_t c) const {
    if (c < 128) return (asciiCoverage[c >> 6] >> (c & 63)) & 1;
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(hbFont, c, &glyph) != 0;
}

FontLibrary::FontLibrary() {
    // This returns a configuration of our own rather than the process-wide current one, so it is
    // passed to each fontconfig call that needs one and destroyed with the library.
    config_ = FcInitLoadConfigAndFonts();
    FT_Init_FreeType(&ft_);
}

// FT_Done_FreeType also discards the faces opened from it, so each face must be closed before it.
// Slots emptied by removeFont are skipped.
FontLibrary::~FontLibrary() {
    clearRequests();
    for (auto& f : faces_) {
        if (!f) continue;
        hb_font_destroy(f->hbFont);
        hb_face_destroy(f->hbFace);
        FT_Done_Face(f->ft);
    }
    faces_.clear();
    if (ft_) FT_Done_FreeType(ft_);
    if (config_) FcConfigDestroy(config_);
}

// FaceRequest does not free its fontconfig objects, so they are released here. last_ points into
// the map and must be reset with it, and references handed out by request end here too.
void FontLibrary::clearRequests() {
    for (auto& [key, r] : requests_) {
        if (r->pattern) FcPatternDestroy(r->pattern);
        if (r->candidates) FcFontSetDestroy(r->candidates);
    }
    requests_.clear();
    last_ = nullptr;
}

// Gives null for an id past the end and for a slot whose font was removed.
const Face* FontLibrary::face(uint32_t id) const {
    return id < faces_.size() ? faces_[id].get() : nullptr;
}

// The new id is the slot's index. Growing the vector moves only the owning pointers, so Face
// addresses stay valid.
uint32_t FontLibrary::add(std::unique_ptr<Face> face) {
    faces_.push_back(std::move(face));
    return static_cast<uint32_t>(faces_.size() - 1);
}

// On success the returned Face carries ft; on failure only the HarfBuzz face made here is
// released, and the caller must still close ft. The caller keeps its own reference to the blob in
// both cases.
Result<std::unique_ptr<Face>> FontLibrary::makeFace(FT_FaceRec_* ft, hb_blob_t* blob, int index) {
    auto f = std::make_unique<Face>();
    f->ft = ft;
    f->hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    unsigned upem = hb_face_get_upem(f->hbFace);
    // HarfBuzz returns an empty face rather than null for data it cannot read, so having no glyphs
    // is the sign of failure.
    if (upem == 0 || hb_face_get_glyph_count(f->hbFace) == 0) {
        hb_face_destroy(f->hbFace);
        return fail("The font has no glyphs");
    }
    f->unitsPerEm = static_cast<float>(upem);
    f->hbFont = hb_font_create(f->hbFace);
    // With the scale equal to the em size, HarfBuzz reports advances and extents in font units.
    hb_font_set_scale(f->hbFont, static_cast<int>(upem), static_cast<int>(upem));
    hb_font_extents_t ext{};
    hb_font_get_h_extents(f->hbFont, &ext);
    f->ascender = static_cast<float>(ext.ascender);
    // HarfBuzz gives the descender as negative below the baseline; here it is kept as a positive
    // distance, so -200 becomes 200.
    f->descender = static_cast<float>(-ext.descender);
    f->lineGap = static_cast<float>(ext.line_gap);
    // Without usable metrics lines would have no height, so the em is split 80 to 20: 800 and 200
    // for an em of 1000.
    if (f->ascender + f->descender <= 0) {
        f->ascender = 0.8f * f->unitsPerEm;
        f->descender = 0.2f * f->unitsPerEm;
    }
    for (char32_t c = 0; c < 128; ++c) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(f->hbFont, c, &glyph)) {
            f->asciiCoverage[c >> 6] |= uint64_t{1} << (c & 63);
        }
    }
    // The OS/2 weight is preferred. The bold style flag counts only when that table is absent; a
    // table with weight 0 leaves the default.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        if (os2->usWeightClass > 0) f->weight = os2->usWeightClass;
    } else if (ft->style_flags & FT_STYLE_FLAG_BOLD) {
        f->weight = kBoldWeight;
    }
    f->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    return f;
}

std::optional<uint32_t> FontLibrary::loadFile(const std::string& file, int index, bool embolden,
                                              bool oblique) {
    // The synthetic styles are part of the key because they are stored in the Face: one file used
    // plain and emboldened gives two faces, under keys ending in "0" and "0b". Failed loads are
    // not remembered.
    std::string key =
        file + '\0' + std::to_string(index) + (embolden ? "b" : "") + (oblique ? "o" : "");
    if (auto it = byFile_.find(key); it != byFile_.end()) return it->second;
    FT_Face ft = nullptr;
    if (FT_New_Face(ft_, file.c_str(), index, &ft) != 0) return std::nullopt;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob) {
        FT_Done_Face(ft);
        return std::nullopt;
    }
    auto made = makeFace(ft, blob, index);
    // The HarfBuzz face holds its own reference, so ours can go whether or not makeFace succeeded.
    hb_blob_destroy(blob);
    if (!made) {
        FT_Done_Face(ft);
        return std::nullopt;
    }
    (*made)->embolden = embolden;
    (*made)->oblique = oblique;
    uint32_t id = add(std::move(*made));
    byFile_.emplace(std::move(key), id);
    return id;
}

std::optional<uint32_t> FontLibrary::faceOfPattern(FcPattern* font, int weight, bool italic) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // Synthesise what the chosen face lacks: fontconfig's own rules mark emboldening,
    // and a roman face chosen for an italic request gets slanted.
    FcBool embolden = FcFalse;
    FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
    // The defaults stand when the pattern lacks a property, as a failed fontconfig getter leaves
    // its output alone.
    int fontWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &fontWeight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    // The request is on the OpenType scale and the pattern on fontconfig's, where 600 corresponds
    // to FC_WEIGHT_DEMIBOLD. A 700 request answered by a regular face is emboldened; a 500 request
    // is not, unless fontconfig asks for it.
    bool bold = embolden || (weight >= 600 && fontWeight < FC_WEIGHT_DEMIBOLD);
    bool oblique = italic && slant == FC_SLANT_ROMAN;
    return loadFile(reinterpret_cast<const char*>(file), index, bold, oblique);
}

// The caller owns the returned pattern. Both substitutions must run before it is matched or
// sorted: the first applies the configuration's rules and aliases, the second fills in what is
// still unset.
FcPattern* FontLibrary::pattern(std::string_view family, int weight, bool italic) {
    FcPattern* pat = FcPatternCreate();
    std::string name(family);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    return pat;
}

FaceRequest& FontLibrary::request(std::string_view family, int weight, bool italic) {
    if (family.empty()) family = "sans-serif";
    // Repeated requests skip building a key. The family is compared exactly here, so another
    // spelling of its case merely takes the longer way through find.
    if (last_ && last_->weight == weight && last_->italic == italic && lastFamily_ == family) {
        return *last_;
    }
    FaceRequest& r = find(family, weight, italic);
    last_ = &r;
    lastFamily_ = family;
    return r;
}

FaceRequest& FontLibrary::find(std::string_view family, int weight, bool italic) {
    std::string key = requestKey(family, weight, italic);
    if (auto it = requests_.find(key); it != requests_.end()) return *it->second;
    auto r = std::make_unique<FaceRequest>();
    r->weight = weight;
    r->italic = italic;

    auto reg = registered_.find(lower(family));
    if (reg != registered_.end() && !reg->second.empty()) {
        // The registered face nearest in slant, then in weight; installed fonts fill in
        // the characters it lacks.
        int bestScore = INT32_MAX;
        for (uint32_t id : reg->second) {
            const Face* f = faces_[id].get();
            // A wrong slant costs more than a usual weight difference can. For 700 italic, a 400
            // italic face scores 300 and a 700 roman one 10000, so the italic wins. On a tie the
            // face registered first stays.
            int score = std::abs(f->weight - weight) + (f->italic != italic ? 10000 : 0);
            if (score < bestScore) {
                bestScore = score;
                r->primary = id;
            }
        }
        r->pattern = pattern("sans-serif", weight, italic);
    } else {
        r->pattern = pattern(family, weight, italic);
        FcResult result = FcResultNoMatch;
        std::optional<uint32_t> id;
        // Fontconfig answers with its nearest font, so the match may belong to another family than
        // the one asked for.
        if (FcPattern* match = FcFontMatch(config_, r->pattern, &result)) {
            id = faceOfPattern(match, weight, italic);
            FcPatternDestroy(match);
        }
        if (id && !lastResort_) lastResort_ = *id;
        r->primary = id ? *id : lastResort_.value_or(kNoFace);
    }
    return *requests_.emplace(std::move(key), std::move(r)).first->second;
}

std::optional<uint32_t> FontLibrary::emojiFace() {
    if (emoji_) return *emoji_;
    // Marks the lookup as done with no face found, so a failed search is not repeated; the inner
    // value is set only on success.
    emoji_.emplace();
    FcPattern* pat = pattern("emoji", kNormalWeight, false);
    FcPatternAddBool(pat, FC_COLOR, FcTrue);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config_, pat, &result)) {
        FcBool color = FcFalse;
        // The nearest match can be a plain font, so it is accepted only if it says it has colour.
        if (FcPatternGetBool(match, FC_COLOR, 0, &color) == FcResultMatch && color)
            *emoji_ = faceOfPattern(match, kNormalWeight, false);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return *emoji_;
}

// Tries the emoji face, the primary face, the remembered fallbacks and then fontconfig's sorted
// list, in that order.
uint32_t FontLibrary::faceFor(FaceRequest& r, char32_t c, char32_t selector) {
    // Emoji drawn as emoji come from the colour font even where the text's own font
    // has a plain glyph for them.
    const auto u = static_cast<UChar32>(c);
    // U+2764 is drawn as text by default and as emoji when U+FE0F follows. No character below
    // U+231A is an emoji by default, so the bound spares ordinary text the property lookup.
    const bool asEmoji = selector == 0xFE0F ? u_hasBinaryProperty(u, UCHAR_EMOJI)
                                            : selector != 0xFE0E && c >= 0x231A &&
                                                  u_hasBinaryProperty(u, UCHAR_EMOJI_PRESENTATION);
    if (asEmoji) {
        if (auto e = emojiFace(); e && face(*e)->covers(c)) return *e;
    }
    const Face* primary = face(r.primary);
    if (primary && primary->covers(c)) return r.primary;
    if (auto it = r.fallback.find(c); it != r.fallback.end()) return it->second;
    // If no candidate has the character, the primary face is what gets remembered, so the next
    // request for it does not search again.
    uint32_t chosen = r.primary;
    if (!r.sorted) {
        // Sorting is costly, so it waits for the first missing character. The flag is separate
        // from the list so that a null result is not retried.
        r.sorted = true;
        FcResult result = FcResultNoMatch;
        r.candidates = FcFontSort(config_, r.pattern, FcTrue, nullptr, &result);
    }
    for (int i = 0; r.candidates && i < r.candidates->nfont; ++i) {
        FcPattern* cand = r.candidates->fonts[i];
        FcCharSet* cs = nullptr;
        // The pattern's character set rules out most candidates without opening their files.
        if (FcPatternGetCharSet(cand, FC_CHARSET, 0, &cs) != FcResultMatch ||
            !FcCharSetHasChar(cs, c)) {
            continue;
        }
        // Merges the request and the configuration's rules into the candidate, which is where
        // faceOfPattern finds the emboldening mark. The result is ours to destroy; the candidate
        // belongs to the set.
        FcPattern* prepared = FcFontRenderPrepare(config_, r.pattern, cand);
        if (!prepared) continue;
        auto id = faceOfPattern(prepared, r.weight, r.italic);
        FcPatternDestroy(prepared);
        // The loaded face has the last word, as its own character map may disagree with the set
        // fontconfig recorded.
        if (id && face(*id)->covers(c)) {
            chosen = *id;
            break;
        }
    }
    if (r.fallback.size() < kFallbackCap) r.fallback.emplace(c, chosen);
    return chosen;
}

// Copies the data and builds all its faces before touching the old registration, so a failure
// leaves the family as it was. A collection registers each of its faces under the one name, and
// find chooses among them.
Result<void> FontLibrary::registerFont(std::string_view family, std::span<const uint8_t> data) {
    if (family.empty()) return fail("A font needs a family name");
    if (data.empty()) return fail("The font data is empty");
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end());
    // The blob reads the bytes in place and holds its own share of them through a heap-allocated
    // pointer. FreeType does not copy them either, which is why each Face keeps a share in data.
    hb_blob_t* blob =
        hb_blob_create(reinterpret_cast<const char*>(bytes->data()),
                       static_cast<unsigned>(bytes->size()), HB_MEMORY_MODE_READONLY,
                       new std::shared_ptr<const std::vector<uint8_t>>(bytes), destroyShared);
    unsigned count = hb_face_count(blob);
    std::vector<std::unique_ptr<Face>> made;
    // A count of 0 still gets one attempt, leaving the decision to FreeType and makeFace.
    for (unsigned i = 0; i < std::max(count, 1u); ++i) {
        FT_Face ft = nullptr;
        if (FT_New_Memory_Face(ft_, bytes->data(), static_cast<FT_Long>(bytes->size()),
                               static_cast<FT_Long>(i), &ft) != 0) {
            break;
        }
        auto f = makeFace(ft, blob, static_cast<int>(i));
        if (!f) {
            FT_Done_Face(ft);
            break;
        }
        (*f)->data = bytes;
        made.push_back(std::move(*f));
    }
    hb_blob_destroy(blob);
    // A collection is taken whole or not at all: if the second of three faces fails, the first is
    // released by hand here, since a Face does not free its handles.
    if (made.empty() || made.size() < count) {
        for (auto& f : made) {
            hb_font_destroy(f->hbFont);
            hb_face_destroy(f->hbFace);
            FT_Done_Face(f->ft);
        }
        return fail("The data is not a font FreeType can read");
    }
    removeFont(family);
    auto& ids = registered_[lower(family)];
    for (auto& f : made)
        ids.push_back(add(std::move(f)));
    // removeFont returns early for a family not registered before, so requests already resolved to
    // installed fonts must be cleared here.
    clearRequests();
    return {};
}

bool FontLibrary::removeFont(std::string_view family) {
    auto it = registered_.find(lower(family));
    if (it == registered_.end()) return false;
    for (uint32_t id : it->second) {
        auto& f = faces_[id];
        hb_font_destroy(f->hbFont);
        hb_face_destroy(f->hbFace);
        FT_Done_Face(f->ft);
        // The bytes are released only after FreeType has closed the face that reads them. The slot
        // stays, so other ids keep their meaning.
        f.reset();
    }
    registered_.erase(it);
    clearRequests();
    return true;
}

std::vector<FontFamily> FontLibrary::installedFamilies() {
    // The list is built once and kept. It covers installed fonts only, so registering or removing
    // a font does not affect it.
    if (families_) return *families_;
    std::vector<FontFamily> out;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
    FcFontSet* fs = FcFontList(config_, pat, os);
    std::unordered_map<std::string, size_t> seen;
    for (int i = 0; fs && i < fs->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name) {
            continue;
        }
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(fs->fonts[i], FC_SPACING, 0, &spacing);
        // Dual-width fonts count as monospace, as do the fixed-pitch and cell values above them.
        bool mono = spacing >= FC_DUAL;
        std::string family(reinterpret_cast<const char*>(name));
        // A family can come up several times with different spacing. The map gives its place in
        // the list, and one monospace entry marks the whole family.
        auto [it, fresh] = seen.emplace(family, out.size());
        if (fresh) {
            out.push_back({family, mono});
        } else if (mono) {
            out[it->second].monospace = true;
        }
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    families_ = out;
    return out;
}

}  // namespace tolva::platform::text::detail
