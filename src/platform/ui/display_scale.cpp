/*
 * Turns desktop settings text into one interface scale. displayScale tries the GDK value first,
 * then lets xftDpi scan the resource lines; both parse with number(), which yields nothing for
 * malformed text, so bad input falls through to the next source.
 */
#include "platform/ui/display_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tolva::platform::ui {

namespace {

constexpr float kMaxScale = 8;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<double> number(std::string_view s) {
    s = trim(s);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "96dpi" is refused; from_chars also accepts "inf" and
    // "nan", hence the finite check.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The value of `Xft.dpi`; the last one wins, as the resource manager's
// merge leaves it.
std::optional<double> xftDpi(std::string_view resources) {
    std::optional<double> dpi;
    while (!resources.empty()) {
        std::size_t nl = resources.find('\n');
        std::string_view line = resources.substr(0, nl);
        // Without a line break nl is npos, and nl + 1 would wrap to 0 and loop forever.
        resources.remove_prefix(nl == std::string_view::npos ? resources.size() : nl + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "Xft.dpi") continue;
        if (auto v = number(line.substr(colon + 1)); v && *v > 0) dpi = v;
    }
    return dpi;
}

}  // namespace

float displayScale(std::string_view resources, std::optional<std::string_view> gdkScale) {
    if (gdkScale) {
        auto v = number(*gdkScale);
        if (v && *v >= 1 && *v <= kMaxScale && *v == std::floor(*v)) return float(*v);
    }
    auto dpi = xftDpi(resources);
    if (!dpi) return 1;
    // 110 / 96 * 4 is about 4.58, which rounds to 5 quarters, or 1.25.
    double quarters = std::round(*dpi / 96 * 4);
    return std::clamp(float(quarters / 4), 1.f, kMaxScale);
}

}  // namespace tolva::platform::ui
