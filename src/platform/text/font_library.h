#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "platform/text/layout.h"
#include "platform/text/style.h"
#include "platform/text/text_system.h"

struct _FcConfig;
struct _FcPattern;
struct _FcFontSet;
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace tolva::platform::text::detail {

// One font face, usable for shaping (HarfBuzz at a scale of one unit per font unit)
// and rasterising (FreeType). Synthetic bold and slant apply when rasterising.
struct Face {
    std::shared_ptr<const std::vector<uint8_t>> data;  // memory fonts only
    FT_FaceRec_* ft = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    float unitsPerEm = 1000;
    float ascender = 0;   // font units, upwards
    float descender = 0;  // font units, downwards
    float lineGap = 0;
    int weight = kNormalWeight;
    bool italic = false;
    bool embolden = false;
    bool oblique = false;
    uint64_t asciiCoverage[2] = {0, 0};

    bool covers(char32_t c) const;
};

// The faces for one family, weight and slant: the matched face, and a fallback face per
// character it lacks, found once through fontconfig's sorted list and kept.
struct FaceRequest {
    uint32_t primary = kNoFace;
    int weight = kNormalWeight;
    bool italic = false;
    _FcPattern* pattern = nullptr;  // the request, for sorting
    _FcFontSet* candidates = nullptr;
    bool sorted = false;
    std::unordered_map<char32_t, uint32_t> fallback;
};

// Fonts through fontconfig and FreeType, and fonts registered from memory. Not
// thread-safe: the text system serialises every call.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face request for a family ("monospace", "sans-serif", a name; empty is
    // "sans-serif"), a weight and a slant. Registered families win over installed ones.
    FaceRequest& request(std::string_view family, int weight, bool italic);

    // The face to draw a character with: the colour emoji face for an emoji shown as
    // one (by default, or asked for by a following U+FE0F `selector`; U+FE0E asks
    // for text), the primary face when it has the character, else the first
    // fallback that has it, else the primary face.
    uint32_t faceFor(FaceRequest& request, char32_t c, char32_t selector = 0);

    const Face* face(uint32_t id) const;

    Result<void> registerFont(std::string_view family, std::span<const uint8_t> data);
    bool removeFont(std::string_view family);

    std::vector<FontFamily> installedFamilies();

    FT_LibraryRec_* freetype() const { return ft_; }

private:
    FaceRequest& find(std::string_view family, int weight, bool italic);
    std::optional<uint32_t> loadFile(const std::string& file, int index, bool embolden,
                                     bool oblique);
    _FcPattern* pattern(std::string_view family, int weight, bool italic);
    std::optional<uint32_t> faceOfPattern(_FcPattern* pattern, int weight, bool italic);
    std::optional<uint32_t> emojiFace();
    Result<std::unique_ptr<Face>> makeFace(FT_FaceRec_* ft, hb_blob_t* blob, int index);
    uint32_t add(std::unique_ptr<Face> face);
    void clearRequests();

    _FcConfig* config_ = nullptr;
    FT_LibraryRec_* ft_ = nullptr;
    std::vector<std::unique_ptr<Face>> faces_;  // a removed face leaves an empty slot
    std::unordered_map<std::string, uint32_t> byFile_;
    std::unordered_map<std::string, std::vector<uint32_t>> registered_;
    std::unordered_map<std::string, std::unique_ptr<FaceRequest>> requests_;
    std::optional<std::vector<FontFamily>> families_;
    FaceRequest* last_ = nullptr;  // the request asked for last, found again without a key
    std::string lastFamily_;
    std::optional<uint32_t> lastResort_;  // the first face found, for requests that match none
    std::optional<std::optional<uint32_t>> emoji_;  // the colour emoji face, once looked up
};

}  // namespace tolva::platform::text::detail
