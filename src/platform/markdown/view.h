#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/markdown/document.h"
#include "platform/ui/theme.h"
#include "platform/ui/window.h"

// The Markdown view: a parsed document drawn into toolkit elements.
// Paragraphs and headings are rich paragraphs, one text element per block;
// code blocks take their colours from the theme's highlighter; images come
// only through the options' loader; raw HTML shows as its source text and
// links go to the link hook only, so nothing in a document runs.
namespace tolva::platform::markdown {

namespace ui = platform::ui;

// A colour of a code block up to byte `end`.
struct CodeColor {
    std::uint32_t end = 0;
    ui::Color color;
};

struct Theme {
    std::string fontFamily = "sans-serif";
    float fontSize = 14;
    std::string codeFamily = "monospace";
    float codeSize = 0;  // 0: 0.9 of the font size
    ui::Color text, muted, link, border, codeBackground, codeText, mention;
    std::array<ui::Color, 5> alerts;  // note, tip, important, warning, caution
    std::array<std::string, 5> alertTitles = {"Note", "Tip", "Important", "Warning", "Caution"};
    float blockSpacing = 1;  // between blocks, in font sizes
    std::array<float, 6> headingScale = {2, 1.5f, 1.25f, 1, 0.875f, 0.85f};
    std::array<float, 6> headingTop = {1.5f, 1.5f, 1.25f, 1, 1, 1};  // margins, in font sizes
    float imageMaxWidth = 640;
    // A code block's colours for its fence's language; none leaves it in `codeText`.
    std::function<std::vector<CodeColor>(std::string_view language, std::string_view code)>
        highlight;
};

// The view's theme for an interface theme.
Theme defaultTheme(const ui::Theme& t);

// An image as its loader has it.
struct Image {
    enum class State : std::uint8_t { loading, ready, failed };
    State state = State::loading;
    std::uint64_t id = 0;  // the window's image number once ready
    ui::Size size;
};

struct Options {
    const Theme* theme = nullptr;  // none: the default for the window's theme
    // A link was clicked.
    std::function<void(std::string_view target)> link;
    // Called for each top-level block before it is built; elements it adds
    // to `before` go above the block, and returning true means it built the
    // block itself.
    std::function<bool(ui::Context&, const Document&, std::size_t block,
                       std::vector<ui::El>& before)>
        block;
    // An image by its source text; none: images show their alt text.
    std::function<Image(std::string_view src)> image;
};

// The document's elements in a column; its paragraphs are keyed within `key`.
ui::El render(ui::Context& c, ui::Key key, const Document& doc, const Options& options);

// The same for a text, parsed again only when the text under `key` changed.
ui::El view(ui::Context& c, ui::Key key, std::string_view markdown, const Options& options);

}  // namespace tolva::platform::markdown
