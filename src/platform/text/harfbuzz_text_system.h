#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/text/text_system.h"

namespace tolva::platform::text {

namespace detail {
class FontLibrary;
struct FaceRequest;
}  // namespace detail

// The text system over the machine's fonts: fontconfig finds faces and per-character
// fallbacks, HarfBuzz shapes, FreeType rasterises.
class HarfBuzzTextSystem : public TextSystem {
public:
    HarfBuzzTextSystem();
    ~HarfBuzzTextSystem() override;

    Metrics metrics(const TextStyle& style) override;
    uint64_t fontGeneration() const override;
    Result<void> registerFont(std::string_view family, std::span<const uint8_t> data) override;
    bool removeFont(std::string_view family) override;
    std::vector<FontFamily> installedFamilies() override;
    std::optional<GlyphBitmap> rasterize(const GlyphKey& key) override;

    // The family name of a face, for tests and diagnostics.
    std::string familyOf(uint32_t face);

protected:
    void shapeSegment(std::string_view text, int from, int to, const TextStyle& style, int weight,
                      bool italic, bool rightToLeft, std::vector<Glyph>& out) override;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::mutex mutex_;
    std::atomic<uint64_t> generation_{1};
};

// The process-wide text system over the machine's fonts.
TextSystem& systemTextSystem();

}  // namespace tolva::platform::text
