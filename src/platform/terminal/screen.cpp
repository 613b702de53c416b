/*
 * Keeps the state of one terminal screen on top of libvterm. Program output enters through feed,
 * passes filter_ and reaches libvterm in emulate; libvterm's callbacks then update the cursor,
 * modes and scrollback, while cell contents stay in libvterm and are read on demand. Keys, mouse
 * events, pastes and libvterm's replies collect in output_ until takeOutput hands them over.
 * version_ rises when the picture may have changed. Two widths are kept: cols_ is the one in
 * force, givenCols_ the one the caller asked for, and they part when the program switches columns.
 */
#include "platform/terminal/screen.h"

#include <fmt/format.h>
#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "base/assert.h"
#include "base/utf8.h"

namespace tolva::platform::terminal {

namespace {

// libvterm writes a wide character's right half past the edge of a screen
// one column wide.
constexpr int kMinCols = 2;

// The widths DECCOLM chooses between.
constexpr int kNarrowCols = 80;
constexpr int kWideCols = 132;

constexpr std::size_t kLineOverhead = sizeof(std::vector<Cell>) + 16;

// Counts what the vector has allocated, not its length. The same figure is added on push and
// subtracted on removal, so a stored line must not be changed in between or scrollbackBytes_
// drifts.
std::size_t lineBytes(const std::vector<Cell>& line) {
    return line.capacity() * sizeof(Cell) + kLineOverhead;
}

CellColor colorOf(const VTermColor& c, bool foreground) {
    CellColor out;
    // Has to come first: a default colour also carries an indexed or RGB value, and taking that
    // would pin the cell to a fixed colour.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        out.kind = CellColor::Kind::Indexed;
        out.index = c.indexed.idx;
    } else {
        out.kind = CellColor::Kind::Rgb;
        out.r = c.rgb.red;
        out.g = c.rgb.green;
        out.b = c.rgb.blue;
    }
    return out;
}

void toVterm(const CellColor& c, bool foreground, VTermColor& out) {
    switch (c.kind) {
        case CellColor::Kind::Default:
            vterm_color_indexed(&out, 0);
            // The call above makes a plain index 0; replacing the type adds the default flag, so
            // colorOf reads the colour back as Default.
            out.type =
                static_cast<uint8_t>(VTERM_COLOR_INDEXED | (foreground ? VTERM_COLOR_DEFAULT_FG
                                                                       : VTERM_COLOR_DEFAULT_BG));
            break;
        case CellColor::Kind::Indexed:
            vterm_color_indexed(&out, c.index);
            break;
        case CellColor::Kind::Rgb:
            vterm_color_rgb(&out, c.r, c.g, c.b);
            break;
    }
}

// The bits pass through unchanged, so callers must use libvterm's layout: shift 1, alt 2, ctrl 4.
VTermModifier vtermMods(std::uint8_t mods) {
    return static_cast<VTermModifier>(mods & VTERM_ALL_MODS_MASK);
}

VTermKey vtermKey(TermKey k, int number) {
    switch (k) {
        case TermKey::Enter:
            return VTERM_KEY_ENTER;
        case TermKey::Tab:
            return VTERM_KEY_TAB;
        case TermKey::Backspace:
            return VTERM_KEY_BACKSPACE;
        case TermKey::Escape:
            return VTERM_KEY_ESCAPE;
        case TermKey::Up:
            return VTERM_KEY_UP;
        case TermKey::Down:
            return VTERM_KEY_DOWN;
        case TermKey::Left:
            return VTERM_KEY_LEFT;
        case TermKey::Right:
            return VTERM_KEY_RIGHT;
        case TermKey::Insert:
            return VTERM_KEY_INS;
        case TermKey::Delete:
            return VTERM_KEY_DEL;
        case TermKey::Home:
            return VTERM_KEY_HOME;
        case TermKey::End:
            return VTERM_KEY_END;
        case TermKey::PageUp:
            return VTERM_KEY_PAGEUP;
        case TermKey::PageDown:
            return VTERM_KEY_PAGEDOWN;
        case TermKey::Function:
            return number >= 1 && number <= 24 ? VTermKey(VTERM_KEY_FUNCTION(number))
                                               : VTERM_KEY_NONE;
        default:
            break;
    }
    // Relies on TermKey listing its keypad keys without gaps in libvterm's order, from 0 to the
    // equals key. The key three after Keypad0 becomes VTERM_KEY_KP_0 + 3; anything outside the
    // range gives VTERM_KEY_NONE.
    auto keypad = static_cast<int>(k) - static_cast<int>(TermKey::Keypad0);
    if (keypad >= 0 && keypad <= VTERM_KEY_KP_EQUAL - VTERM_KEY_KP_0)
        return VTermKey(VTERM_KEY_KP_0 + keypad);
    return VTERM_KEY_NONE;
}

}  // namespace

