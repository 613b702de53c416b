#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The program's output cut into what libvterm 0.1.4 may see. Its parser
// overruns its parameter array past 16 parameters, its UTF-8 decoder writes
// past its buffer on a character cut short before ASCII, a string terminator
// split across two writes makes it read before its input, and a repeat (REP)
// of a zero-width or no character loops forever, of a wide one at the right
// edge writes through a null cell. So nothing reaches it except whole units
// in one write each; see README.md. It also keeps what 0.1.4 leaves out: a
// saved cursor's character sets, and the 80/132-column modes.
namespace tolva::platform::terminal {

// Where the filter sends what it lets through, in the order it arrived.
class FilterSink {
public:
    // Bytes for the emulator: whole units only, at most `kEmulateBytes` or
    // one unit's worth at a time. A unit that may restore a saved cursor
    // (DECRC, a DEC private mode reset) comes alone, so the sink can bring a
    // cursor saved on a larger screen back inside before anything acts on it.
    virtual void emulate(std::string_view bytes) = 0;
    // An operating system command (OSC) without its introducer and
    // terminator, at most `OutputFilter::kCommandBytes` long; a longer one
    // comes cut, with `cut` set.
    virtual void command(std::string_view text, bool cut) = 0;
    // DEC private modes the emulator ignores, set or reset, after the
    // sequence that carried them was emulated: 3 (132 columns) and 40
    // (allow switching between 80 and 132 columns).
    virtual void columnMode(int mode, bool set) = 0;

protected:
    ~FilterSink() = default;
};

// A streaming filter: sequences split across feeds are held until they end.
// The emulator gets text of whole valid UTF-8 characters (anything else turns
// into U+FFFD), C0 controls, escape sequences, control sequences with at most
// 16 parameters of at most 5 digits each (more are dropped, larger values
// clamped), and device control strings of at most 256 bytes closed by ST.
// C1 controls written as UTF-8 are dropped.
// Operating system commands go to `command`; REP becomes the last character
// again, at most `repeatLimit` times; SOS, PM and APC strings, NUL and DEL
// are dropped, and so are scrolling regions of fewer than two lines. A cursor restore (DECRC,
// leaving the alternate screen) is followed by the character sets saved with the cursor (G0 to G3
// and the one shifted in), as VT100s and xterm keep them. Not thread-safe.
class OutputFilter {
public:
    static constexpr std::size_t kEmulateBytes = 1024;
    static constexpr std::size_t kCommandBytes = 8192 + 16;
    static constexpr std::size_t kDeviceBytes = 256;
    static constexpr int kMaxParams = 16;
    static constexpr std::uint32_t kMaxParam = 99999;

    void feed(std::string_view bytes, FilterSink& sink);
    // Drops the sequence in progress, if any, so the next byte starts afresh.
    void reset();
    // The most characters one REP writes (at least 1).
    void setRepeatLimit(std::size_t n) { repeatLimit_ = n > 0 ? n : 1; }

private:
    enum class State : std::uint8_t {
        Ground,
        Escape,
        Csi,
        CsiIntermediate,
        Command,      // OSC
        Device,       // DCS
        Ignored,      // SOS, PM, APC
        StringEscape  // ESC inside a string: ST or the start of something else
    };

    // The designations of G0 … G3 and the locking shift into GL, each as the
    // sequence that sets it.
    struct Charsets {
        std::array<std::string, 4> designations{"\x1b(B", "\x1b)B", "\x1b*B", "\x1b+B"};
        std::string shift = "\x0f";
        // Whether DEC special graphics is the set shifted in.
        bool lineDrawingInGl() const;
    };

    void byte(unsigned char c, FilterSink& sink);
    void control(unsigned char c, FilterSink& sink);
    void noteEscape(const std::string& seq);
    void restoreCharsets(FilterSink& sink);
    void privateModes(const std::string& seq, bool set, FilterSink& sink);
    bool regionOfTwoLines() const;
    void ground(unsigned char c, FilterSink& sink);
    void text(unsigned char c);
    void endCharacter();
    void escape(unsigned char c, FilterSink& sink);
    void closeParam();
    void csi(unsigned char c, FilterSink& sink);
    void endCsi(unsigned char final, FilterSink& sink);
    void repeat(std::uint32_t count, FilterSink& sink);
    void string(unsigned char c, FilterSink& sink);
    void endString(FilterSink& sink);
    void enterEscape();
    void unit(std::string_view bytes, FilterSink& sink);
    void alone(std::string_view bytes, FilterSink& sink);
    void flush(FilterSink& sink);

    State state_ = State::Ground;
    State stringKind_ = State::Ignored;  // the string an ESC interrupted
    std::string out_;                    // whole units not yet emulated
    std::string partial_;                // a UTF-8 character begun
    std::size_t partialWant_ = 0;        // its length
    std::string last_;                   // the last character written, for REP
    std::string intermediates_;
    std::string leader_;
    std::string params_;  // as it will be written: digits, ';' and ':'
    int paramCount_ = 0;
    std::uint32_t param_ = 0;
    std::uint32_t firstParam_ = 0;
    bool paramDigits_ = false;
    bool dropParams_ = false;
    std::string string_;
    bool stringCut_ = false;
    std::size_t repeatLimit_ = 80;
    Charsets charsets_;
    Charsets savedCharsets_;
};

}  // namespace tolva::platform::terminal
