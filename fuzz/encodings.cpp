// Encodings: a file opened in any encoding writes back to the very bytes read,
// and each charset's decode and encode are inverse wherever both succeed.

#include <string>

#include "app/model/files/text_decoding.h"
#include "fuzz/harness.h"
#include "platform/encoding/codec.h"

namespace enc = tolva::platform::encoding;

void fuzzOne(std::span<const uint8_t> data) {
    const std::string bytes(reinterpret_cast<const char*>(data.data()), data.size());

    for (enc::Charset c : enc::allCharsets()) {
        auto text = enc::decode(c, bytes);
        if (!text) continue;
        TOLVA_FUZZ_CHECK(enc::isUtf8(*text));
        auto back = enc::encode(c, *text);
        TOLVA_FUZZ_CHECK(enc::encodesTo(c, *text, bytes) == (back && *back == bytes));
        if (back) TOLVA_FUZZ_CHECK(enc::decode(c, *back) == *text);
    }

    for (const char* fallback : {"", "GBK", "GB18030", "Big5", "Shift JIS", "EUC-KR",
                                 "UTF-16 BE with BOM", "UTF-8 with BOM"}) {
        const auto opened = tolva::app::openText(bytes, fallback);
        TOLVA_FUZZ_CHECK(opened.encoding->encode(opened.text) == bytes);
        for (const auto& current : tolva::app::encodingTable()) {
            const auto reread = tolva::app::reopenText(bytes, current, fallback);
            TOLVA_FUZZ_CHECK(reread.encoding->encode(reread.text) == bytes);
        }
    }
}
