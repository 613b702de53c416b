/*
 * Runs program output through a state machine one byte at a time and hands the emulator only
 * complete pieces. Text collects in out_, while a sequence is rebuilt from its parsed parts and
 * added when its final byte arrives. Unfinished sequences and characters stay in members from one
 * feed to the next, whereas out_ is flushed at the end of each feed. Commands and column modes
 * take other sink calls, so out_ is flushed before them to keep the order. Character sets are
 * tracked on the side, so they can be replayed after a cursor restore.
 */
#include "platform/terminal/output_filter.h"

#include <algorithm>
#include <charconv>

#include "base/utf8.h"

namespace tolva::platform::terminal {

namespace {

constexpr unsigned char kBel = 0x07;
constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kShiftOut = 0x0e;  // G1 into GL
constexpr unsigned char kShiftIn = 0x0f;   // G0 into GL
// Caps leader_ as well as intermediates_, so a long run of such bytes cannot grow a unit without
// limit.
constexpr std::size_t kMaxIntermediates = 4;
constexpr std::string_view kReplacement = "\xef\xbf\xbd";

bool isIntermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}

bool isFinal(unsigned char c) {
    return c >= 0x40 && c <= 0x7e;
}

// The length of the UTF-8 character a byte starts; 0 when it starts none.
std::size_t leadLength(unsigned char c) {
    // C0 and C1 could only start overlong forms, and F5 and above would go past U+10FFFF, so the
    // ranges leave them out.
    if (c >= 0xc2 && c <= 0xdf) return 2;
    if (c >= 0xe0 && c <= 0xef) return 3;
    if (c >= 0xf0 && c <= 0xf4) return 4;
    return 0;
}

}  // namespace

void OutputFilter::feed(std::string_view bytes, FilterSink& sink) {
    for (char c : bytes)
        byte(static_cast<unsigned char>(c), sink);
    flush(sink);
}

// The tracked character sets stay, since they must still match what the emulator was given.
// Parameter fields need no clearing here because escape() resets them at the next '['.
void OutputFilter::reset() {
    state_ = State::Ground;
    partial_.clear();
    string_.clear();
    stringCut_ = false;
}

void OutputFilter::byte(unsigned char c, FilterSink& sink) {
    // Tested ahead of the state switch, so neither byte interrupts a sequence or a UTF-8 character
    // in progress.
    if (c == 0x00 || c == 0x7f) return;
    if (c == 0x18 || c == 0x1a) {  // CAN, SUB: whatever was begun is dropped
        // A half-read character vanishes without the U+FFFD that endCharacter would write. Text in
        // string_ stays until escape() clears it for the next string.
        partial_.clear();
        state_ = State::Ground;
        return;
    }
    if (c == kEsc) {
        // This ESC may be the first half of ST, so the decision waits for the next byte. The kind
        // of string moves to stringKind_ because state_ is needed for the waiting.
        if (state_ == State::Command || state_ == State::Device || state_ == State::Ignored) {
            stringKind_ = state_;
            state_ = State::StringEscape;
            return;
        }
        endCharacter();
        enterEscape();
        return;
    }
    switch (state_) {
        case State::Ground:
            ground(c, sink);
            return;
        case State::Escape:
            escape(c, sink);
            return;
        case State::Csi:
        case State::CsiIntermediate:
            csi(c, sink);
            return;
        case State::Command:
        case State::Device:
        case State::Ignored:
            string(c, sink);
            return;
        case State::StringEscape:
            if (c == '\\') {
                endString(sink);
                return;
            }
            // Anything else abandons the string and begins an escape sequence.
            string_.clear();
            stringCut_ = false;
            enterEscape();
            // The byte after the ESC has already been read, so it is handed on here: in ESC ]2;t
            // ESC [1m the second '[' must open a control sequence.
            escape(c, sink);
            return;
    }
}

void OutputFilter::ground(unsigned char c, FilterSink& sink) {
    if (c >= 0x80) {
        text(c);
    } else if (c < 0x20) {
        endCharacter();
        control(c, sink);
        return;
    } else {
        endCharacter();
        // libvterm keeps the '_' that DEC special graphics has as a blank.
        if (c == '_' && charsets_.lineDrawingInGl()) c = ' ';
        out_ += static_cast<char>(c);
        // Stored after the substitution above, so a REP repeats the blank and not the '_'.
        last_.assign(1, static_cast<char>(c));
    }
    // A character still being collected is in partial_ and not in out_, so this cut falls between
    // characters.
    if (out_.size() >= kEmulateBytes) flush(sink);
}

