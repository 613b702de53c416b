#include <fmt/format.h>
#include <unicode/ucnv.h>
#include <unicode/uset.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>

#include "base/assert.h"
#include "base/utf8.h"
#include "platform/encoding/converters.h"
#include "platform/encoding/corrections.h"

namespace tolva::platform::encoding::detail {
namespace {

struct Close {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, Close>;

// ICU's own stop callbacks let default-ignorable characters (U+200B, U+FEFF
// and their like) vanish from an encoding without a word; these stop at every
// character and byte the table lacks, so nothing is ever dropped.
void stopFromUnicode(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                     UConverterCallbackReason, UErrorCode*) {}
void stopToUnicode(const void*, UConverterToUnicodeArgs*, const char*, int32_t,
                   UConverterCallbackReason, UErrorCode*) {}

// A converter that stops at the first input it cannot convert, in both
// directions, and never uses a fallback mapping: a converted text is exact
// or there is none.
Converter open(std::string_view table) {
    UErrorCode err = U_ZERO_ERROR;
    Converter c(ucnv_open(std::string(table).c_str(), &err));
    // The tables are compiled into ICU's data; a missing one is a broken build.
    TOLVA_ASSERT(U_SUCCESS(err) && c != nullptr);
    ucnv_setToUCallBack(c.get(), stopToUnicode, nullptr, nullptr, nullptr, &err);
    ucnv_setFromUCallBack(c.get(), stopFromUnicode, nullptr, nullptr, nullptr, &err);
    ucnv_setFallback(c.get(), false);
    TOLVA_ASSERT(U_SUCCESS(err));
    return c;
}

// Conversion runs through a small UTF-16 pivot, so no whole UTF-16 copy of
// the text is ever made.
constexpr size_t kPivot = 4096;
constexpr size_t kPiece = 64 * 1024;

// One pass of ICU's converter pair from `source` into the target range;
// reports ICU's status.
struct Pair {
    Converter to;
    Converter from;
    std::array<UChar, kPivot> pivot{};
    UChar* pivotSource = pivot.data();
    UChar* pivotTarget = pivot.data();
    bool reset = true;

    UErrorCode run(char** target, char* targetEnd, const char** source, const char* sourceEnd) {
        UErrorCode err = U_ZERO_ERROR;
        ucnv_convertEx(to.get(), from.get(), target, targetEnd, source, sourceEnd, pivot.data(),
                       &pivotSource, &pivotTarget, pivot.data() + pivot.size(), reset, true, &err);
        reset = false;
        return err;
    }
};

// Appends the decoding of `bytes`, a whole number of characters, to `out`;
// false at input the table does not define.
bool decodeRun(Pair& pair, std::string_view bytes, std::string& out) {
    size_t used = out.size();
    // Two bytes of these charsets are at most three of UTF-8, one at most
    // two; a single-byte katakana (three) makes the buffer grow.
    out.resize(used + bytes.size() + bytes.size() / 2 + 16);
    const char* source = bytes.data();
    char* target = out.data() + used;
    for (;;) {
        UErrorCode err =
            pair.run(&target, out.data() + out.size(), &source, bytes.data() + bytes.size());
        used = static_cast<size_t>(target - out.data());
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            target = out.data() + used;
            continue;
        }
        out.resize(used);
        return U_SUCCESS(err);
    }
}

enum class RunEnd { done, failed, stopped };

// Hands the encoding of `text`, a whole number of characters, to `sink`
// through `piece`.
RunEnd encodeRun(Pair& pair, std::string_view text, std::string& piece, PieceSink sink) {
    const char* source = text.data();
    for (;;) {
        char* target = piece.data();
        UErrorCode err =
            pair.run(&target, piece.data() + piece.size(), &source, text.data() + text.size());
        if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return RunEnd::failed;
        std::string_view done(piece.data(), static_cast<size_t>(target - piece.data()));
        if (!done.empty() && !sink(done)) return RunEnd::stopped;
        if (err != U_BUFFER_OVERFLOW_ERROR) return RunEnd::done;
    }
}

static_assert(std::endian::native == std::endian::little);

// Sixteen bytes compared at once; GCC lowers this to SSE2 on x86-64.
using Block = unsigned char __attribute__((vector_size(16)));

// The bytes a conversion must stop at, found sixteen at a time: up to four
// given values and, with `high`, every byte from 0xEE up (the first bytes of
// private-use characters among them).
class Watch {
public:
    void add(unsigned char b) {
        TOLVA_ASSERT(count_ < values_.size());
        values_[count_++] = b;
    }
    void watchHigh() { high_ = true; }
    bool empty() const { return count_ == 0 && !high_; }

