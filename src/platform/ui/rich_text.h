#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/content_widths.h"
#include "platform/text/layout.h"
#include "platform/text/style.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"

// Rich paragraphs: one element whose spans differ in weight, slant, colour,
// background, underline and strikethrough, with inline code in the code font,
// links hit-tested by number and inline boxes (an image, a check box) that
// stand on the baseline and wrap with the words. The paragraph is shaped as a
// whole at the width its element had in the last layout and is built again
// when that width changes (`rebuildOnResize`), so wrapping, caching and
// selection rectangles are the text system's.
namespace tolva::platform::text {
class TextSystem;
}

namespace tolva::platform::ui {

class Context;

// How a span looks. Colours left unset take the paragraph's.
struct SpanLook {
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool underline = false;
    bool strike = false;
    Color color = {};
    Color background = {};
    std::uint32_t link = 0;  // 0: not a link
    friend bool operator==(const SpanLook&, const SpanLook&) = default;
};

// Where the lines stand in the paragraph's width.
enum class TextAlign : std::uint8_t { Start, Center, End };

// A decoration of a byte range.
struct TextMark {
    std::uint32_t from = 0, to = 0;
    Color background = {};
    Color line = {};  // of the underline and the strikethrough
    bool underline = false;
    bool strike = false;
    std::uint32_t link = 0;
};

// Collects a paragraph's spans, then builds its element.
class RichText {
public:
    // Inline code shorter than this stays in one piece in the code font; a
    // longer span wraps in the paragraph's font.
    static constexpr std::size_t kMaxCodeBox = 80;

    void add(std::string_view text, const SpanLook& look = {});
    // An inline box `size` large standing on the baseline; `content` is
    // placed over it.
    void addBox(El content, Size size);
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }

    // The least and the natural width of the paragraph in `font`, inline
    // code in `code` (text::ContentWidths): a box or a piece of inline code
    // never breaks.
    text::ContentWidths widths(Context& c, const Font& font, const Font& code) const;

    // The paragraph keyed `key`, as wide as its parent lets it be, in `font`
    // and `color`, inline code in `code`. A press on a link calls `onLink`
    // with its number.
    El build(Context& c, Key key, const Font& font, const Font& code, Color color,
             TextAlign align = TextAlign::Start, Fn<void(std::uint32_t)> onLink = {}) const;
    template <class F>
    El build(Context& c, Key key, const Font& font, const Font& code, Color color, TextAlign align,
             F&& onLink) const {
        return build(c, key, font, code, color, align,
                     Fn<void(std::uint32_t)>::make(frameArena(), std::forward<F>(onLink)));
    }

private:
    // A run of text, an inline box, or a piece of inline code drawn as a box.
    struct Item {
        enum class Kind : std::uint8_t { text, box, code } kind = Kind::text;
        std::uint32_t from = 0, to = 0;  // bytes of the text
        std::int32_t chars = 0;
        SpanLook look;
        El content;
        Size size;
    };

    // The items as the text system's spans; the code items' own layouts are
    // added to `codes` in order.
    std::vector<text::Span> spanList(text::TextSystem& ts, const text::TextStyle& codeStyle,
                                     std::vector<text::LayoutRef>& codes) const;

    std::string text_;
    std::vector<Item> items_;
    std::vector<std::string> code_;  // the texts of the code items, in order
};

// The link number under `local` (relative to the text's top left) of a
// shaped paragraph and its marks.
std::optional<std::uint32_t> linkAt(const text::Layout& l, const std::vector<TextMark>& marks,
                                    Point local);

}  // namespace tolva::platform::ui
