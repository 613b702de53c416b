#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/text/layout.h"
#include "platform/text/style.h"

namespace tolva::platform::text {

namespace detail {
class ShapeCache;
}

// Limits on a shaped text. Without a width the text is one line, as long as it is.
// With a width and one line the text is cut to fit and ends in "…". With a width and
// several lines (0: any number) it wraps at spaces and between ideographs, breaks at
// "\n", and the last allowed line ends in "…" when text is left over.
struct Fit {
    float width = 0;
    int maxLines = 1;

    bool operator==(const Fit&) const = default;
};

// A glyph to rasterise: the display scale is part of the key, so one atlas can hold
// the same glyph for windows on screens of different density.
struct GlyphKey {
    uint32_t face = 0;
    uint32_t glyph = 0;
    float size = 0;        // pixels at scale 1
    float scale = 1;       // device pixels per pixel
    uint8_t subpixel = 0;  // horizontal offset in quarters of a device pixel, 0..3

    bool operator==(const GlyphKey&) const = default;
};

inline constexpr int kSubpixelSteps = 4;

// A one-channel coverage image of a glyph, or with `color` a premultiplied RGBA one
// (an emoji). `left` and `top` place its top-left corner relative to the pen position
// on the baseline (top: device pixels above it).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> pixels;  // width × height (× 4 with colour), row by row
    bool color = false;
};

// The text system: font lookup, shaping with a bounded cache, measurement, installed
// families, fonts registered from memory and glyph rasterising. Safe to use from any
// thread. The real one is HarfBuzz over fontconfig and FreeType; the fake one gives
// fixed advances for tests.
class TextSystem {
public:
    TextSystem();
    virtual ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    // Shapes a text in a style with encoded spans (`encodeSpans`). Spaces are kept.
    // Right-to-left runs (Hebrew, Arabic) are shaped in their direction and placed in
    // visual order within a left-to-right line. Only the first MiB of a longer text is
    // shaped.
    LayoutRef shape(std::string_view text, const TextStyle& style, std::string_view spans = {},
                    const Fit& fit = {});
    // The same without the shared cache: nothing is looked up or kept, so a caller
    // with a cache of its own (the code editor's view) does not crowd out the
    // interface's labels.
    LayoutRef shapeUncached(std::string_view text, const TextStyle& style,
                            std::string_view spans = {}, const Fit& fit = {});

    virtual Metrics metrics(const TextStyle& style) = 0;

    // Changes whenever fonts are registered or removed; shaped results of an older
    // generation are stale.
    virtual uint64_t fontGeneration() const = 0;

    // Makes the font data (a TrueType or OpenType file, possibly a collection) usable
    // under `family`. The data is copied.
    virtual Result<void> registerFont(std::string_view family, std::span<const uint8_t> data) = 0;
    virtual bool removeFont(std::string_view family) = 0;

    // Every installed family once, in the system's order.
    virtual std::vector<FontFamily> installedFamilies() = 0;

    // The image of a glyph (in colour when its face has one for it); none for a face or
    // glyph that does not exist.
    virtual std::optional<GlyphBitmap> rasterize(const GlyphKey& key) = 0;

    size_t cachedLayouts() const;

protected:
    // Shapes text[from, to) of a text without tabs, controls or objects, in one weight,
    // slant and direction, appending the glyphs to `out` in reading order (clusters
    // ascending: a right-to-left segment from its right edge leftwards) with absolute
    // clusters; the caller fills in `x` and `charIndex`.
    virtual void shapeSegment(std::string_view text, int from, int to, const TextStyle& style,
                              int weight, bool italic, bool rightToLeft,
                              std::vector<Glyph>& out) = 0;

private:
    LayoutRef shapeWithoutCache(std::string_view text, const TextStyle& style,
                                std::string_view spans, const Fit& fit);

    std::unique_ptr<detail::ShapeCache> cache_;
};

}  // namespace tolva::platform::text
