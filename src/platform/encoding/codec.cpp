/*
 * Sends each conversion either to the single-byte tables or to the ICU converters, by charset.
 * Both encoding calls go through one helper that checks the text is UTF-8 first, and they differ
 * only in the sink: one appends the pieces, the other compares them with the expected bytes and
 * stops at the first difference.
 */
#include "platform/encoding/codec.h"

#include <cstring>

#include "platform/encoding/converters.h"

namespace tolva::platform::encoding {
namespace {

bool singleByte(Charset c) {
    return c == Charset::windows1252 || c == Charset::latin1;
}

Result<void> encodeInPieces(Charset c, std::string_view text, detail::PieceSink sink) {
    if (!isUtf8(text)) return fail("text isn't UTF-8");
    return singleByte(c) ? detail::encodeSingleByte(c, text, sink)
                         : detail::encodeIcu(c, text, sink);
}

}  // namespace

Result<std::string> decode(Charset c, std::string_view bytes) {
    if (singleByte(c)) return detail::decodeSingleByte(c, bytes);
    return detail::decodeIcu(c, bytes);
}

Result<std::string> encode(Charset c, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto done = encodeInPieces(c, text, [&](std::string_view piece) {
        out.append(piece);
        return true;
    });
    if (!done) return std::unexpected(done.error());
    return out;
}

bool decodesExactly(Charset c) {
    return singleByte(c);
}

bool encodesTo(Charset c, std::string_view text, std::string_view bytes) {
    size_t at = 0;
    bool same = true;
    auto done = encodeInPieces(c, text, [&](std::string_view piece) {
        // The size test comes first so that memcmp never reads past the end of `bytes`. The
        // subtraction can't wrap, since a piece that doesn't fit ends the run.
        same = piece.size() <= bytes.size() - at &&
               std::memcmp(piece.data(), bytes.data() + at, piece.size()) == 0;
        at += piece.size();
        return same;
    });
    // A stop by the sink is reported as success, so `same` must be checked too; the length test
    // refuses `bytes` that go on after the encoding ends.
    return done && same && at == bytes.size();
}

}  // namespace tolva::platform::encoding