// libvterm's C callbacks, forwarding to the screen.
struct ScreenCallbacks {
    // `user` is the `this` registered in the constructor, so the Screen must stay at one address
    // as long as vt_ lives.
    static Screen& self(void* user) { return *static_cast<Screen*>(user); }

    // The rectangle is not needed: cell() reads from libvterm, so a raised version_ is enough to
    // tell that something changed.
    static int damage(VTermRect, void* user) {
        ++self(user).version_;
        return 1;
    }
    // The position is provisional during input; emulate replaces it with the state's own once the
    // bytes are in.
    static int moveCursor(VTermPos pos, VTermPos, int visible, void* user) {
        auto& s = self(user);
        s.cursorRow_ = pos.row;
        s.cursorCol_ = pos.col;
        s.cursorVisible_ = visible != 0;
        ++s.version_;
        return 1;
    }
    static int setTermProp(VTermProp prop, VTermValue* val, void* user) {
        auto& s = self(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE:
                s.cursorVisible_ = val->boolean != 0;
                break;
            case VTERM_PROP_ALTSCREEN:
                s.altScreen_ = val->boolean != 0;
                break;
            case VTERM_PROP_REVERSE:
                s.reverseVideo_ = val->boolean != 0;
                break;
            case VTERM_PROP_CURSORSHAPE:
                s.cursorShape_ =
                    val->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
                    : val->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                     : CursorShape::Block;
                break;
            case VTERM_PROP_MOUSE:
                s.mouseMode_ = val->number == VTERM_PROP_MOUSE_CLICK  ? MouseMode::Click
                               : val->number == VTERM_PROP_MOUSE_DRAG ? MouseMode::Drag
                               : val->number == VTERM_PROP_MOUSE_MOVE ? MouseMode::Move
                                                                      : MouseMode::None;
                break;
            // Title properties end up here as well; title_ is set through command instead.
            default:
                break;
        }
        ++s.version_;
        return 1;
    }
    static int pushLine(int cols, const VTermScreenCell* cells, void* user) {
        self(user).pushLine(cols, cells);
        return 1;
    }
    // Returning 0 tells libvterm that there is no stored line, and the row it uncovered stays
    // blank.
    static int popLine(int cols, VTermScreenCell* cells, void* user) {
        return self(user).popLine(cols, cells) ? 1 : 0;
    }
    static void output(const char* s, size_t len, void* user) { self(user).output_.append(s, len); }
};

namespace {

// Without a moverect callback libvterm reports moved areas as damage, so scrolling still raises
// version_.
const VTermScreenCallbacks kScreenCallbacks = {
    .damage = ScreenCallbacks::damage,
    .moverect = nullptr,
    .movecursor = ScreenCallbacks::moveCursor,
    .settermprop = ScreenCallbacks::setTermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = ScreenCallbacks::pushLine,
    .sb_popline = ScreenCallbacks::popLine,
};

}  // namespace

