#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/search.h"
#include "platform/terminal/terminal.h"
#include "platform/text/layout.h"
#include "platform/ui/color.h"
#include "platform/ui/element.h"
#include "platform/ui/window.h"

namespace tolva::platform::terminal {

// What a terminal is drawn in.
struct TerminalColors {
    ui::Color foreground, background, cursor, cursorText;
    ui::Color selection, selectionText;
    ui::Color match, matchText, selectedMatch, selectedMatchText;
    std::array<ui::Color, 16> palette;
    friend bool operator==(const TerminalColors&, const TerminalColors&) = default;
};

TerminalColors defaultDarkColors();
TerminalColors defaultLightColors();

struct TerminalFont {
    std::string family;  // empty: the system's monospace family
    float size = 13;
    int weight = 0;                     // 0: regular
    std::vector<std::string> features;  // OpenType switches: "-liga", "-calt"
    float cellWidth = 0;                // 0: the font's advance of "M"
    float lineHeight = 0;               // 0: the font's line height
    friend bool operator==(const TerminalFont&, const TerminalFont&) = default;
};

// The colour a cell's colour stands for: the default one, the 16 colours of
// the palette, the 6×6×6 cube and the grey ramp of xterm's 256, or itself.
ui::Color resolveColor(const CellColor& c, const TerminalColors& colors, bool foreground);

// The link text around column `col` of a line: a web or mail address, or a
// path (with ":line[:column]"), or empty.
std::string linkAt(std::string_view lineText, int col);

// A terminal drawn as a grid of cells and fed with the user's input. Held in
// a shared_ptr: the frame's closures refer to it weakly. UI thread only.
class TerminalView : public std::enable_shared_from_this<TerminalView> {
public:
    struct Callbacks {
        // The search status whenever it changed while building.
        std::function<void(const SearchStatus&)> onSearch;
        // Ctrl+wheel (steps, +1 larger) and Ctrl+0 (reset); true: handled,
        // so the view leaves its own font size alone.
        std::function<bool(int steps, bool reset)> onZoom;
        // Ctrl+click on a link; true: handled. Only while it is set are paths
        // detected as links.
        std::function<bool(const std::string& text)> openLink;
        // Where a declined web link goes (http, https, mailto only).
        std::function<void(std::string_view url)> openUrl;
    };

    explicit TerminalView(std::unique_ptr<Terminal> term);
    ~TerminalView();

    Terminal& terminal() { return *term_; }
    Callbacks callbacks;
    float paddingX = 10, paddingY = 6;
    // Output fed to the screen per frame before the rest waits for the next.
    std::chrono::nanoseconds feedBudget = std::chrono::milliseconds(4);

    void setColors(const TerminalColors& c);
    const TerminalColors& colors() const { return colors_; }
    void setFont(const TerminalFont& f);
    const TerminalFont& font() const { return font_; }

    void search(std::string_view text);
    void searchNext();
    void searchPrev();
    void endSearch();
    SearchStatus searchStatus() const { return search_.status(); }
    // Drops the scroll-back and the rows above the cursor's.
    bool clearScreen();
    // The selected text, its lines joined by "\n"; empty without a selection.
    std::string selectedText() const;
    // Lines scrolled back from the bottom.
    int scrolledBack() const { return scrollBack_; }

    // The element of this frame, keyed `key`: feeds output, fits the
    // terminal to its box, paints and takes input.
    ui::El build(ui::Context& ctx, ui::Key key);

    // Handling of one event against the element's box (for the element's
    // input handler).
    bool handle(const ui::Event& e, const ui::Rect& box, ui::Clipboard& clipboard);

private:
    struct Pos {
        std::int64_t line = 0;  // Screen::firstLine based
        int col = 0;
        friend auto operator<=>(const Pos&, const Pos&) = default;
    };
    struct Row {
        std::vector<Cell> cells;
        std::string text;
        std::vector<int> byteCol;  // column of each byte of `text`
        text::LayoutRef layout;
    };

    void measure(text::TextSystem& ts);
    void paint(ui::Painter& p, const ui::PaintArgs& a, bool focused, text::TextSystem& ts);
    void shapeRow(Row& row, text::TextSystem& ts);
    std::size_t topLine() const;
    std::optional<Pos> cellAt(ui::Point p, const ui::Rect& box, bool clampToGrid) const;
    bool key(const ui::KeyDown& k, ui::Clipboard& clipboard);
    bool pointer(const ui::Event& e, const ui::Rect& box);
    bool wheel(const ui::Wheel& w, const ui::Rect& box);
    void paste(std::string_view text);
    void send();
    void scrollTo(int back);
    // Scrolls the selected match into view.
    void reveal();
    void selectWord(const Pos& at, int clicks);

    std::unique_ptr<Terminal> term_;
    Search search_;
    SearchStatus lastStatus_;
    TerminalColors colors_ = defaultDarkColors();
    TerminalFont font_;
    text::TextStyle style_;
    std::uint64_t fontGeneration_ = ~0ull;
    float cellW_ = 8, cellH_ = 16, ascent_ = 12;
    bool measured_ = false;
    std::vector<Row> rows_;  // per visible row, reshaped only when its cells change
    int scrollBack_ = 0;
    std::optional<Pos> anchor_, focus_;
    bool selecting_ = false;
    int mouseButton_ = 0;  // the button reported to the program as held, 0 none
    std::string composing_;
    std::vector<Cell> scratch_;
    std::vector<ui::ColorRun> runs_;
};

}  // namespace tolva::platform::terminal
