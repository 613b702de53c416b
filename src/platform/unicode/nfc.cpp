/*
 * Normalises UTF-8 text to NFC while carrying invalid bytes through. The scan in toNfc cuts the
 * text at each invalid byte and hands the runs between to appendNfc, which adds ICU's result, or
 * the run unchanged if it is already normal or ICU reports an error.
 */
#include "platform/unicode/nfc.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include "base/utf8.h"

namespace tolva::platform::unicode {
namespace {

// Whether the rune at the start of `s` is a byte that is not valid UTF-8.
bool invalidAt(std::string_view s) {
    auto d = utf8::decode(s);
    return d.rune == utf8::kRuneError && d.size == 1;
}

void appendNfc(const icu::Normalizer2* nfc, std::string_view run, std::string& out) {
    UErrorCode status = U_ZERO_ERROR;
    icu::StringPiece piece(run.data(), static_cast<int32_t>(run.size()));
    // The order matters: null is ruled out before the call, and status is read after the call has
    // set it.
    if (nfc == nullptr || nfc->isNormalizedUTF8(piece, status) || U_FAILURE(status)) {
        out += run;
        return;
    }
    std::string normal;
    icu::StringByteSink<std::string> sink(&normal);
    status = U_ZERO_ERROR;
    nfc->normalizeUTF8(0, piece, sink, nullptr, status);
    out += U_SUCCESS(status) ? std::string_view(normal) : run;
}

}  // namespace

std::string toNfc(std::string_view s) {
    if (utf8::isAscii(s)) return std::string(s);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) nfc = nullptr;
    std::string out;
    out.reserve(s.size());
    size_t runStart = 0;
    for (size_t i = 0; i < s.size();) {
        if (invalidAt(s.substr(i))) {
            // The run is empty when an invalid byte opens the text or follows another; it then
            // adds nothing.
            appendNfc(nfc, s.substr(runStart, i - runStart), out);
            out += s[i];
            runStart = ++i;
            continue;
        }
        i += static_cast<size_t>(utf8::decode(s.substr(i)).size);
    }
    appendNfc(nfc, s.substr(runStart), out);
    return out;
}

}  // namespace tolva::platform::unicode
