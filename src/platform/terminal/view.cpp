/*
 * Shows a Terminal as a grid of cells and turns keys, text, pointer and wheel events into input
 * for its program. build is the hub: it measures the font, fits the terminal to the box, feeds
 * waiting output, steps the search and returns an element whose painter and input handler call
 * back into the view. Whatever divides by the cell size depends on measure having run first.
 * Selection and matches name lines by absolute number, dropped lines counted too, so they stay on
 * their text while the scroll-back moves; scrollBack_ is a distance from the bottom instead.
 */
#include "platform/terminal/view.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/utf8.h"
#include "platform/text/text_system.h"
#include "platform/ui/display_list.h"

namespace tolva::platform::terminal {

namespace {

using ui::Color;

constexpr int kWheelLines = 3;

Color hex(std::uint32_t v) {
    return Color::rgb(v);
}

// Non-ASCII characters all count as word characters, and so does path punctuation, so a double
// click takes a path such as ~/src/a.txt in one piece.
bool isWordChar(char32_t c) {
    return c > 0x7f || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '_' || c == '-' || c == '.' || c == '/' || c == '~';
}

// Characters a link or a path may hold.
bool isLinkChar(char c) {
    // Compared as unsigned: where char is signed, the bytes of a UTF-8 sequence would be negative
    // and fail the test against the space.
    auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7f) return false;
    return std::string_view("\"'`<>()[]{}|").find(c) == std::string_view::npos;
}

// Changes ASCII letters only, so the bytes of multi-byte characters pass through untouched.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isWebLink(std::string_view s) {
    auto l = lowerAscii(s.substr(0, 8));
    return l.starts_with("http://") || l.starts_with("https://") || l.starts_with("mailto:");
}

std::uint8_t termMods(ui::Mods m) {
    return static_cast<std::uint8_t>(((m & ui::mods::Shift) ? termmods::Shift : 0) |
                                     ((m & ui::mods::Alt) ? termmods::Alt : 0) |
                                     ((m & ui::mods::Ctrl) ? termmods::Ctrl : 0));
}

// Empty for keys that stand for a character, which leaves them to keyChar or to the text event. F1
// to F12 all give Function; the number is worked out by the caller.
std::optional<TermKey> termKey(ui::KeyCode k) {
    namespace keys = ui::keys;
    switch (k) {
        case keys::Enter:
            return TermKey::Enter;
        case keys::Tab:
            return TermKey::Tab;
        case keys::Backspace:
            return TermKey::Backspace;
        case keys::Escape:
            return TermKey::Escape;
        case keys::Up:
            return TermKey::Up;
        case keys::Down:
            return TermKey::Down;
        case keys::Left:
            return TermKey::Left;
        case keys::Right:
            return TermKey::Right;
        case keys::Insert:
            return TermKey::Insert;
        case keys::Delete:
            return TermKey::Delete;
        case keys::Home:
            return TermKey::Home;
        case keys::End:
            return TermKey::End;
        case keys::PageUp:
            return TermKey::PageUp;
        case keys::PageDown:
            return TermKey::PageDown;
        default:
            break;
    }
    if (k >= keys::F1 && k <= keys::F12) return TermKey::Function;
    return std::nullopt;
}

// The character a key gives with Ctrl or Alt held (no text arrives then).
char32_t keyChar(ui::KeyCode k) {
    namespace keys = ui::keys;
    // Relies on letter and digit codes being consecutive. Letters come out in lower case; the
    // caller applies Shift.
    if (k >= keys::A && k <= keys::Z) return U'a' + (k - keys::A);
    if (k >= keys::Digit0 && k <= keys::Digit9) return U'0' + (k - keys::Digit0);
    switch (k) {
        case keys::Space:
            return U' ';
        case keys::LeftBracket:
            return U'[';
        case keys::RightBracket:
            return U']';
        case keys::Backslash:
            return U'\\';
        case keys::Slash:
            return U'/';
        case keys::Minus:
            return U'-';
        case keys::Equals:
            return U'=';
        case keys::Period:
            return U'.';
        case keys::Comma:
            return U',';
        case keys::Semicolon:
            return U';';
        case keys::Apostrophe:
            return U'\'';
        case keys::Grave:
            return U'`';
        default:
            // 0 tells the caller that the key has no character and should stay unhandled.
            return 0;
    }
}

}  // namespace

TerminalColors defaultDarkColors() {
    TerminalColors c;
    c.foreground = hex(0xd4d4d4);
    c.background = hex(0x1e1e1e);
    c.cursor = hex(0xd4d4d4);
    c.cursorText = hex(0x1e1e1e);
    c.selection = Color::rgb(0x264f78);
    c.selectionText = hex(0xffffff);
    // Partly transparent: paint uses it in place of the cell's own background, so it blends with
    // the base colour filled below.
    c.match = Color::rgb(0x623315, 200);
    c.matchText = hex(0xffffff);
    c.selectedMatch = Color::rgb(0xa8ac94);
    c.selectedMatchText = hex(0x000000);
    // The eight normal colours, then their bright forms, in the order of the terminal indices 0 to
    // 15, which resolveColor uses directly.
    c.palette = {hex(0x000000), hex(0xcd3131), hex(0x0dbc79), hex(0xe5e510),
                 hex(0x2472c8), hex(0xbc3fbc), hex(0x11a8cd), hex(0xe5e5e5),
                 hex(0x666666), hex(0xf14c4c), hex(0x23d18b), hex(0xf5f543),
                 hex(0x3b8eea), hex(0xd670d6), hex(0x29b8db), hex(0xffffff)};
    return c;
}

