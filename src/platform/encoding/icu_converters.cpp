#include <fmt/format.h>
#include <unicode/ucnv.h>

#include <array>
#include <memory>

#include "base/assert.h"
#include "platform/encoding/converters.h"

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

}  // namespace

Result<std::string> decodeIcu(Charset c, std::string_view bytes) {
    Pair pair{open("UTF-8"), open(icuTable(c))};
    // Two bytes of these charsets are at most three of UTF-8, one at most
    // two; a single-byte katakana (three) makes the buffer grow.
    std::string out(bytes.size() + bytes.size() / 2 + 16, '\0');
    const char* source = bytes.data();
    char* target = out.data();
    for (;;) {
        UErrorCode err =
            pair.run(&target, out.data() + out.size(), &source, bytes.data() + bytes.size());
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            size_t used = static_cast<size_t>(target - out.data());
            out.resize(out.size() * 2);
            target = out.data() + used;
            continue;
        }
        if (U_FAILURE(err)) return fail(fmt::format("the bytes aren't {}", charsetName(c)));
        break;
    }
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

Result<void> encodeIcu(Charset c, std::string_view text, PieceSink sink) {
    Pair pair{open(icuTable(c)), open("UTF-8")};
    std::string piece(kPiece, '\0');
    const char* source = text.data();
    for (;;) {
        char* target = piece.data();
        UErrorCode err =
            pair.run(&target, piece.data() + piece.size(), &source, text.data() + text.size());
        if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) {
            return fail(
                fmt::format("the text has characters that can't be written in {}", charsetName(c)));
        }
        std::string_view done(piece.data(), static_cast<size_t>(target - piece.data()));
        if (!done.empty() && !sink(done)) return {};
        if (err != U_BUFFER_OVERFLOW_ERROR) return {};
    }
}

}  // namespace tolva::platform::encoding::detail