Screen::Screen(int rows, int cols, ScreenLimits limits)
    : limits_(limits),
      rows_(std::max(rows, 1)),
      cols_(std::max(cols, kMinCols)),
      givenCols_(cols_) {
    vt_ = vterm_new(rows_, cols_);
    TOLVA_ASSERT(vt_ != nullptr);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, ScreenCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_ROW);
    // Without this libvterm refuses the switch to the alternate screen, and altScreen_ would stay
    // false.
    vterm_screen_enable_altscreen(screen_, 1);
    // The reset runs after the callbacks are registered, so the starting modes and cursor arrive
    // through them.
    vterm_screen_reset(screen_, 1);
    filter_.setRepeatLimit(static_cast<std::size_t>(cols_));
}

// Frees screen_ and state_ too, as both belong to vt_.
Screen::~Screen() {
    vterm_free(vt_);
}

void Screen::feed(std::string_view bytes) {
    if (bytes.empty()) return;
    filter_.feed(bytes, *this);
    // Damage is merged and may be held back; flushing after the chunk makes version_ reflect all
    // of it before feed returns.
    vterm_screen_flush_damage(screen_);
}

void Screen::emulate(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    // libvterm restores a saved cursor as it was, also past the edge of a
    // screen made smaller since, where its next scroll or insert writes
    // through a null row. The filter sends restores alone, so this comes first.
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    if (pos.row >= rows_ || pos.col >= cols_) {
        // Positions count from 0, the sequence from 1. On a 24 by 80 screen a cursor restored to
        // row 30, column 10 is sent to "24;11": min(30, 23) + 1 and min(10, 79) + 1.
        auto move = fmt::format("\x1b[{};{}H", std::min(pos.row, rows_ - 1) + 1,
                                std::min(pos.col, cols_ - 1) + 1);
        vterm_input_write(vt_, move.data(), move.size());
        vterm_state_get_cursorpos(state_, &pos);
    }
    // The state's, not the last move reported: on a double-width line a
    // restore reports the cursor past the line's end, then clamps it silently.
    cursorRow_ = pos.row;
    cursorCol_ = pos.col;
}

// Runs a sequence of the screen's own rather than the program's. Output already waiting is set
// aside and put back afterwards, which discards anything libvterm may emit in answer to `seq`.
void Screen::emulateOwn(const std::string& seq) {
    auto pending = takeOutput();
    emulate(seq);
    vterm_screen_flush_damage(screen_);
    output_ = std::move(pending);
}

void Screen::resize(int rows, int cols) {
    rows = std::max(rows, 1);
    cols = std::max(cols, kMinCols);
    // Compares with the width last asked for, not the one in force. If the caller gave 100 and the
    // program switched to 132, another resize to 100 with the same rows changes nothing; asking
    // for 90, or for other rows, ends the switched width.
    if (rows == rows_ && cols == givenCols_) return;
    givenCols_ = cols;
    if (rows != rows_ || cols != cols_) setSize(rows, cols);
}

void Screen::endColumnMode() {
    if (columnModeHeld()) setSize(rows_, givenCols_);
}

void Screen::setSize(int rows, int cols) {
    // The new bounds go in first, because emulate, called further down, clamps the cursor against
    // rows_ and cols_. givenCols_ is left alone, so column switches can use this too.
    rows_ = rows;
    cols_ = cols;
    filter_.setRepeatLimit(static_cast<std::size_t>(cols));
    vterm_set_size(vt_, rows, cols);
    vterm_screen_flush_damage(screen_);
    // libvterm keeps a top or left margin past a smaller screen, and then
    // scrolls a region of negative size; xterm resets the margins here too.
    // Setting them homes the cursor, so it is put back.
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    emulateOwn(fmt::format("\x1b[r\x1b[s\x1b[{};{}H", pos.row + 1, pos.col + 1));
    cursorRow_ = pos.row;
    cursorCol_ = pos.col;
    ++version_;
}