TerminalColors defaultLightColors() {
    TerminalColors c;
    c.foreground = hex(0x333333);
    c.background = hex(0xffffff);
    c.cursor = hex(0x333333);
    c.cursorText = hex(0xffffff);
    c.selection = Color::rgb(0xadd6ff);
    c.selectionText = hex(0x000000);
    c.match = Color::rgb(0xf8c9ab, 200);
    c.matchText = hex(0x000000);
    c.selectedMatch = Color::rgb(0xa8ac94);
    c.selectedMatchText = hex(0x000000);
    c.palette = {hex(0x000000), hex(0xcd3131), hex(0x00bc00), hex(0x949800),
                 hex(0x0451a5), hex(0xbc05bc), hex(0x0598bc), hex(0x555555),
                 hex(0x666666), hex(0xcd3131), hex(0x14ce14), hex(0xb5ba00),
                 hex(0x0451a5), hex(0xbc05bc), hex(0x0598bc), hex(0xa5a5a5)};
    return c;
}

// Indices below 16 come from the palette; 16 to 231 form a 6x6x6 colour cube, 232 to 255 a grey
// ramp. Index 208 gives 192 in the cube: red 192/36 = 5, green 32 % 6 = 2, blue 0, which is 255,
// 135, 0. The ramp runs from 8 to 238 in steps of 10. `foreground` matters for the default colour
// alone.
ui::Color resolveColor(const CellColor& c, const TerminalColors& colors, bool foreground) {
    switch (c.kind) {
        case CellColor::Kind::Default:
            return foreground ? colors.foreground : colors.background;
        case CellColor::Kind::Rgb:
            return Color{c.r, c.g, c.b, 255};
        case CellColor::Kind::Indexed:
            break;
    }
    int i = c.index;
    if (i < 16) return colors.palette[static_cast<std::size_t>(i)];
    if (i < 232) {
        i -= 16;
        auto level = [](int v) { return static_cast<std::uint8_t>(v == 0 ? 0 : 55 + v * 40); };
        return Color{level(i / 36), level(i / 6 % 6), level(i % 6), 255};
    }
    auto grey = static_cast<std::uint8_t>(8 + (i - 232) * 10);
    return Color{grey, grey, grey, 255};
}

