/*
 * Supplies two constant lookup tables for the glyph icon set: one from an icon name to a font,
 * character and number, the other from a colour name to a pair of hex colours. The tables do not
 * refer to each other, so joining an icon with its colour is up to the caller. Each is built on
 * the first call of its function and shared by reference afterwards.
 */
#include "app/ui/fileicons/glyphs.h"

namespace tolva::app::fileicons {

namespace {

// Font Awesome 4.7 and Material Design Icons 1.6, by their own code points.
constexpr std::string_view kAwesome = "fontawesome";
// The font name has to travel with the code point, because the two fonts use the same private
// range for different pictures: U+F2DB is "binary" in the first font and "asm" in this one.
constexpr std::string_view kMdi = "mdi";

// Languages neither font draws get a generic code file in their colours.
constexpr FileIconGlyph kCodeFile{kAwesome, "\uF1C9", 16};

}  // namespace

// The keys are views of string literals, so a lookup by string_view needs no allocation and the
// keys never dangle. Several names share a picture on purpose, such as "key" with "ssh" and
// "cmake" with "meson". "rust" and "go" both resolve to the generic code file, so only their
// colour tells them apart. A name may be missing, so look it up with find() and compare with
// end(); at() would throw. A key entered twice still compiles, but only one of its rows is kept.
const std::unordered_map<std::string_view, FileIconGlyph>& iconGlyphs() {
    static const std::unordered_map<std::string_view, FileIconGlyph> glyphs{
        {"text", {kAwesome, "\uF0F6", 16}},
        {"lock", {kAwesome, "\uF023", 17}},
        {"binary", {kAwesome, "\uF2DB", 16}},
        {"database", {kAwesome, "\uF1C0", 15}},
        {"config", {kAwesome, "\uF1DE", 15}},
        {"gear", {kAwesome, "\uF013", 16}},
        {"key", {kAwesome, "\uF084", 16}},
        {"ssh", {kAwesome, "\uF084", 16}},
        {"zip", {kAwesome, "\uF1C6", 16}},
        {"archive", {kAwesome, "\uF187", 15}},
        {"image", {kAwesome, "\uF1C5", 16}},
        {"audio", {kAwesome, "\uF1C7", 16}},
        {"video", {kAwesome, "\uF1C8", 16}},
        {"pdf", {kAwesome, "\uF1C1", 16}},
        {"word", {kAwesome, "\uF1C2", 16}},
        {"spreadsheet", {kAwesome, "\uF1C3", 16}},
        {"slides", {kAwesome, "\uF1C4", 16}},
        {"table", {kAwesome, "\uF0CE", 15}},
        {"font", {kAwesome, "\uF031", 14}},
        {"certificate", {kAwesome, "\uF0A3", 16}},
        {"git", {kAwesome, "\uF1D3", 16}},
        {"readme", {kAwesome, "\uF02D", 15}},
        {"license", {kAwesome, "\uF24E", 13}},
        {"changelog", {kAwesome, "\uF1DA", 16}},
        {"authors", {kAwesome, "\uF0C0", 15}},
        {"makefile", {kAwesome, "\uF0AD", 16}},
        {"cmake", {kAwesome, "\uF085", 13}},
        {"meson", {kAwesome, "\uF085", 13}},
        {"ansible", {kAwesome, "\uF0AE", 15}},
        {"ant", {kAwesome, "\uF188", 16}},
        {"docker", {kAwesome, "\uF1B2", 16}},
        {"ci", {kAwesome, "\uF0E8", 15}},
        {"test-js", {kAwesome, "\uF0C3", 16}},
        {"test-ts", {kAwesome, "\uF0C3", 16}},
        {"test-python", {kAwesome, "\uF0C3", 16}},
        {"test-go", {kAwesome, "\uF0C3", 16}},
        {"test-generic", {kAwesome, "\uF0C3", 16}},
        {"editorconfig", {kAwesome, "\uF1FC", 15}},
        {"env", {kAwesome, "\uF132", 15}},
        {"ignore", {kAwesome, "\uF070", 15}},
        {"log", {kAwesome, "\uF03A", 14}},
        {"java", {kAwesome, "\uF0F4", 16}},
        {"java-class", {kAwesome, "\uF0F4", 16}},
        {"ruby", {kAwesome, "\uF219", 15}},
        {"erb", {kAwesome, "\uF219", 15}},
        {"lua", {kAwesome, "\uF186", 16}},
        {"bat", {kAwesome, "\uF120", 15}},
        {"powershell", {kAwesome, "\uF120", 15}},
        {"shell", {kMdi, "\uF18D", 17}},
        {"package", {kMdi, "\uF3D3", 17}},
        {"npm", {kMdi, "\uF3D3", 17}},
        {"c", {kMdi, "\uF671", 18}},
        {"c-header", {kMdi, "\uF671", 18}},
        {"cpp", {kMdi, "\uF672", 18}},
        {"cpp-header", {kMdi, "\uF672", 18}},
        {"csharp", {kMdi, "\uF31B", 18}},
        {"js", {kMdi, "\uF31E", 18}},
        {"python", {kMdi, "\uF320", 18}},
        {"python-bytecode", {kMdi, "\uF320", 18}},
        {"php", {kMdi, "\uF31F", 18}},
        {"css", {kMdi, "\uF31C", 18}},
        {"sass", {kMdi, "\uF31C", 18}},
        {"html", {kMdi, "\uF31D", 18}},
        {"markdown", {kMdi, "\uF354", 18}},
        {"json", {kMdi, "\uF626", 17}},
        {"ts-config", {kMdi, "\uF626", 17}},
        {"xml", {kMdi, "\uF5C0", 17}},
        {"svg", {kMdi, "\uF55F", 17}},
        {"yaml", {kMdi, "\uF279", 17}},
        {"toml", {kMdi, "\uF493", 17}},
        {"sql", {kMdi, "\uF1B8", 17}},
        {"diff", {kMdi, "\uF55A", 17}},
        {"haskell", {kMdi, "\uF627", 17}},
        {"nix", {kMdi, "\uF627", 17}},
        {"asm", {kMdi, "\uF2DB", 17}},
        {"react", {kMdi, "\uF168", 17}},
        {"objc", {kMdi, "\uF035", 17}},
        {"swift", {kMdi, "\uF035", 17}},
        {"go", kCodeFile},
        {"rust", kCodeFile},
        {"ts", kCodeFile},
        {"typings", kCodeFile},
        {"kotlin", kCodeFile},
        {"scala", kCodeFile},
        {"dart", kCodeFile},
        {"r", kCodeFile},
        {"svelte", kCodeFile},
        {"proto", kCodeFile},
        {"graphql", kCodeFile},
        {"zig", kCodeFile},
        {"hcl", kCodeFile},
        {"elixir", kCodeFile},
        {"erlang", kCodeFile},
        {"perl", kCodeFile},
    };
    // Every call returns the same map, which C++ initialises once even if several threads arrive
    // together. References to its entries stay valid because nothing can modify it.
    return glyphs;
}

// In a name such as "dark-grey" the first word is the shade and not the window's scheme; each
// shade holds a pair of its own. The order within a pair matters: where the two values differ, the
// second is the darker one, as in "light-blue" with #9dc0ce and #6098b0. Many shades repeat one
// value, so a swapped pair would go unnoticed there. Blue, green, red and the other hues come in
// dark, medium and light, but grey has no light shade, so "light-grey" finds nothing.
const std::unordered_map<std::string_view, IconColorPair>& iconColors() {
    static const std::unordered_map<std::string_view, IconColorPair> colors{
        {"dark-blue", {"#46788d", "#46788d"}},     {"dark-cyan", {"#4d9085", "#4d9085"}},
        {"dark-green", {"#66783e", "#66783e"}},    {"dark-grey", {"#7f7f7f", "#595959"}},
        {"dark-maroon", {"#7c4426", "#573421"}},   {"dark-orange", {"#a35f27", "#a35f27"}},
        {"dark-pink", {"#cc00a3", "#b3008f"}},     {"dark-purple", {"#825078", "#825078"}},
        {"dark-red", {"#be2f31", "#742c2d"}},      {"dark-yellow", {"#ee9e2e", "#d88511"}},
        {"light-blue", {"#9dc0ce", "#6098b0"}},    {"light-cyan", {"#a7d0c9", "#6bb0a4"}},
        {"light-green", {"#b2c38b", "#a6ba7b"}},   {"light-maroon", {"#be7953", "#be7953"}},
        {"light-orange", {"#e1ad83", "#d99762"}},  {"light-pink", {"#ff4ddb", "#ff4ddb"}},
        {"light-purple", {"#c7a4c0", "#c7a4c0"}},  {"light-red", {"#c97071", "#c97071"}},
        {"light-yellow", {"#fae0bc", "#f1ad4f"}},  {"medium-blue", {"#6a9fb5", "#6a9fb5"}},
        {"medium-cyan", {"#75b5aa", "#75b5aa"}},   {"medium-green", {"#90a959", "#90a959"}},
        {"medium-grey", {"#7f7f7f", "#7f7f7f"}},   {"medium-maroon", {"#8f5536", "#8f5536"}},
        {"medium-orange", {"#d28445", "#d28445"}}, {"medium-pink", {"#ff00cc", "#ff00cc"}},
        {"medium-purple", {"#aa759f", "#aa759f"}}, {"medium-red", {"#ac4142", "#ac4142"}},
        {"medium-yellow", {"#f4bf75", "#ee9e2e"}},
    };
    // Shared and read-only like the glyph map, so callers can keep the reference instead of
    // copying the table.
    return colors;
}

}  // namespace tolva::app::fileicons