// Translates one libvterm cell. The first code point is kept, so combining marks are lost. The
// right half of a wide character cannot be recognised from its own cell here; cell and pushLine
// look at the left neighbour and set width 0 themselves.
Cell Screen::convert(const void* raw) const {
    const auto& c = *static_cast<const VTermScreenCell*>(raw);
    Cell out;
    // libvterm marks the right half of a wide character with -1; it becomes 0, the same as an
    // empty cell.
    out.ch = c.chars[0] == static_cast<uint32_t>(-1) ? 0 : c.chars[0];
    out.width = static_cast<std::uint8_t>(std::clamp<int>(c.width, 0, 2));
    out.fg = colorOf(c.fg, true);
    out.bg = colorOf(c.bg, false);
    out.attrs = static_cast<std::uint8_t>(
        (c.attrs.bold ? attrs::Bold : 0) | (c.attrs.italic ? attrs::Italic : 0) |
        (c.attrs.underline ? attrs::Underline : 0) | (c.attrs.strike ? attrs::Strike : 0) |
        (c.attrs.reverse ? attrs::Reverse : 0));
    return out;
}

Cell Screen::cell(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    Cell out = convert(&c);
    // The right half of a wide character.
    if (col > 0 && out.ch == 0) {
        // An empty cell has ch 0 as well, so the left neighbour's width decides which of the two
        // this is.
        VTermScreenCell left{};
        vterm_screen_get_cell(screen_, VTermPos{row, col - 1}, &left);
        if (left.width == 2) out.width = 0;
    }
    return out;
}

// Index 0 is the oldest scrollback line, and the screen's rows follow the newest. With 100 stored
// lines and 24 rows, 99 is the newest stored line, 100 the top row, 123 the bottom one, and 124
// gives an empty line. Stored lines keep the width they were pushed with.
void Screen::line(std::size_t i, std::vector<Cell>& out) const {
    out.clear();
    if (i < scrollback_.size()) {
        out = scrollback_[i];
        return;
    }
    auto row = static_cast<int>(i - scrollback_.size());
    if (row >= rows_) return;
    out.reserve(static_cast<std::size_t>(cols_));
    for (int col = 0; col < cols_; ++col)
        out.push_back(cell(row, col));
}

std::string Screen::lineText(std::size_t i) const {
    std::vector<Cell> cells;
    line(i, cells);
    std::string text;
    // Length of the text up to its last non-blank character. For "ab" followed by spaces it stays
    // 2, and the final resize cuts the rest; blanks between words survive.
    std::size_t kept = 0;
    for (const auto& c : cells) {
        if (c.width == 0) continue;
        utf8::append(text, c.ch == 0 ? U' ' : c.ch);
        if (c.ch != 0 && c.ch != U' ') kept = text.size();
    }
    text.resize(kept);
    return text;
}

void Screen::pushLine(int cols, const void* raw) {
    const auto* cells = static_cast<const VTermScreenCell*>(raw);
    std::vector<Cell> line;
    line.reserve(static_cast<std::size_t>(std::max(cols, 0)));
    for (int i = 0; i < cols; ++i) {
        Cell c = convert(&cells[i]);
        if (i > 0 && c.ch == 0 && cells[i - 1].width == 2) c.width = 0;
        line.push_back(c);
    }
    scrollbackBytes_ += lineBytes(line);
    scrollback_.push_back(std::move(line));
    // A line larger than the whole limit is dropped again at once, leaving the scrollback empty.
    while (scrollbackBytes_ > limits_.scrollbackBytes && !scrollback_.empty()) {
        scrollbackBytes_ -= lineBytes(scrollback_.front());
        scrollback_.pop_front();
        // Dropping the front line moves the others down by one, so a line's index plus dropped_
        // stays the same.
        ++dropped_;
    }
    ++version_;
}

