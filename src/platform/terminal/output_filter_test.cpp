/*
 * Checks the output filter through a sink that records writes, commands and mode changes as one
 * comparable string. A table pins the exact result for chosen inputs, a seeded random test feeds
 * the same bytes whole and in pieces and expects equal results, and a last test covers reset. The
 * random test also inspects the separate writes of the cut run, because the joined string would
 * not show a unit split between two of them.
 */
#include "platform/terminal/output_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random_testing.h"
#include "base/utf8.h"

namespace tolva::platform::terminal {
namespace {

// Commands and modes leave markers in the same string as the writes, so comparing emulated checks
// order as well as content. writes keeps the boundaries that emulated loses.
struct Recorder final : FilterSink {
    std::vector<std::string> writes;
    std::vector<std::string> commands;
    std::string emulated;  // every write, in order; commands as "<OSC:…>"
    void emulate(std::string_view bytes) override {
        writes.emplace_back(bytes);
        emulated += bytes;
    }
    void command(std::string_view text, bool cut) override {
        commands.emplace_back(text);
        emulated += "<OSC:" + std::string(text) + (cut ? "…" : "") + ">";
    }
    void columnMode(int mode, bool set) override {
        emulated += "<mode " + std::to_string(mode) + (set ? " set>" : " reset>");
    }
};

// What restoreCharsets sends for a default Charsets: ASCII in G0 to G3, then shift in.
const std::string kAsciiCharsets = "\x1b(B\x1b)B\x1b*B\x1b+B\x0f";

// Feeds `pieces` one after another and answers what came out.
Recorder filtered(const std::vector<std::string>& pieces, std::size_t repeatLimit = 80) {
    // One filter takes all the pieces, so a sequence begun in one can end in the next.
    OutputFilter f;
    f.setRepeatLimit(repeatLimit);
    Recorder r;
    for (const auto& p : pieces)
        f.feed(p, r);
    return r;
}

TEST(OutputFilter, PassesWhatTheEmulatorHandlesAndMendsTheRest) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string want;
    };
    // 33 separators make 34 parameters. The filter keeps the first 15 separators, so the closing 1
    // and 203 fall past the limit.
    const std::string many = "\x1b[38;2;" + std::string(30, ';') + "1;203m";
    // Some literals are split because a hex escape takes in every hex digit after it: "\x1b" "7"
    // must not be read as one number. The NUL case passes its length, or the string would end at
    // the NUL. In the cap case "2;" uses two bytes of the cap, so two fewer x come through.
    const Case cases[] = {
        {"text and controls", {"ab\r\n\tc\a"}, "ab\r\n\tc\a"},
        {"NUL and DEL dropped", {std::string("a\0b\x7f", 4)}, "ab"},
        {"SGR whole", {"\x1b[1;31mx"}, "\x1b[1;31mx"},
        {"CSI split across feeds", {"\x1b[3", "1", "mx"}, "\x1b[31mx"},
        {"private mode", {"\x1b[?2004h"}, "\x1b[?2004h"},
        {"intermediate", {"\x1b[2 q"}, "\x1b[2 q"},
        // 16 parameters: 38, 2 and 14 empty ones.
        {"params past 16 dropped", {many}, "\x1b[38;2" + std::string(14, ';') + "m"},
        {"huge param clamped", {"\x1b[99999999999999999999A"}, "\x1b[99999A"},
        {"leading zeros", {"\x1b[007m"}, "\x1b[7m"},
        {"control inside CSI acts first", {"\x1b[3\n1m"}, "\n\x1b[31m"},
        {"leader after params aborts", {"\x1b[1?hx"}, "hx"},
        {"CAN cancels", {"\x1b[31\x18x"}, "x"},
        {"ESC restarts", {"\x1b[31\x1b[32m"}, "\x1b[32m"},
        {"escape sequence", {"\x1b(0q\x1b(B"}, "\x1b(0q\x1b(B"},
        {"escape with intermediate then [ dropped", {"\x1b([x"}, "x"},
        {"REP repeats the last character", {"a\x1b[3b"}, "aaaa"},
        {"REP of a wide character", {"世\x1b[2b"}, "世世世"},
        {"REP with nothing before", {"\x1b[5bx"}, "x"},
        {"REP cut to the limit", {"a\x1b[65535b"}, std::string(11, 'a')},
        {"REP count 0 is 1", {"a\x1b[0b"}, "aa"},
        {"UTF-8 split across feeds", {"\xe4\xb8", "\x96"}, "世"},
        {"UTF-8 cut short by ASCII",
         {"\xe4", "a"},
         "\xef\xbf\xbd"
         "a"},
        {"UTF-8 cut short by ESC", {"\xe4\x1b[m"}, "\xef\xbf\xbd\x1b[m"},
        {"stray continuation", {"\x80"}, "\xef\xbf\xbd"},
        {"C1 control as UTF-8 dropped",
         {"a\xc2\x85",
          "\xc2\x9f"
          "b"},
         "ab"},
        {"overlong form", {"\xc0\xaf"}, "\xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate", {"\xed\xa0\x80"}, "\xef\xbf\xbd"},
        {"OSC with BEL", {"\x1b]0;t\ax"}, "<OSC:0;t>x"},
        {"OSC with ST split before the backslash",
         {"a\x1b]2;ti", "tle\x1b", "\\b"},
         "a<OSC:2;title>b"},
        {"OSC abandoned by another escape", {"\x1b]2;t\x1b[1mx"}, "\x1b[1mx"},
        {"OSC cut at its cap",
         {"\x1b]2;" + std::string(OutputFilter::kCommandBytes, 'x') + "\a"},
         "<OSC:2;" + std::string(OutputFilter::kCommandBytes - 2, 'x') + "…>"},
        {"controls inside OSC ignored", {"\x1b]2;a\nb\a"}, "<OSC:2;ab>"},
        {"DCS passed whole", {"\x1bP$q", "m\x1b\\"}, "\x1bP$qm\x1b\\"},
        {"DCS ended by BEL", {"\x1bP$qm\a"}, "\x1bP$qm\x1b\\"},
        {"long DCS dropped",
         {"\x1bP" + std::string(OutputFilter::kDeviceBytes + 1, 'q') + "\x1b\\x"},
         "x"},
        {"APC, PM and SOS dropped", {"\x1b_a\x1b\\\x1b^b\x1b\\\x1bXc\x1b\\x"}, "x"},
        {"column modes served after their sequence",
         {"\x1b[?40;3;7h\x1b[?3l"},
         "\x1b[?40;3;7h<mode 40 set><mode 3 set>\x1b[?3l<mode 3 reset>"},
        {"DECRC brings back the character sets saved",
         {"\x1b(0\x1b"
          "7\x1b(B\x1b"
          "8"},
         "\x1b(0\x1b"
         "7\x1b(B\x1b"
         "8\x1b(0\x1b)B\x1b*B\x1b+B\x0f"},
        {"leaving the saved cursor brings back the shift",
         {"\x1b)0\x0e\x1b[?1048h\x0f\x1b.A\x1b[?1048l"},
         "\x1b)0\x0e\x1b[?1048h\x0f\x1b.A\x1b[?1048l\x1b(B\x1b)0\x1b*B\x1b+B\x0e"},
        {"a reset forgets the sets saved",
         {"\x1b(0\x1b"
          "7\x1b"
          "c\x1b"
          "8"},
         "\x1b(0\x1b"
         "7\x1b"
         "c\x1b"
         "8" +
             kAsciiCharsets},
        {"a blank for _ in DEC special graphics",
         {"_\x1b(0_q\x1b(B_\x1b)0\x0e_\x0f_"},
         "_\x1b(0 q\x1b(B_\x1b)0\x0e \x0f_"},
        {"scrolling regions of fewer than two lines ignored",
         {"\x1b[0;1r\x1b[5;5r\x1b[9;3r\x1b[2;3r\x1b[4r\x1b[r\x1b[4;0r"},
         "\x1b[2;3r\x1b[4r\x1b[r\x1b[4;0r"},
        {"a soft reset designates ASCII", {"\x1b(0\x1b[!p"}, "\x1b(0\x1b[!p" + kAsciiCharsets},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit of 10 is what the long REP case meets: one 'a' written and ten repeated make
        // eleven.
        EXPECT_EQ(filtered(c.pieces, 10).emulated, c.want);
    }
}