// A shift is recorded as well as forwarded, so that a restore can replay it. last_ is left alone,
// so a REP after a newline repeats the character before the newline.
void OutputFilter::control(unsigned char c, FilterSink& sink) {
    if (c == kShiftIn || c == kShiftOut) charsets_.shift.assign(1, static_cast<char>(c));
    unit(std::string_view(reinterpret_cast<const char*>(&c), 1), sink);
}

// Collects a multi-byte character in partial_ and releases it when partialWant_ bytes are there.
// For E4 B8 96 the first byte sets the length to 3, the second only adds to partial_, and the
// third completes the character, which goes to out_ and last_.
void OutputFilter::text(unsigned char c) {
    if (c < 0xc0) {
        if (partial_.empty()) {
            out_ += kReplacement;
            last_ = kReplacement;
            return;
        }
        partial_ += static_cast<char>(c);
        if (partial_.size() < partialWant_) return;
        const auto d = utf8::decode(partial_);
        // A decode that covers fewer bytes than were collected marks a malformed form; the
        // surrogate ED A0 80 comes out as a single U+FFFD.
        const bool valid = d.size == static_cast<int>(partial_.size());
        // C1 controls written as UTF-8 are dropped: libvterm gives them a
        // width of -1 and moves the cursor left off the screen.
        if (valid && d.rune >= 0x80 && d.rune < 0xa0) {
            partial_.clear();
            return;
        }
        last_ = valid ? partial_ : std::string(kReplacement);
        out_ += last_;
        partial_.clear();
        return;
    }
    endCharacter();
    partialWant_ = leadLength(c);
    // C0 AF gives two U+FFFD: C0 starts no character, and AF then finds partial_ empty.
    if (partialWant_ == 0) {
        out_ += kReplacement;
        last_ = kReplacement;
        return;
    }
    partial_.assign(1, static_cast<char>(c));
}

// A character cut short by what follows it shows as U+FFFD.
void OutputFilter::endCharacter() {
    if (partial_.empty()) return;
    partial_.clear();
    out_ += kReplacement;
    last_ = kReplacement;
}

void OutputFilter::enterEscape() {
    state_ = State::Escape;
    intermediates_.clear();
}

void OutputFilter::escape(unsigned char c, FilterSink& sink) {
    if (c < 0x20) {
        // Controls act at once, even inside a sequence.
        control(c, sink);
        return;
    }
    if (isIntermediate(c)) {
        // Intermediates past the fourth are dropped, but the sequence goes on to its final byte.
        if (intermediates_.size() < kMaxIntermediates) intermediates_ += static_cast<char>(c);
        return;
    }
    if (c >= 0x80) return;
    if (intermediates_.empty()) {
        switch (c) {
            case '[':
                state_ = State::Csi;
                leader_.clear();
                params_.clear();
                paramCount_ = 0;
                param_ = 0;
                paramDigits_ = false;
                dropParams_ = false;
                firstParam_ = 0;
                return;
            case ']':
            case 'P':
            case 'X':
            case '^':
            case '_':
                state_ = c == ']' ? State::Command : c == 'P' ? State::Device : State::Ignored;
                string_.clear();
                stringCut_ = false;
                return;
            default:
                break;
        }
    } else if (c == '[' || c == ']' || c == 'P') {
        // libvterm would start a sequence on these whatever came between.
        state_ = State::Ground;
        return;
    }
    std::string seq(1, static_cast<char>(kEsc));
    seq += intermediates_;
    seq += static_cast<char>(c);
    state_ = State::Ground;
    if (intermediates_.empty() && c == '8') {
        alone(seq, sink);
        restoreCharsets(sink);
        return;
    }
    // Records the change of character sets before the sequence is queued; ESC 8 left above because
    // restoreCharsets does its own tracking.
    noteEscape(seq);
    unit(seq, sink);
}