// Gives the newest stored line back to libvterm when the screen grows. Exactly `cols` cells are
// filled whatever the line's width was: a line of 80 cells read at 100 gets 20 blank ones, and one
// that is longer loses its tail.
bool Screen::popLine(int cols, void* raw) {
    if (scrollback_.empty()) return false;
    auto* cells = static_cast<VTermScreenCell*>(raw);
    const auto& line = scrollback_.back();
    for (int i = 0; i < cols; ++i) {
        VTermScreenCell& out = cells[i];
        out = VTermScreenCell{};
        Cell c =
            static_cast<std::size_t>(i) < line.size() ? line[static_cast<std::size_t>(i)] : Cell{};
        // libvterm writes a wide character's right half into the next cell,
        // which the last column does not have: it comes back blank.
        if (c.width == 2 && i + 1 == cols) {
            c.ch = 0;
            c.width = 1;
        }
        // A right half goes back as an empty cell of width 1; the left cell's width of 2 makes
        // libvterm mark it again.
        out.chars[0] = c.width == 0 ? 0 : c.ch;
        out.width = static_cast<char>(c.width == 0 ? 1 : c.width);
        out.attrs.bold = (c.attrs & attrs::Bold) != 0;
        out.attrs.italic = (c.attrs & attrs::Italic) != 0;
        out.attrs.underline = (c.attrs & attrs::Underline) != 0;
        out.attrs.strike = (c.attrs & attrs::Strike) != 0;
        out.attrs.reverse = (c.attrs & attrs::Reverse) != 0;
        toVterm(c.fg, true, out.fg);
        toVterm(c.bg, false, out.bg);
    }
    // `line` refers into the deque, so its size has to be taken off before pop_back destroys it.
    scrollbackBytes_ -= lineBytes(line);
    scrollback_.pop_back();
    ++version_;
    return true;
}

void Screen::setTitle(std::string_view raw) {
    auto clean = cleanTitle(raw, limits_.titleBytes);
    // Compared after cleaning, so a program that repeats its title at each prompt does not trigger
    // onTitle again.
    if (clean == title_) return;
    title_ = std::move(clean);
    if (onTitle) onTitle(title_);
}

void Screen::command(std::string_view text, bool cut) {
    // Both prefixes are two bytes long: "0;make" and "2;make" each give the title "make".
    if (text.starts_with("0;") || text.starts_with("2;")) {
        setTitle(text.substr(2));
    } else if (text.starts_with("7;")) {
        // Kept within reason: a directory report is a path, not a flood.
        auto url = text.substr(2);
        // A cut title is still usable, but a cut URL would name a different directory, so the
        // previous report stands.
        if (!cut && url.size() <= 8192) reportedDir_ = std::string(url);
    }
    // Anything else, clipboard requests (OSC 52) among it, is ignored.
}

// Mode 40 permits or forbids switching and leaves the current width as it is. Any other mode is
// taken as the 80/132 switch itself, so callers must pass nothing else.
void Screen::columnMode(int mode, bool set) {
    if (mode == 40) {
        columnsAllowed_ = set;
        return;
    }
    if (!columnsAllowed_) return;
    int cols = set ? kWideCols : kNarrowCols;
    // givenCols_ keeps the caller's width, which endColumnMode goes back to.
    if (cols != cols_) setSize(rows_, cols);
    // Even at the same width, as a VT100 does.
    emulateOwn("\x1b[r\x1b[2J\x1b[H");
    ++version_;
}

void Screen::key(TermKey k, std::uint8_t mods, int number) {
    auto key = vtermKey(k, number);
    if (key != VTERM_KEY_NONE) vterm_keyboard_key(vt_, key, vtermMods(mods));
}

void Screen::unichar(char32_t c, std::uint8_t mods) {
    vterm_keyboard_unichar(vt_, c, vtermMods(mods));
}

// libvterm emits the paste brackets if the program has asked for them, and they reach output_
// through the output callback. The body is appended directly, so it must come between the two
// calls.
void Screen::paste(std::string_view text) {
    vterm_keyboard_start_paste(vt_);
    // Line ends as a terminal's Enter sends them.
    std::string body;
    body.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the '\r' of a pair, as the '\n' after it becomes one: "a\r\nb" is sent as "a\rb".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        body += text[i] == '\n' ? '\r' : text[i];
    }
    output_ += body;
    vterm_keyboard_end_paste(vt_);
}