// Takes the unbroken run of link characters around the column, then cuts trailing punctuation. In
// "see src/main.cpp:12, ok" column 8 finds "src/main.cpp:12,", and the comma goes while the line
// number stays. What is left must be a web link or hold a slash or a dot; a plain word gives an
// empty result.
std::string linkAt(std::string_view line, int col) {
    // Columns and bytes agree for the ASCII a link is made of; elsewhere
    // the column is found by counting characters.
    std::size_t at = 0;
    for (int c = 0; c < col && at < line.size(); ++c)
        at += static_cast<std::size_t>(std::max(1, utf8::decode(line.substr(at)).size));
    if (at >= line.size() || !isLinkChar(line[at])) return {};
    std::size_t from = at, to = at;
    while (from > 0 && isLinkChar(line[from - 1]))
        --from;
    while (to < line.size() && isLinkChar(line[to]))
        ++to;
    auto text = line.substr(from, to - from);
    // Sentence punctuation after a link is not part of it.
    while (!text.empty() && std::string_view(".,;:!?").find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    // A run of nothing but punctuation, such as "...", ends up empty here.
    if (text.empty()) return {};
    if (isWebLink(text)) return std::string(text);
    // A path: something with a slash or a dot in it.
    if (text.find('/') == std::string_view::npos && text.find('.') == std::string_view::npos)
        return {};
    return std::string(text);
}

TerminalView::TerminalView(std::unique_ptr<Terminal> term) : term_(std::move(term)) {}

TerminalView::~TerminalView() = default;

// The cached rows stay valid: their layouts hold glyph positions, and colours are looked up on
// each paint.
void TerminalView::setColors(const TerminalColors& c) {
    colors_ = c;
}

void TerminalView::setFont(const TerminalFont& f) {
    // An equal font keeps the measurements and the shaped rows, so the call is cheap to repeat.
    if (f == font_) return;
    font_ = f;
    measured_ = false;
    rows_.clear();
}

// Does its work again only after setFont or when the text system's font generation has moved on.
// The rows are dropped with it, because their glyphs were placed with the old cell width.
void TerminalView::measure(text::TextSystem& ts) {
    if (measured_ && fontGeneration_ == ts.fontGeneration()) return;
    style_ = text::TextStyle{};
    style_.family = font_.family.empty() ? "monospace" : font_.family;
    style_.size = font_.size > 0 ? font_.size : text::kDefaultSize;
    style_.weight = font_.weight;
    std::string features;
    for (const auto& f : font_.features) {
        if (!features.empty()) features += ',';
        features += f;
    }
    style_.features = features;
    auto m = ts.metrics(style_);
    auto probe = ts.shape("M", style_);
    // The advance of one "M" stands for the whole font. If shaping fails, 0.6 of the size is used,
    // so size 10 gives cells 6 wide.
    float advance = probe && !probe->lines().empty() ? probe->width() : style_.size * 0.6f;
    // A configured size wins over a measured one. Measured sizes are at least 1, so later
    // divisions by the cell size don't meet zero.
    cellW_ = font_.cellWidth > 0 ? font_.cellWidth : std::max(1.f, advance);
    cellH_ = font_.lineHeight > 0 ? font_.lineHeight : std::max(1.f, std::ceil(m.lineHeight));
    // Spare height is split evenly above and below the text: a cell of 20 around a line of 16
    // moves the baseline down by 2. A cell lower than the line leaves the baseline alone.
    ascent_ = m.ascent + std::max(0.f, (cellH_ - m.lineHeight) / 2);
    fontGeneration_ = ts.fontGeneration();
    measured_ = true;
    rows_.clear();
}

// An index counted from the oldest line still held, not an absolute number. With 100 lines, 24
// rows and 10 scrolled back, it is 66. The distance is limited again here, since the scroll-back
// may have shrunk since scrollTo.
std::size_t TerminalView::topLine() const {
    const auto& s = term_->screen();
    auto rows = static_cast<std::size_t>(s.rows());
    auto back = static_cast<std::size_t>(scrollBack_);
    return s.lineCount() - rows - std::min(back, s.scrollbackLines());
}

// 0 follows the live screen at the bottom; larger values go back in time, up to the oldest line
// held.
void TerminalView::scrollTo(int back) {
    scrollBack_ = std::clamp(back, 0, static_cast<int>(term_->screen().scrollbackLines()));
}

// Shapes the row as one string, then moves each glyph back to the cell it came from. byteCol links
// the two: it holds a column for every byte of the text, and a glyph's cluster is a byte offset
// into that text. paint uses the same table to place its colour runs.
void TerminalView::shapeRow(Row& row, text::TextSystem& ts) {
    row.text.clear();
    row.byteCol.clear();
    std::vector<text::Span> spans;
    int chars = 0;
    std::uint8_t lastStyle = 0;
    for (std::size_t col = 0; col < row.cells.size(); ++col) {
        const Cell& c = row.cells[col];
        // The second half of a wide character has no text of its own.
        if (c.width == 0) continue;
        std::uint8_t st = c.attrs & (attrs::Bold | attrs::Italic);
        // A span is written when the style changes, and holds the character count where it ends.
        // Two plain characters followed by two bold ones give an end at 2 and, after the loop, an
        // end at 4. Without the test on chars, a row that starts bold would open with an empty
        // span.
        if (st != lastStyle && chars > 0) {
            spans.push_back({chars, (lastStyle & attrs::Bold) ? text::kBoldWeight : 0,
                             (lastStyle & attrs::Italic) != 0});
        }
        lastStyle = st;
        utf8::append(row.text, c.ch == 0 ? U' ' : c.ch);
        // resize fills in only the bytes just added: a three-byte character in column 2 adds three
        // entries of 2.
        row.byteCol.resize(row.text.size(), static_cast<int>(col));
        ++chars;
    }
    // Plain text at the end of the row needs no closing span.
    if (lastStyle != 0)
        spans.push_back({chars, (lastStyle & attrs::Bold) ? text::kBoldWeight : 0,
                         (lastStyle & attrs::Italic) != 0});
    auto shaped = ts.shape(row.text, style_, text::encodeSpans(spans));
    if (!shaped || shaped->lines().empty()) {
        row.layout = shaped;
        return;
    }
    // Every glyph at its cell, whatever its advance; one wider or narrower
    // than its cells (a fallback font's) is centred in them.
    std::vector<text::Line> lines(shaped->lines().begin(), shaped->lines().end());
    for (auto& line : lines) {
        line.runs.clear();
        for (auto& g : line.glyphs) {
            auto b = static_cast<std::size_t>(std::clamp<std::int32_t>(
                g.cluster, 0, static_cast<std::int32_t>(row.byteCol.size()) - 1));
            int col = row.byteCol.empty() ? 0 : row.byteCol[b];
            int span = row.cells[static_cast<std::size_t>(col)].width == 2 ? 2 : 1;
            // With cells 8 wide, a wide character has 16; a glyph that advances 14 starts 1 to the
            // right of its column.
            g.x = static_cast<float>(col) * cellW_ + (span * cellW_ - g.advance) / 2;
            // A glyph that fits its cells gets the exact column position, free of the small
            // remainder the centring would leave.
            if (std::abs(g.advance - span * cellW_) < 0.01f) g.x = static_cast<float>(col) * cellW_;
        }
        line.width = static_cast<float>(row.cells.size()) * cellW_;
    }
    row.layout = std::make_shared<text::Layout>(row.text, std::move(lines));
}

// Draws from the back forwards: the base fill, then for each row backgrounds, text and lines, and
// last the cursor with any text being composed. It reads the screen without feeding it, and
// reshapes a row only when its cells differ from the ones drawn last.
void TerminalView::paint(ui::Painter& p, const ui::PaintArgs& a, bool focused,
                         text::TextSystem& ts) {
    const auto& s = term_->screen();
    float x0 = a.box.x + paddingX, y0 = a.box.y + paddingY;
    // A screen in reverse video comes with its cells reversed; what lies
    // around them (the padding, columns past a program's narrower width)
    // follows.
    const Color base = s.reverseVideo() ? colors_.foreground : colors_.background;
    p.fill(a.box, base);
    auto top = topLine();
    auto first = static_cast<std::int64_t>(s.firstLine());
    // One cache entry per screen row, not per line of history; a row that now shows another line
    // is found out by comparing its cells.
    rows_.resize(static_cast<std::size_t>(s.rows()));
    // Dragging can go either way, so the ends are put in order here. The range is half open: the
    // cell at selTo isn't part of it.
    auto selFrom = anchor_ && focus_ ? std::min(*anchor_, *focus_) : Pos{};
    auto selTo = anchor_ && focus_ ? std::max(*anchor_, *focus_) : Pos{};
    bool hasSel = anchor_ && focus_ && selFrom != selTo;
    auto matches = search_.matches();
    auto chosen = search_.selected();
    // The cursor belongs to the live screen, so it isn't drawn while the view is scrolled back.
    bool cursorShown = s.cursorVisible() && scrollBack_ == 0;

    for (int r = 0; r < s.rows(); ++r) {
        auto li = top + static_cast<std::size_t>(r);
        auto lineNo = first + static_cast<std::int64_t>(li);
        s.line(li, scratch_);
        // Brings the line to the screen's width, so that each column up to cols has a cell to
        // read.
        scratch_.resize(static_cast<std::size_t>(s.cols()));
        Row& row = rows_[static_cast<std::size_t>(r)];
        if (!row.layout || row.cells != scratch_) {
            row.cells = scratch_;
            shapeRow(row, ts);
        }
        float y = y0 + static_cast<float>(r) * cellH_;
        int cols = static_cast<int>(row.cells.size());

        // Per cell: the background and the text colour with everything laid over it.
        auto colorsAt = [&](int col) {
            const Cell& c = row.cells[static_cast<std::size_t>(col)];
            Color fg = resolveColor(c.fg, colors_, true);
            Color bg = resolveColor(c.bg, colors_, false);
            // Swapped after both are resolved, so that default colours trade places too.
            if (c.attrs & attrs::Reverse) std::swap(fg, bg);
            Pos here{lineNo, col};
            for (const auto& m : matches) {
                if (static_cast<std::int64_t>(m.line) == lineNo && col >= m.col &&
                    col < m.col + m.cols) {
                    bool sel = chosen && *chosen == m;
                    bg = sel ? colors_.selectedMatch : colors_.match;
                    fg = sel ? colors_.selectedMatchText : colors_.matchText;
                }
            }
            if (hasSel && here >= selFrom && here < selTo) {
                bg = colors_.selection;
                fg = colors_.selectionText;
            }
            // The block cursor is just a pair of colours for its cell, which keeps the character
            // readable on it. The other shapes, and the outline without focus, are drawn after the
            // rows.
            if (cursorShown && focused && s.cursorShape() == CursorShape::Block &&
                r == s.cursorRow() && col == s.cursorCol()) {
                bg = colors_.cursor;
                fg = colors_.cursorText;
            }
            return std::pair{bg, fg};
        };

        // Merged backgrounds.
        int runStart = 0;
        Color runColor = base;
        std::vector<Color> fgs(static_cast<std::size_t>(cols));
        // Goes one step past the last column to close the open run. With cells base, base, red,
        // red, base, the step at column 4 fills one rectangle from column 2, two cells wide. Runs
        // in the base colour are skipped, as the box already has it.
        for (int col = 0; col <= cols; ++col) {
            Color bg = base;
            if (col < cols) {
                auto [b, f] = colorsAt(col);
                bg = b;
                fgs[static_cast<std::size_t>(col)] = f;
            }
            if (col == cols || bg != runColor) {
                if (runColor != base && col > runStart)
                    p.fill({x0 + static_cast<float>(runStart) * cellW_, y,
                            static_cast<float>(col - runStart) * cellW_, cellH_},
                           runColor);
                runStart = col;
                runColor = bg;
            }
        }
        // Foregrounds as colour runs over the row's layout.
        runs_.clear();
        for (std::size_t b = 0; b < row.byteCol.size(); ++b) {
            // Further bytes of the same character; a colour run has to start at a character's
            // first byte.
            if (b > 0 && row.byteCol[b] == row.byteCol[b - 1]) continue;
            Color fg = fgs[static_cast<std::size_t>(row.byteCol[b])];
            // Neighbours of one colour share a run, so a plain row needs a single entry.
            if (runs_.empty() || runs_.back().color != fg)
                runs_.push_back({static_cast<std::uint32_t>(b), fg});
        }
        if (row.layout && !runs_.empty())
            p.text({x0, y + ascent_}, row.layout, ui::Font{style_.family, style_.size}, runs_,
                   {x0, x0 + static_cast<float>(cols) * cellW_});
        // Lines through and under the text.
        for (int col = 0; col < cols; ++col) {
            const Cell& c = row.cells[static_cast<std::size_t>(col)];
            float cx = x0 + static_cast<float>(col) * cellW_;
            float w = cellW_ * (c.width == 2 ? 2 : 1);
            Color fg = fgs[static_cast<std::size_t>(col)];
            if (c.attrs & attrs::Underline) p.fill({cx, y + ascent_ + 1, w, 1}, fg);
            if (c.attrs & attrs::Strike) p.fill({cx, y + std::round(ascent_ * 0.65f), w, 1}, fg);
        }
    }

    if (cursorShown) {
        float cx = x0 + static_cast<float>(s.cursorCol()) * cellW_;
        float cy = y0 + static_cast<float>(s.cursorRow()) * cellH_;
        // Over a wide character the cursor covers both cells.
        Cell under = s.cell(s.cursorRow(), s.cursorCol());
        float w = cellW_ * (under.width == 2 ? 2 : 1);
        // Without focus the cursor is an outline, whatever shape the program chose.
        if (!focused) {
            p.fillBorder({cx, cy, w, cellH_}, 1, {}, Color{}, colors_.cursor);
        } else if (s.cursorShape() == CursorShape::Underline) {
            p.fill({cx, cy + cellH_ - 2, w, 2}, colors_.cursor);
        } else if (s.cursorShape() == CursorShape::Bar) {
            p.fill({cx, cy, 2, cellH_}, colors_.cursor);
        }
        // Text still being composed isn't on the screen yet, so it is painted over the cells from
        // the cursor on, with a background of its own and an underline.
        if (!composing_.empty()) {
            auto marked = ts.shape(composing_, style_);
            if (marked && !marked->lines().empty()) {
                p.fill({cx, cy, marked->width(), cellH_}, colors_.background);
                p.text({cx, cy + ascent_}, marked, ui::Font{style_.family, style_.size},
                       colors_.foreground);
                p.fill({cx, cy + cellH_ - 1, marked->width(), 1}, colors_.foreground);
            }
        }
    }
}

// The order counts: the cell size is needed to fit the grid, and the new size is set before output
// is fed, so that this output is laid out for it. The search comes after the feed and so sees the
// lines just added.
ui::El TerminalView::build(ui::Context& ctx, ui::Key key) {
    measure(ctx.textSystem());
    auto& s = term_->screen();
    ui::Rect box = ctx.boundsOf(key);
    // A box without area says nothing about the size, so the terminal keeps the one it has.
    if (box.w > 0 && box.h > 0) {
        // Only whole cells count: 805 usable pixels at 8 per cell give 100 columns. The lower
        // limit of 1 matters because resize ignores sizes of zero or less.
        int cols = std::max(1, static_cast<int>((box.w - 2 * paddingX) / cellW_));
        int rows = std::max(1, static_cast<int>((box.h - 2 * paddingY) / cellH_));
        term_->resize(rows, cols);
    }
    // Taken before the feed, so that a change can be told afterwards.
    auto version = s.version();
    // Output left when the budget runs out is fed in the next build, which this asks for, so a
    // flood doesn't hold up the frame.
    if (term_->pump(feedBudget)) ctx.rebuild();
    // New output may have left fewer lines to scroll through, so the distance is limited again.
    if (s.version() != version && scrollBack_ > 0) scrollTo(scrollBack_);
    if (search_.active() && search_.step(s, 2000)) ctx.rebuild();
    auto status = search_.status();
    // Reported on change only, or each rebuild would call onSearch with the same status.
    if (status != lastStatus_) {
        lastStatus_ = status;
        if (callbacks.onSearch) callbacks.onSearch(status);
    }

    bool focused = ctx.hasFocus(key);
    // The element's painter and handler may be called after the view is gone; they then find
    // nothing to lock and do nothing. This needs the view to be owned by a shared_ptr, since
    // otherwise the weak pointer is empty from the start.
    std::weak_ptr<TerminalView> weak = weak_from_this();
    // Held as plain pointers, so the text system and the clipboard must outlive the element.
    text::TextSystem* ts = &ctx.textSystem();
    ui::Clipboard* clipboard = &ctx.clipboard();
    float caretX = paddingX + static_cast<float>(s.cursorCol()) * cellW_;
    float caretY = paddingY + static_cast<float>(s.cursorRow()) * cellH_;
    return ui::painter([weak, focused, ts](ui::Painter& p, const ui::PaintArgs& a) {
               if (auto self = weak.lock()) self->paint(p, a, focused, *ts);
           })
        .key(key)
        .focusable()
        .noFocusRing()
        .textInput(true, ui::Rect{caretX, caretY, cellW_, cellH_})
        .cursor(ui::Cursor::Text)
        .rebuildOnResize()
        .clip()
        .role(ui::Role::TextInput)
        .onInput([weak, clipboard](const ui::Event& e, const ui::Rect& b) {
            auto self = weak.lock();
            return self && self->handle(e, b, *clipboard);
        });
}

void TerminalView::send() {
    term_->flushInput();
}

// Goes through the screen rather than straight to the terminal, because the screen knows whether
// the program asked for bracketed paste.
void TerminalView::paste(std::string_view text) {
    if (text.empty()) return;
    scrollTo(0);
    term_->screen().paste(text);
    send();
}

// The view's own shortcuts come first, then keys with a name, then characters with Ctrl or Alt.
// False leaves a plain character to arrive as a text event, which handle passes on; answering true
// for it here would claim a key that wasn't sent.
bool TerminalView::key(const ui::KeyDown& k, ui::Clipboard& clipboard) {
    namespace keys = ui::keys;
    namespace mods = ui::mods;
    auto& s = term_->screen();
    // Other modifier bits are dropped, so that the exact comparisons below still hold when one is
    // set.
    ui::Mods m = k.mods & (mods::Shift | mods::Ctrl | mods::Alt);
    auto code = k.code();
    if (m == (mods::Ctrl | mods::Shift) && code == keys::C) {
        auto text = selectedText();
        if (!text.empty()) clipboard.setText(text);
        // Handled even with nothing selected, so the shortcut doesn't fall through and reach the
        // program as a control character.
        return true;
    }
    if (m == (mods::Ctrl | mods::Shift) && code == keys::V) {
        paste(clipboard.text());
        return true;
    }
    // In the alternate screen the key goes on to the program instead.
    if (m == mods::Shift && (code == keys::PageUp || code == keys::PageDown) && !s.altScreen()) {
        // One line stays in view as an anchor: 24 rows scroll by 23.
        int page = std::max(1, s.rows() - 1);
        scrollTo(scrollBack_ + (code == keys::PageUp ? page : -page));
        return true;
    }
    // Without a zoom callback the key falls through and is sent to the program.
    if (m == mods::Ctrl && code == keys::Digit0 && callbacks.onZoom) {
        return callbacks.onZoom(0, true);
    }
    if (auto tk = termKey(code)) {
        // The distance from F1 plus one, so F3 gives 3; other keys carry 0.
        int number = *tk == TermKey::Function ? code - keys::F1 + 1 : 0;
        // A key for the program brings the live screen back and drops the selection.
        scrollTo(0);
        anchor_.reset();
        focus_.reset();
        s.key(*tk, termMods(m), number);
        send();
        return true;
    }
    // With Ctrl or Alt no text arrives: the key gives its character here.
    if (m & (mods::Ctrl | mods::Alt)) {
        char32_t c = keyChar(code);
        if (c == 0) return false;
        // Shift is already in the capital letter, so it is taken out of the modifiers passed on
        // below.
        if ((m & mods::Shift) && c >= U'a' && c <= U'z') c = c - U'a' + U'A';
        scrollTo(0);
        s.unichar(c, termMods(m & ~mods::Shift));
        send();
        return true;
    }
    return false;
}

// The column is a boundary between cells, rounded to the nearest: 3.4 cells from the left gives 3,
// and 3.6 gives 4. It can equal the column count, meaning the end of the row. With clampToGrid
// false a point outside the grid gives nothing; with it true there is always a position.
std::optional<TerminalView::Pos> TerminalView::cellAt(ui::Point p, const ui::Rect& box,
                                                      bool clampToGrid) const {
    const auto& s = term_->screen();
    float fx = (p.x - box.x - paddingX) / cellW_;
    float fy = (p.y - box.y - paddingY) / cellH_;
    int col = static_cast<int>(std::floor(fx + 0.5f));  // a boundary between cells
    int row = static_cast<int>(std::floor(fy));
    if (!clampToGrid && (fx < 0 || fy < 0 || row >= s.rows() || fx >= s.cols()))
        return std::nullopt;
    row = std::clamp(row, 0, s.rows() - 1);
    col = std::clamp(col, 0, s.cols());
    // Made absolute, so the position still names the same line after older ones are dropped.
    auto line = static_cast<std::int64_t>(s.firstLine() + topLine()) + row;
    return Pos{line, col};
}

// Two clicks take the word around the position, three or more the whole line. In "ls ~/src now"
// column 5 selects from 3 up to, but not including, 8. When the line is gone or the cell isn't
// part of a word, anchor_ and focus_ stay as the caller left them.
void TerminalView::selectWord(const Pos& at, int clicks) {
    const auto& s = term_->screen();
    auto index = at.line - static_cast<std::int64_t>(s.firstLine());
    if (index < 0 || index >= static_cast<std::int64_t>(s.lineCount())) return;
    std::vector<Cell> cells;
    s.line(static_cast<std::size_t>(index), cells);
    int n = static_cast<int>(cells.size());
    if (clicks >= 3) {
        anchor_ = Pos{at.line, 0};
        focus_ = Pos{at.line, n};
        return;
    }
    // The position may be the boundary after the last cell, which has no cell of its own.
    int col = std::clamp(at.col, 0, std::max(0, n - 1));
    if (n == 0 || !isWordChar(cells[static_cast<std::size_t>(col)].ch)) return;
    int from = col, to = col + 1;
    while (from > 0 && isWordChar(cells[static_cast<std::size_t>(from - 1)].ch))
        --from;
    // The second half of a wide character is stepped over, so that it doesn't end the word.
    while (to < n && (isWordChar(cells[static_cast<std::size_t>(to)].ch) ||
                      cells[static_cast<std::size_t>(to)].width == 0))
        ++to;
    anchor_ = Pos{at.line, from};
    focus_ = Pos{at.line, to};
}

// A press decides who owns the gesture. If the program asked for the mouse and Shift isn't held,
// the press is reported and mouseButton_ keeps the later moves and the release with the program;
// otherwise a primary press starts a selection, which selecting_ carries until the release.
bool TerminalView::pointer(const ui::Event& e, const ui::Rect& box) {
    auto& s = term_->screen();
    // Cuts off to the cell under the pointer, where cellAt rounds to the nearest boundary between
    // cells.
    auto reportCell = [&](ui::Point p) {
        int col = static_cast<int>((p.x - box.x - paddingX) / cellW_);
        int row = static_cast<int>((p.y - box.y - paddingY) / cellH_);
        return std::pair{row, col};
    };
    if (const auto* d = std::get_if<ui::PointerDown>(&e)) {
        bool report = s.mouseMode() != MouseMode::None && !(d->mods & ui::mods::Shift);
        if (report) {
            auto [row, col] = reportCell(d->pos);
            s.mouseMove(row, col, termMods(d->mods));
            // The numbers the screen expects; with 0, for another button, only the position is
            // passed on.
            mouseButton_ = d->button == ui::buttons::Primary     ? 1
                           : d->button == ui::buttons::Middle    ? 2
                           : d->button == ui::buttons::Secondary ? 3
                                                                 : 0;
            if (mouseButton_) s.mouseButton(mouseButton_, true, termMods(d->mods));
            send();
            return true;
        }
        if (d->button != ui::buttons::Primary) return false;
        // openLink is asked first; a web link it turns down goes to openUrl. A path without
        // openLink, or a spot with no link, goes on to an ordinary selection.
        if ((d->mods & ui::mods::Ctrl) && d->clicks == 1) {
            if (auto at = cellAt(d->pos, box, false)) {
                auto index = at->line - static_cast<std::int64_t>(s.firstLine());
                auto text =
                    linkAt(s.lineText(static_cast<std::size_t>(index)),
                           std::max(0, static_cast<int>((d->pos.x - box.x - paddingX) / cellW_)));
                bool web = isWebLink(text);
                if (!text.empty() && (web || callbacks.openLink)) {
                    bool handled = callbacks.openLink && callbacks.openLink(text);
                    if (!handled && web && callbacks.openUrl) callbacks.openUrl(text);
                    return true;
                }
            }
        }
        auto at = cellAt(d->pos, box, true);
        // Both ends at one spot count as no selection, so a plain click clears the old one.
        anchor_ = at;
        focus_ = at;
        selecting_ = true;
        if (d->clicks >= 2 && at) selectWord(*at, d->clicks);
        return true;
    }
    if (const auto* m = std::get_if<ui::PointerMove>(&e)) {
        if (mouseButton_ || (s.mouseMode() == MouseMode::Move && !(m->mods & ui::mods::Shift))) {
            // The program wants clicks only, so the move is used up without a report.
            if (s.mouseMode() == MouseMode::Click) return true;
            auto [row, col] = reportCell(m->pos);
            s.mouseMove(row, col, termMods(m->mods));
            send();
            return true;
        }
        if (selecting_ && anchor_) {
            focus_ = cellAt(m->pos, box, true);
            return true;
        }
        return false;
    }
    if (const auto* u = std::get_if<ui::PointerUp>(&e)) {
        // The release goes wherever the press went, even if the program has changed its mouse mode
        // in between.
        if (mouseButton_) {
            auto [row, col] = reportCell(u->pos);
            s.mouseMove(row, col, termMods(u->mods));
            s.mouseButton(mouseButton_, false, termMods(u->mods));
            mouseButton_ = 0;
            send();
            return true;
        }
        if (selecting_) {
            selecting_ = false;
            // After a double or triple click the ends are already set; taking the pointer's place
            // would shrink the word or line again.
            if (u->clicks < 2) focus_ = cellAt(u->pos, box, true);
            return true;
        }
    }
    return false;
}

// Tried in this order: zoom with Ctrl, a report to a program that uses the mouse, arrow keys in
// the alternate screen, and last the view's own scroll-back. Shift skips the report.
bool TerminalView::wheel(const ui::Wheel& w, const ui::Rect& box) {
    auto& s = term_->screen();
    if (w.delta.y == 0) return false;
    int steps = w.delta.y < 0 ? 1 : -1;  // away from the user: larger, or back in time
    if (w.mods & ui::mods::Ctrl) {
        return callbacks.onZoom && callbacks.onZoom(steps, false);
    }
    // Devices that give no ticks have them worked out from pixels.
    float ticks = w.ticks.y != 0 ? w.ticks.y : w.delta.y / ui::kWheelPixelsPerTick;
    // One tick gives 3 lines. A tenth of a tick gives 0.3, which rounds to 0 and is raised to 1,
    // so a small movement still has an effect.
    int lines = std::max(1, static_cast<int>(std::round(std::abs(ticks) * kWheelLines)));
    if (s.mouseMode() != MouseMode::None && !(w.mods & ui::mods::Shift)) {
        int row = static_cast<int>((w.pos.y - box.y - paddingY) / cellH_);
        int col = static_cast<int>((w.pos.x - box.x - paddingX) / cellW_);
        s.mouseMove(row, col, termMods(w.mods));
        // The wheel is reported as buttons 4 and 5, as presses without a release, one for each
        // event however far it turned.
        s.mouseButton(steps > 0 ? 4 : 5, true, termMods(w.mods));
        send();
        return true;
    }
    // The view doesn't scroll back in the alternate screen, so arrow keys let a pager or an editor
    // scroll its own contents.
    if (s.altScreen()) {
        for (int i = 0; i < lines; ++i)
            s.key(steps > 0 ? TermKey::Up : TermKey::Down, 0);
        send();
        return true;
    }
    scrollTo(scrollBack_ + steps * lines);
    return true;
}

bool TerminalView::handle(const ui::Event& e, const ui::Rect& box, ui::Clipboard& clipboard) {
    if (const auto* k = std::get_if<ui::KeyDown>(&e)) return key(*k, clipboard);
    if (const auto* t = std::get_if<ui::TextInput>(&e)) {
        // Finished text replaces whatever was being composed.
        composing_.clear();
        scrollTo(0);
        std::string_view rest = t->text;
        while (!rest.empty()) {
            auto d = utf8::decode(rest);
            rest.remove_prefix(static_cast<std::size_t>(d.size));
            // Each character goes through the screen to be encoded; they are sent together after
            // the loop.
            term_->screen().unichar(d.rune, 0);
        }
        send();
        return true;
    }
    if (const auto* c = std::get_if<ui::Composition>(&e)) {
        // Kept for paint only; nothing reaches the program until a text event brings the result.
        composing_ = c->text;
        return true;
    }
    if (const auto* a = std::get_if<ui::EditAction>(&e)) {
        if (a->name == "copy") {
            auto text = selectedText();
            if (!text.empty()) clipboard.setText(text);
            return true;
        }
        if (a->name == "paste" || a->name == "pasteAndMatchStyle") {
            paste(clipboard.text());
            return true;
        }
        return false;
    }
    if (const auto* w = std::get_if<ui::Wheel>(&e)) return wheel(*w, box);
    return pointer(e, box);
}

// Copies cells line by line, full lines in the middle and partial ones at the ends, with a newline
// between lines. Blanks at the end of each line are left out, since they are mostly unused cells.
// Lines already dropped from the scroll-back are passed over.
std::string TerminalView::selectedText() const {
    if (!anchor_ || !focus_ || *anchor_ == *focus_) return {};
    const auto& s = term_->screen();
    auto from = std::min(*anchor_, *focus_), to = std::max(*anchor_, *focus_);
    auto first = static_cast<std::int64_t>(s.firstLine());
    std::string out;
    std::vector<Cell> cells;
    for (auto line = std::max(from.line, first);
         line <= to.line && line - first < static_cast<std::int64_t>(s.lineCount()); ++line) {
        s.line(static_cast<std::size_t>(line - first), cells);
        int a = line == from.line ? from.col : 0;
        int b = line == to.line ? to.col : static_cast<int>(cells.size());
        std::string text;
        std::size_t kept = 0;
        for (int col = std::max(a, 0); col < std::min<int>(b, static_cast<int>(cells.size()));
             ++col) {
            const Cell& c = cells[static_cast<std::size_t>(col)];
            if (c.width == 0) continue;
            utf8::append(text, c.ch == 0 ? U' ' : c.ch);
            // Remembers the length up to the last visible character: "ls -l" followed by 75 blank
            // cells is cut back to 5 bytes, while the blank in the middle stays.
            if (c.ch != 0 && c.ch != U' ') kept = text.size();
        }
        text.resize(kept);
        if (line != from.line) out += '\n';
        out += text;
    }
    return out;
}

// Only sets the query; build does the searching, a slice at a time, and reports the status.
void TerminalView::search(std::string_view text) {
    search_.start(text);
}

// Scrolls no further than needed. With 100 lines and 24 rows the unscrolled top is 76: a match at
// 50 is above it and scrolls back 26, which makes it the top row. From there, a match at 90 is
// below the view and gives 76 - 67 = 9, a top of 67, so it lands on the last row.
void TerminalView::reveal() {
    auto m = search_.selected();
    const auto& s = term_->screen();
    // A match may name a line that has since been dropped; the subtraction below would then wrap
    // around.
    if (!m || m->line < s.firstLine()) return;
    auto index = static_cast<int>(m->line - s.firstLine());
    int top = static_cast<int>(topLine());
    int bottomTop = static_cast<int>(s.lineCount()) - s.rows();  // the top line when not scrolled
    if (index < top) scrollTo(bottomTop - index);
    if (index >= top + s.rows()) scrollTo(bottomTop - (index - s.rows() + 1));
}

void TerminalView::searchNext() {
    search_.next();
    reveal();
}

void TerminalView::searchPrev() {
    search_.prev();
    reveal();
}

// onSearch isn't called from here; build compares the status with the last one and reports the
// change.
void TerminalView::endSearch() {
    search_.end();
}

bool TerminalView::clearScreen() {
    term_->screen().clear();
    // The scroll distance and the selection refer to the contents from before the clear, so they
    // are reset with it.
    scrollBack_ = 0;
    anchor_.reset();
    focus_.reset();
    return true;
}

}  // namespace tolva::platform::terminal