// `seq` is ESC, its intermediates and its final byte.
void OutputFilter::noteEscape(const std::string& seq) {
    if (seq.size() == 2) {
        switch (seq[1]) {
            case '7':  // DECSC
                savedCharsets_ = charsets_;
                break;
            case 'c':  // RIS
                charsets_ = savedCharsets_ = Charsets{};
                break;
            case 'n':  // LS2, LS3
            case 'o':
                charsets_.shift = seq;
                break;
            default:
                break;
        }
        return;
    }
    // 94-character sets into G0 … G3, then 96-character ones into G1 … G3.
    constexpr std::string_view kDesignators = "()*+-./";
    // Positions 0 to 3 pick G0 to G3 directly, and 4 to 6 map to 1 to 3 because G0 takes no
    // 96-character set. For ESC . A the position is 5, so the whole sequence is kept for G2, ready
    // to be replayed.
    auto at = kDesignators.find(seq[1]);
    if (at == std::string_view::npos) return;
    charsets_.designations[at < 4 ? at : at - 3] = seq;
}

bool OutputFilter::Charsets::lineDrawingInGl() const {
    // The shift is stored as the sequence that sets it, so comparing it gives back the index;
    // shift in, the default, falls through to 0.
    std::size_t g = shift == "\x0e" ? 1 : shift == "\x1bn" ? 2 : shift == "\x1bo" ? 3 : 0;
    return designations[g].size() == 3 && designations[g][2] == '0';
}

// Call this after the restoring sequence has been queued or sent, so that these designations come
// last and win over what the emulator did itself.
void OutputFilter::restoreCharsets(FilterSink& sink) {
    charsets_ = savedCharsets_;
    for (const auto& d : charsets_.designations)
        unit(d, sink);
    unit(charsets_.shift, sink);
}

// Runs at each separator and once more at the final byte. An empty parameter writes nothing and so
// stays empty, and digits are written back from the number, which turns 007 into 7. firstParam_ is
// kept apart for REP.
void OutputFilter::closeParam() {
    if (paramCount_ == 0) firstParam_ = paramDigits_ ? param_ : 0;
    if (!dropParams_ && paramDigits_) params_ += std::to_string(param_);
    param_ = 0;
    paramDigits_ = false;
}

void OutputFilter::csi(unsigned char c, FilterSink& sink) {
    if (c < 0x20) {
        control(c, sink);
        return;
    }
    if (isIntermediate(c)) {
        if (intermediates_.size() < kMaxIntermediates) intermediates_ += static_cast<char>(c);
        state_ = State::CsiIntermediate;
        return;
    }
    if (isFinal(c)) {
        endCsi(c, sink);
        return;
    }
    // Leader bytes count only before any parameter. In ESC [1?h the '?' fails this test and ends
    // the sequence, so the h that follows prints as text.
    const bool atStart = params_.empty() && paramCount_ == 0 && !paramDigits_;
    if (state_ == State::Csi && c >= 0x3c && c <= 0x3f && atStart) {
        if (leader_.size() < kMaxIntermediates) leader_ += static_cast<char>(c);
        return;
    }
    if (state_ == State::Csi && c >= '0' && c <= '9') {
        // Clamping at each digit keeps param_ at 99999 or below, so the next step reaches at most
        // 999999 and cannot overflow.
        param_ = std::min<std::uint32_t>(param_ * 10 + (c - '0'), kMaxParam);
        paramDigits_ = true;
        return;
    }
    if (state_ == State::Csi && (c == ';' || c == ':')) {
        closeParam();
        // paramCount_ counts the separators kept, and 15 of them make 16 parameters. The sixteenth
        // sets dropParams_, after which digits and separators are still read but no longer
        // written.
        if (paramCount_ + 1 >= kMaxParams) {
            dropParams_ = true;
            return;
        }
        ++paramCount_;
        if (!dropParams_) params_ += static_cast<char>(c);
        return;
    }
    // Not a control sequence after all; it is dropped whole.
    state_ = State::Ground;
}

void OutputFilter::endCsi(unsigned char final, FilterSink& sink) {
    closeParam();
    state_ = State::Ground;
    if (final == 'b' && leader_.empty() && intermediates_.empty()) {
        repeat(firstParam_ == 0 ? 1 : firstParam_, sink);
        return;
    }
    std::string seq = "\x1b[";
    seq += leader_;
    seq += params_;
    seq += intermediates_;
    seq += static_cast<char>(final);
    if ((final == 'h' || final == 'l') && leader_ == "?" && intermediates_.empty()) {
        privateModes(seq, final == 'h', sink);
        return;
    }
    if (final == 'r' && leader_.empty() && intermediates_.empty() && !regionOfTwoLines()) return;
    unit(seq, sink);
    if (final == 'p' && leader_.empty() && intermediates_ == "!") {
        // A soft reset (DECSTR) designates ASCII everywhere, the saved cursor's too.
        savedCharsets_ = Charsets{};
        restoreCharsets(sink);
    }
}

