// SVG text: parsing always returns, and an icon that parses renders at any size.

#include "platform/gfx/svg.h"

#include <string_view>

#include "fuzz/harness.h"

using namespace tolva::platform::gfx;

void fuzzOne(std::span<const uint8_t> data) {
    // The whole input is the text, so that files from elsewhere replay as they are.
    const int side = 1 + static_cast<int>(data.size() % 48);
    auto icon = parseSvg({reinterpret_cast<const char*>(data.data()), data.size()});
    if (!icon) return;
    TOLVA_FUZZ_CHECK(icon->viewWidth > 0 && icon->viewHeight > 0);
    Image image = renderSvg(*icon, side, side, {});
    TOLVA_FUZZ_CHECK(image.width == side && image.height == side);
    TOLVA_FUZZ_CHECK(image.rgba.size() == static_cast<size_t>(side) * side * 4);
}