// libvterm reports the mouse whether or not the program asked for it.
void Screen::mouseMove(int row, int col, std::uint8_t mods) {
    if (mouseMode_ == MouseMode::None) return;
    // A pointer dragged outside the screen is reported at the nearest edge cell.
    vterm_mouse_move(vt_, std::clamp(row, 0, rows_ - 1), std::clamp(col, 0, cols_ - 1),
                     vtermMods(mods));
}

// libvterm reports a button at the last position given to vterm_mouse_move, so mouseMove has to be
// called first.
void Screen::mouseButton(int button, bool pressed, std::uint8_t mods) {
    if (mouseMode_ == MouseMode::None) return;
    vterm_mouse_button(vt_, button, pressed, vtermMods(mods));
}

std::string Screen::takeOutput() {
    return std::exchange(output_, {});
}

void Screen::clear() {
    // Scroll the rows above the cursor's away, then put the cursor on top;
    // margins off first, or both would stay inside the program's region.
    int row = cursorRow_;
    int col = cursorCol_;
    std::string seq = "\x1b[r\x1b[s";
    // Skipped on the top row, because a count of 0 is taken as 1 and would scroll the cursor's own
    // line away. With the cursor at row 5, column 3 the sequence scrolls by 5 and moves to "1;4".
    if (row > 0) seq += fmt::format("\x1b[{}S", row);
    seq += fmt::format("\x1b[1;{}H", col + 1);
    emulateOwn(seq);
    // Must follow emulateOwn: the rows it scrolls off can land in the scrollback through pushLine,
    // and they are to go too.
    dropped_ += scrollback_.size();
    scrollback_.clear();
    scrollbackBytes_ = 0;
    ++version_;
}

// Drops control characters (C0, DEL and C1) and stops before the first character that would pass
// maxBytes, so none is split: "abcé" with a limit of 4 gives "abc", as é needs two bytes. decode
// has to consume at least one byte each time for the loop to end.
std::string cleanTitle(std::string_view raw, std::size_t maxBytes) {
    std::string out;
    while (!raw.empty()) {
        auto d = utf8::decode(raw);
        raw.remove_prefix(static_cast<std::size_t>(d.size));
        char32_t r = d.rune;
        if (r < 0x20 || r == 0x7f || (r >= 0x80 && r < 0xa0)) continue;
        if (out.size() + static_cast<std::size_t>(utf8::encodedLength(r)) > maxBytes) break;
        utf8::append(out, r);
    }
    return out;
}

// Returns the decoded path, or an empty string when the URL is not a file URL, has no path or
// names another host. The scheme is matched in any case, the host exactly.
std::string pathFromFileUrl(std::string_view url, std::string_view hostname) {
    constexpr std::string_view kScheme = "file://";
    if (url.size() < kScheme.size()) return {};
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return {};
    url.remove_prefix(kScheme.size());
    auto slash = url.find('/');
    if (slash == std::string_view::npos) return {};
    auto host = url.substr(0, slash);
    // A shell on a remote machine reports that machine's name, and its path means nothing here.
    if (!host.empty() && host != "localhost" && host != hostname) return {};
    auto path = url.substr(slash);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 &&
            hex(path[i + 2]) >= 0) {
            // "/a%20b" gives 2 * 16 + 0 = 32, a space. A '%' without two hex digits after it is
            // copied as it stands.
            out += static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2]));
            i += 2;
        } else if (path[i] == '?' || path[i] == '#') {
            // A bare '?' or '#' starts the query or fragment and ends the path; written as %3F or
            // %23 it was decoded above and belongs to the name.
            break;
        } else {
            out += path[i];
        }
    }
    // A path with a NUL is no path.
    if (out.find('\0') != std::string::npos) return {};
    return out;
}

}  // namespace tolva::platform::terminal
