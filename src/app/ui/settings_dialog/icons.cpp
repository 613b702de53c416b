/*
 * Returns each icon as a complete SVG document held in a string literal, so the views stay valid
 * for the whole run and nothing is allocated. One macro supplies the shared root element, and each
 * function adds only its shapes. The colour is left as `currentColor`, to be filled in when the
 * icon is drawn.
 */
#include "app/ui/settings_dialog/icons.h"

namespace tolva::app::icons {
namespace {

// `body` must be a string literal, since the compiler joins adjacent literals into one. Shapes
// inherit the root's attributes unless they set their own, so a solid shape has to name its fill.
#define TOLVA_ICON(body)                                                             \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" fill=\"none\" " \
    "stroke=\"currentColor\" stroke-width=\"1.5\" stroke-linecap=\"round\">" body "</svg>"

}  // namespace

std::string_view general() {
    return TOLVA_ICON(
        "<path d=\"M2 4h12M2 8h12M2 12h12\"/>"
        "<circle cx=\"5\" cy=\"4\" r=\"1.5\" fill=\"currentColor\"/>"
        "<circle cx=\"10.5\" cy=\"8\" r=\"1.5\" fill=\"currentColor\"/>"
        "<circle cx=\"7\" cy=\"12\" r=\"1.5\" fill=\"currentColor\"/>");
}

std::string_view editor() {
    return TOLVA_ICON(
        "<path stroke-linejoin=\"round\" d=\"M2 3.5h11M2 6.5h8.5M2 9.5h5.5M2 12.5h3\"/>"
        "<path stroke-linejoin=\"round\" d=\"M12.5 8.5l2 2-4 4h-2v-2z\"/>");
}

std::string_view appearance() {
    // The filled half turns its stroke off, or the 1.5 wide line would also run down the straight
    // edge and push it 0.75 past the centre.
    return TOLVA_ICON(
        "<circle cx=\"8\" cy=\"8\" r=\"5.75\"/>"
        "<path d=\"M8 2.25a5.75 5.75 0 0 1 0 11.5z\" fill=\"currentColor\" stroke=\"none\"/>");
}

std::string_view fonts() {
    return TOLVA_ICON(
        "<path stroke-linejoin=\"round\" d=\"M1.5 13L5 3l3.5 10M2.75 9.5h4.5\"/>"
        "<circle cx=\"11.75\" cy=\"10.75\" r=\"2.25\"/>"
        "<path d=\"M14 8v5\"/>");
}

std::string_view keyboard() {
    // The `h0` segments have no length; the round caps alone make them visible, as dots for keys.
    return TOLVA_ICON(
        "<rect x=\"1.5\" y=\"4\" width=\"13\" height=\"8\" rx=\"1.5\" "
        "stroke-linejoin=\"round\"/>"
        "<path d=\"M4.25 6.75h0M6.75 6.75h0M9.25 6.75h0M11.75 6.75h0M5.5 9.5h5\"/>");
}

std::string_view system() {
    return TOLVA_ICON(
        "<rect x=\"1.75\" y=\"2.5\" width=\"12.5\" height=\"8.5\" rx=\"1.5\" "
        "stroke-linejoin=\"round\"/>"
        "<path d=\"M8 11v2.5M5 13.5h6\"/>");
}

std::string_view light() {
    return TOLVA_ICON(
        "<circle cx=\"8\" cy=\"8\" r=\"2.75\"/>"
        "<path d=\"M8 1.5v1.5M8 13v1.5M1.5 8h1.5M13 8h1.5M3.4 3.4l1.06 1.06M11.54 "
        "11.54l1.06 1.06M3.4 12.6l1.06-1.06M11.54 4.46l1.06-1.06\"/>");
}

std::string_view dark() {
    return TOLVA_ICON(
        "<path stroke-linejoin=\"round\" "
        "d=\"M13.5 9.5A5.75 5.75 0 1 1 6.5 2.5a4.5 4.5 0 0 0 7 7z\"/>");
}

std::string_view closeIcon() {
    return TOLVA_ICON("<path d=\"M4 4l8 8M12 4l-8 8\"/>");
}

std::string_view check() {
    // Overrides the inherited width of 1.5 for a heavier mark.
    return TOLVA_ICON(
        "<path stroke-width=\"2.25\" stroke-linejoin=\"round\" d=\"M3.5 8.5l3 3 6-7\"/>");
}

std::string_view minus() {
    return TOLVA_ICON("<path stroke-width=\"1.75\" d=\"M4 8h8\"/>");
}

std::string_view plus() {
    return TOLVA_ICON("<path stroke-width=\"1.75\" d=\"M4 8h8M8 4v8\"/>");
}

#undef TOLVA_ICON

}  // namespace tolva::app::icons
