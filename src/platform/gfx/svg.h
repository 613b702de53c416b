#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/gfx/color.h"
#include "platform/gfx/image.h"

namespace tolva::platform::gfx {

struct SvgPoint {
    float x = 0;
    float y = 0;
};

// How a shape is painted: not at all, in a colour, or in the current colour.
struct SvgPaint {
    enum class Kind { None, Color, Current };
    Kind kind = Kind::None;
    Color color;
};

// One drawn element, flattened to polygons in view-box units.
struct SvgShape {
    std::vector<std::vector<SvgPoint>> contours;
    std::vector<bool> closed;  // per contour
    SvgPaint fill;
    SvgPaint stroke;
    float strokeWidth = 1;
    float fillOpacity = 1;
    float strokeOpacity = 1;
    bool evenOdd = false;
    bool roundCaps = false;
    bool roundJoins = false;
    std::string className;  // of the element or its nearest classed group
};

struct SvgIcon {
    float viewX = 0;
    float viewY = 0;
    float viewWidth = 0;
    float viewHeight = 0;
    std::vector<SvgShape> shapes;
};

// The subset icons use: path data (M L H V A C Q S T Z, relative forms too), circle,
// ellipse, rect with rx and ry, line, polyline, polygon, groups, transforms; fill,
// stroke, stroke width, caps and joins, fill rule, opacities, currentColor, classes and
// the style attribute. Anything else is skipped.
Result<SvgIcon> parseSvg(std::string_view text);

// Colours for drawing an icon: `current` for currentColor, and fills by class name that
// replace the paint of shapes with that class (the layers of two-tone icons).
struct SvgColors {
    Color current = kBlack;
    std::vector<std::pair<std::string, Color>> classFills;
};

// The icon drawn into a width × height image, its view box scaled to fit.
Image renderSvg(const SvgIcon& icon, int width, int height, const SvgColors& colors);

}  // namespace tolva::platform::gfx