// A scrolling region (DECSTBM) needs two lines at least, else a VT100 and
// xterm ignore it; libvterm would scroll a single line.
bool OutputFilter::regionOfTwoLines() const {
    std::string_view params = params_;
    auto semi = params.find(';');
    // Without a second parameter the region runs to the last line, so ESC [4r passes.
    if (semi == std::string_view::npos) return true;
    std::uint32_t top = 0, bottom = 0;
    std::from_chars(params.data(), params.data() + semi, top);
    std::from_chars(params.data() + semi + 1, params.data() + params.size(), bottom);
    // A bottom of 0 stands for the last line and a top of 0 counts as 1. So 0;1 fails because 1 >
    // 1 is false, 5;5 fails too, and 2;3 and 4;0 pass.
    return bottom == 0 || bottom > std::max<std::uint32_t>(top, 1);
}

void OutputFilter::privateModes(const std::string& seq, bool set, FilterSink& sink) {
    // A reset may restore a saved cursor (1048, 1049), so it comes alone.
    if (set)
        unit(seq, sink);
    else
        alone(seq, sink);
    std::string_view rest = params_;
    for (;;) {
        auto end = rest.find(';');
        auto param = rest.substr(0, end);
        // from_chars leaves this 0 for an empty parameter, which matches no mode below.
        std::uint32_t mode = 0;
        std::from_chars(param.data(), param.data() + param.size(), mode);
        if (mode == 1048 || mode == 1049) {
            if (set)
                savedCharsets_ = charsets_;
            else
                restoreCharsets(sink);
        } else if (mode == 3 || mode == 40) {
            // The sequence may still be in out_, and the sink must emulate it before it hears of
            // the mode.
            flush(sink);
            sink.columnMode(static_cast<int>(mode), set);
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

void OutputFilter::repeat(std::uint32_t count, FilterSink& sink) {
    if (last_.empty()) return;
    // With a limit of 10, a count of 65535 writes ten more copies.
    const auto times = std::min<std::size_t>(count, repeatLimit_);
    for (std::size_t i = 0; i < times; ++i)
        unit(last_, sink);
}

void OutputFilter::string(unsigned char c, FilterSink& sink) {
    if (c == kBel) {
        endString(sink);
        return;
    }
    if (c < 0x20) return;
    const std::size_t cap = state_ == State::Command ? kCommandBytes : kDeviceBytes;
    // Past the cap the bytes are dropped but still read, so the terminator is found and the tail
    // does not print as text.
    if (string_.size() < cap)
        string_ += static_cast<char>(c);
    else
        stringCut_ = true;
}

void OutputFilter::endString(FilterSink& sink) {
    // BEL arrives with state_ still naming the string; the backslash of ST arrives in
    // StringEscape, with the kind in stringKind_.
    const State kind = state_ == State::StringEscape ? stringKind_ : state_;
    state_ = State::Ground;
    if (kind == State::Command) {
        flush(sink);
        sink.command(string_, stringCut_);
    } else if (kind == State::Device && !stringCut_) {
        // Closed with ST even when BEL ended it. A cut device string is dropped whole instead of
        // being sent short.
        unit("\x1bP" + string_ + "\x1b\\", sink);
    }
    string_.clear();
    stringCut_ = false;
}

// Appends before checking the size, so a unit stays whole in one write even if that write runs
// past kEmulateBytes.
void OutputFilter::unit(std::string_view bytes, FilterSink& sink) {
    out_ += bytes;
    if (out_.size() >= kEmulateBytes) flush(sink);
}

void OutputFilter::alone(std::string_view bytes, FilterSink& sink) {
    flush(sink);
    sink.emulate(bytes);
}

void OutputFilter::flush(FilterSink& sink) {
    if (out_.empty()) return;
    sink.emulate(out_);
    out_.clear();
}

}  // namespace tolva::platform::terminal