// What the emulator gets must not depend on how the output was cut into
// reads, and every write must leave it between units: valid UTF-8, no
// sequence begun and not ended, never more than 16 parameters.
void expectWholeUnits(const std::string& write) {
    // A write is flushed once it reaches kEmulateBytes, so it can pass that size only by the last
    // pieces added. The largest unit is a device string of 256 bytes with four bytes of framing,
    // and the 8 covers those four and a U+FFFD ahead of it.
    ASSERT_LE(write.size(), OutputFilter::kEmulateBytes + OutputFilter::kDeviceBytes + 8);
    for (std::size_t i = 0; i < write.size();) {
        auto c = static_cast<unsigned char>(write[i]);
        if (c >= 0x80) {
            auto d = utf8::decode(std::string_view(write).substr(i));
            // A decoding error and a genuine U+FFFD give the same rune, so the raw bytes EF BF BD
            // tell them apart.
            ASSERT_TRUE(d.rune != utf8::kRuneError || write.compare(i, 3, "\xef\xbf\xbd") == 0)
                << "invalid UTF-8 at " << i;
            i += static_cast<std::size_t>(d.size);
            continue;
        }
        ++i;
        if (c != 0x1b) continue;
        ASSERT_LT(i, write.size()) << "ESC at the end of a write";
        if (write[i] == '[') {
            // Starts at 1 because parameters are one more than their separators: 15 separators
            // give the permitted 16.
            int params = 1;
            for (++i; i < write.size() && !(write[i] >= 0x40 && write[i] <= 0x7e); ++i) {
                ASSERT_NE(write[i], '\x1b');
                if (write[i] == ';' || write[i] == ':') ++params;
            }
            ASSERT_LT(i, write.size()) << "CSI without its final byte";
            ASSERT_LE(params, OutputFilter::kMaxParams);
            ++i;
        } else if (write[i] == 'P') {
            auto end = write.find("\x1b\\", i);
            ASSERT_NE(end, std::string::npos) << "DCS without ST";
            i = end + 2;
        } else {
            ASSERT_NE(write[i], ']') << "OSC reached the emulator";
            // Skips the intermediates to reach the final byte, so ESC ( 0 takes three bytes and
            // ESC 7 takes two.
            while (i < write.size() && write[i] >= 0x20 && write[i] <= 0x2f)
                ++i;
            ASSERT_LT(i, write.size()) << "escape without its final byte";
            ++i;
        }
    }
}

