#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/output_filter.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace tolva::platform::terminal {

// A cell's colour as the program set it: the default one, an entry of the
// 256-colour palette, or a 24-bit colour. The view resolves it against its
// theme, so a theme change recolours what is already on screen.
struct CellColor {
    enum class Kind : std::uint8_t { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    std::uint8_t index = 0;
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(CellColor, CellColor) = default;
};

namespace attrs {
inline constexpr std::uint8_t Bold = 1;
inline constexpr std::uint8_t Italic = 2;
inline constexpr std::uint8_t Underline = 4;
inline constexpr std::uint8_t Strike = 8;
inline constexpr std::uint8_t Reverse = 16;
}  // namespace attrs

// One cell. A wide character has width 2 and is followed by a cell of width 0.
struct Cell {
    char32_t ch = 0;  // 0: blank
    CellColor fg, bg;
    std::uint8_t attrs = 0;
    std::uint8_t width = 1;
    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Block, Underline, Bar };

enum class MouseMode : std::uint8_t { None, Click, Drag, Move };

// Keys the screen turns into the bytes a program expects.
enum class TermKey : std::uint8_t {
    Enter,
    Tab,
    Backspace,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Function,  // with a number 1 … 24
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadMultiply,
    KeypadPlus,
    KeypadComma,
    KeypadMinus,
    KeypadPeriod,
    KeypadDivide,
    KeypadEnter,
    KeypadEqual,
};

namespace termmods {
inline constexpr std::uint8_t Shift = 1;
inline constexpr std::uint8_t Alt = 2;
inline constexpr std::uint8_t Ctrl = 4;
}  // namespace termmods

struct ScreenLimits {
    std::size_t scrollbackBytes = 10u << 20;  // cells kept above the screen
    std::size_t titleBytes = 256;
};

// The emulated screen over libvterm and our scroll-back. Lines are numbered
// from the oldest kept scroll-back line (0) down to the screen's last row;
// `firstLine` counts the lines dropped from the top, so `firstLine() + i` is a
// line's number for as long as it exists. Output untrusted: it reaches
// libvterm only through an `OutputFilter`; titles are cut and cleaned,
// scroll-back is capped, clipboard requests (OSC 52) are ignored. As in
// xterm, a program that allowed it (mode 40) sets 80 or 132 columns (DECCOLM,
// mode 3), whatever the size given: the screen is erased and its margins
// reset.
// Not thread-safe: one thread feeds and reads it.
class Screen : private FilterSink {
public:
    Screen(int rows, int cols, ScreenLimits limits = {});
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Interprets the program's output.
    void feed(std::string_view bytes);
    // Rows and columns of the screen (at least 1 row and 2 columns). Margins
    // return to the whole screen, as a program redraws after a resize anyway.
    // A size other than the one last given ends a column mode the program
    // chose; the same one keeps it.
    void resize(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Whether the program's column mode sets a width other than the one given.
    bool columnModeHeld() const { return cols_ != givenCols_; }
    // Back to the size last given.
    void endColumnMode();

    std::size_t scrollbackLines() const { return scrollback_.size(); }
    std::size_t scrollbackBytes() const { return scrollbackBytes_; }
    std::uint64_t firstLine() const { return dropped_; }
    // Scroll-back lines plus screen rows.
    std::size_t lineCount() const { return scrollback_.size() + static_cast<std::size_t>(rows_); }
    // The cells of line `i` (< lineCount): `cols()` of them on screen, as many
    // as it had when it scrolled off in the scroll-back.
    void line(std::size_t i, std::vector<Cell>& out) const;
    // Its text, trailing blanks removed, wide characters once.
    std::string lineText(std::size_t i) const;
    // Line `i` (0 top) of the screen.
    Cell cell(int row, int col) const;

    int cursorRow() const { return cursorRow_; }
    int cursorCol() const { return cursorCol_; }
    bool cursorVisible() const { return cursorVisible_; }
    CursorShape cursorShape() const { return cursorShape_; }
    bool altScreen() const { return altScreen_; }
    // The whole screen in reverse video (DECSCNM); its cells come reversed.
    bool reverseVideo() const { return reverseVideo_; }
    MouseMode mouseMode() const { return mouseMode_; }

    const std::string& title() const { return title_; }
    // The directory the shell last reported (OSC 7), as it sent it.
    const std::string& reportedDir() const { return reportedDir_; }

    // Increases whenever something on screen or in the scroll-back changed.
    std::uint64_t version() const { return version_; }

    // Input, encoded into `takeOutput`.
    void key(TermKey k, std::uint8_t mods, int number = 0);
    void unichar(char32_t c, std::uint8_t mods);
    // Text pasted; bracketed when the program asked for it.
    void paste(std::string_view text);
    // Mouse reports when the program asked for them; rows and columns of the screen.
    void mouseMove(int row, int col, std::uint8_t mods);
    void mouseButton(int button, bool pressed, std::uint8_t mods);
    // Bytes for the program (answers and input), taken.
    std::string takeOutput();

    // Drops the scroll-back and the rows above the cursor's, which moves to the top.
    void clear();

    // Called when the title changes (cleaned).
    std::function<void(const std::string&)> onTitle;

private:
    friend struct ScreenCallbacks;
    void emulate(std::string_view bytes) override;
    void command(std::string_view text, bool cut) override;
    void columnMode(int mode, bool set) override;
    // libvterm's size; the margins back to the whole screen, the cursor kept.
    void setSize(int rows, int cols);
    // Our own sequences: straight to libvterm, its answers dropped.
    void emulateOwn(const std::string& seq);
    void pushLine(int cols, const void* cells);
    bool popLine(int cols, void* cells);
    void setTitle(std::string_view raw);
    Cell convert(const void* vtermCell) const;

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermState* state_ = nullptr;
    ScreenLimits limits_;
    OutputFilter filter_;
    int rows_ = 0, cols_ = 0;
    int givenCols_ = 0;  // by the constructor or `resize`; rows are always as given
    std::deque<std::vector<Cell>> scrollback_;
    std::size_t scrollbackBytes_ = 0;
    std::uint64_t dropped_ = 0;
    int cursorRow_ = 0, cursorCol_ = 0;
    bool cursorVisible_ = true;
    CursorShape cursorShape_ = CursorShape::Block;
    bool altScreen_ = false;
    bool reverseVideo_ = false;
    bool columnsAllowed_ = false;
    MouseMode mouseMode_ = MouseMode::None;
    std::string title_;
    std::string reportedDir_;
    std::string output_;
    std::uint64_t version_ = 0;
};

// The UTF-8 text of a title as shown: control characters removed, cut to at
// most `maxBytes` at a character boundary.
std::string cleanTitle(std::string_view raw, std::size_t maxBytes);

// The local path of a `file://` URL (host empty, "localhost" or `hostname`),
// percent-decoded; empty for anything else.
std::string pathFromFileUrl(std::string_view url, std::string_view hostname);

}  // namespace tolva::platform::terminal
