#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/text/text_system.h"

namespace tolva::platform::text {

// A text system with fixed advances and metrics proportional to the size, for tests.
// Every character is one glyph whose id is its code point and whose advance is
// `advance` × size, twice that for wide (East Asian) characters; combining marks are
// zero-width and join the cluster before them. Faces number the slant and weight:
// bit 1 for a weight of 600 or more, bit 2 for italic. Spans, tabs, objects, fits,
// right-to-left runs, the cache and the font generation behave as in the real system.
class FakeTextSystem : public TextSystem {
public:
    struct Options {
        float advance = 0.5f;  // per pixel of size
        float ascent = 0.8f;
        float descent = 0.2f;
        float lineGap = 0.2f;
        std::vector<FontFamily> families = {{"Fake Sans", false}, {"Fake Mono", true}};
    };

    FakeTextSystem();
    explicit FakeTextSystem(Options options);

    Metrics metrics(const TextStyle& style) override;
    uint64_t fontGeneration() const override;
    Result<void> registerFont(std::string_view family, std::span<const uint8_t> data) override;
    bool removeFont(std::string_view family) override;
    std::vector<FontFamily> installedFamilies() override;
    // A solid box as wide as the glyph's advance and as tall as the ascent; nothing
    // for spaces.
    std::optional<GlyphBitmap> rasterize(const GlyphKey& key) override;

    bool hasFont(std::string_view family) const;
    // How often a text was shaped rather than found in the cache.
    int shapeCount() const { return shapes_.load(); }

protected:
    void shapeSegment(std::string_view text, int from, int to, const TextStyle& style, int weight,
                      bool italic, bool rightToLeft, std::vector<Glyph>& out) override;

private:
    Options options_;
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> registered_;
    std::atomic<uint64_t> generation_{1};
    std::atomic<int> shapes_{0};
};

}  // namespace tolva::platform::text