    // The first watched byte of `s` from `from`; `s.size()` when none.
    size_t next(std::string_view s, size_t from) const {
        size_t i = from;
        for (; i + sizeof(Block) <= s.size(); i += sizeof(Block)) {
            Block b;
            std::memcpy(&b, s.data() + i, sizeof b);
            Block hits = high_ ? (Block)(b >= 0xEE) : Block{};
            for (size_t k = 0; k < count_; ++k)
                hits |= (Block)(b == values_[k]);
            uint64_t halves[2];
            std::memcpy(halves, &hits, sizeof halves);
            if (halves[0] != 0) return i + static_cast<size_t>(std::countr_zero(halves[0])) / 8;
            if (halves[1] != 0) return i + 8 + static_cast<size_t>(std::countr_zero(halves[1])) / 8;
        }
        for (; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (high_ && b >= 0xEE) return i;
            for (size_t k = 0; k < count_; ++k)
                if (values_[k] == b) return i;
        }
        return s.size();
    }

private:
    std::array<unsigned char, 4> values_{};
    size_t count_ = 0;
    bool high_ = false;
};

const Correction* correctionOf(std::span<const Correction> corrections, char32_t rune) {
    for (const auto& c : corrections)
        if (c.rune == rune) return &c;
    return nullptr;
}

// A private-use character. ICU writes a table's fallbacks for these even with
// fallbacks off, so one could be saved as bytes that read back as another
// character (U+F86F as Shift JIS 87 82, which reads as "№").
bool isPrivateUse(char32_t r) {
    return (r >= 0xE000 && r <= 0xF8FF) || r >= 0xF0000;
}

// The characters the table of `c` maps both ways, worked out once per
// process (from `converter`, one of that table) and shared read-only.
const USet* roundTripSet(Charset c, UConverter* converter) {
    constexpr size_t kCount = static_cast<size_t>(Charset::eucKr) + 1;
    static std::array<std::once_flag, kCount> once;
    static std::array<USet*, kCount> sets{};
    const auto at = static_cast<size_t>(c);
    std::call_once(once[at], [&] {
        USet* set = uset_openEmpty();
        UErrorCode err = U_ZERO_ERROR;
        ucnv_getUnicodeSet(converter, set, UCNV_ROUNDTRIP_SET, &err);
        TOLVA_ASSERT(U_SUCCESS(err));
        uset_freeze(set);
        sets[at] = set;
    });
    return sets[at];
}

std::string cannotWrite(Charset c) {
    return fmt::format("the text has characters that can't be written in {}", charsetName(c));
}

}  // namespace

Result<std::string> decodeIcu(Charset c, std::string_view bytes) {
    Pair pair{open("UTF-8"), open(icuTable(c))};
    const auto corrections = readCorrections(c);
    Watch watch;
    for (const auto& fix : corrections)
        watch.add(static_cast<unsigned char>(fix.bytes[0]));
    std::string out;
    size_t at = 0;
    for (;;) {
        // The input is cut at each corrected byte, which never sits inside a
        // longer sequence.
        const size_t cut = watch.empty() ? bytes.size() : watch.next(bytes, at);
        if (!decodeRun(pair, bytes.substr(at, cut - at), out))
            return fail(fmt::format("the bytes aren't {}", charsetName(c)));
        if (cut == bytes.size()) return out;
        for (const auto& fix : corrections)
            if (fix.bytes[0] == bytes[cut]) utf8::append(out, fix.rune);
        at = cut + 1;
    }
}

Result<void> encodeIcu(Charset c, std::string_view text, PieceSink sink) {
    Pair pair{open(icuTable(c)), open("UTF-8")};
    const auto corrections = writeCorrections(c);
    const bool utf16 = c == Charset::utf16le || c == Charset::utf16be;
    // The first bytes of the characters the walk must look at: corrected
    // ones, and private-use ones (U+E000–U+F8FF, planes 15 and 16).
    Watch watch;
    for (const auto& fix : corrections)
        watch.add(static_cast<unsigned char>(utf8::encode(fix.rune)[0]));
    if (!utf16) watch.watchHigh();
    const USet* roundTrip = nullptr;
    std::string piece(kPiece, '\0');
    size_t at = 0;
    for (;;) {
        size_t cut = at;
        const Correction* fix = nullptr;
        while ((cut = watch.empty() ? text.size() : watch.next(text, cut)) < text.size()) {
            const auto [rune, size] = utf8::decode(text.substr(cut));
            if ((fix = correctionOf(corrections, rune))) break;
            if (isPrivateUse(rune)) {
                if (!roundTrip) roundTrip = roundTripSet(c, pair.to.get());
                if (!uset_contains(roundTrip, static_cast<UChar32>(rune)))
                    return fail(cannotWrite(c));
            }
            cut += static_cast<size_t>(size);
        }
        switch (encodeRun(pair, text.substr(at, cut - at), piece, sink)) {
            case RunEnd::failed:
                return fail(cannotWrite(c));
            case RunEnd::stopped:
                return {};
            case RunEnd::done:
                break;
        }
        if (cut == text.size()) return {};
        if (!sink(fix->bytes)) return {};
        at = cut + static_cast<size_t>(utf8::encodedLength(fix->rune));
    }
}

}  // namespace tolva::platform::encoding::detail