TEST(OutputFilter, AnyCutGivesTheSameWholeUnits) {
    // Bytes that make sequences often: escapes, brackets, digits, separators,
    // terminators and pieces of UTF-8.
    constexpr char kBytes[] =
        "\x1b\x1b\x1b[[]P_\\\a;;:0123456789?b b m H \x18\x00\x7f\n\r\xe4\xb8\x96\xc3\xa9\x80\xff";
    // The explicit length keeps the NUL inside the literal, and the 1 taken off is the literal's
    // own terminator.
    const std::string alphabet(kBytes, sizeof kBytes - 1);
    for (auto seed : testing::seeds(1, 40)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        const std::string bytes = rng.text(200 + rng.below(2000), alphabet);

        Recorder whole = filtered({bytes});
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < bytes.size();) {
            // Adding 1 keeps a piece from being empty, so the loop moves on; substr shortens a
            // last piece that would run past the end.
            const auto len = static_cast<std::size_t>(1 + rng.below(12));
            pieces.push_back(bytes.substr(at, len));
            at += len;
        }
        Recorder cut = filtered(pieces);
        // The lists of writes may differ, since each feed ends with a flush; only the joined
        // output has to match.
        EXPECT_EQ(cut.emulated, whole.emulated);
        // A fatal assertion inside the helper returns from the helper alone, so the macro is
        // needed to stop the test here.
        for (const auto& w : cut.writes)
            ASSERT_NO_FATAL_FAILURE(expectWholeUnits(w));
    }
}

TEST(OutputFilter, ResetForgetsTheSequenceBegun) {
    OutputFilter f;
    Recorder r;
    f.feed("\x1b[3", r);
    f.reset();
    // Without the reset these bytes would complete ESC [31m; after it, "1m" is plain text.
    f.feed("1mx", r);
    f.feed("\xe4", r);
    // Drops the begun character without a U+FFFD, because reset clears partial_ itself and does
    // not go through endCharacter.
    f.reset();
    f.feed("y", r);
    EXPECT_EQ(r.emulated, "1mxy");
}

}  // namespace
}  // namespace tolva::platform::terminal
