// Line endings: folding a text to "\n" breaks records each break's ending, and
// writing the folded text with those endings gives back the very bytes read.

#include "editor/document/line_ends.h"

#include <algorithm>
#include <string>

#include "base/sink.h"
#include "fuzz/harness.h"
#include "rope/text.h"

using namespace tolva::editor;

void fuzzOne(std::span<const uint8_t> data) {
    const std::string original(reinterpret_cast<const char*>(data.data()), data.size());

    const FoldedText folded = readEnds(original);
    TOLVA_FUZZ_CHECK(folded.text.find('\r') == std::string::npos);
    const auto breaks = std::count(folded.text.begin(), folded.text.end(), '\n');
    if (original.find('\r') == std::string::npos) {
        TOLVA_FUZZ_CHECK(folded.text == original && folded.codes.empty());
    } else {
        TOLVA_FUZZ_CHECK(static_cast<int64_t>(folded.codes.size()) == breaks);
        TOLVA_FUZZ_CHECK(folded.codes.find_first_not_of("ncr") == std::string::npos);
    }

    EndedText ended = newLineEnds(original);
    TOLVA_FUZZ_CHECK(ended.text == folded.text);
    TOLVA_FUZZ_CHECK(ended.ends.breaks() == breaks);
    const tolva::rope::Text text = tolva::rope::Text().Replace(0, 0, ended.text);
    tolva::StringSink sink;
    const tolva::WriteResult written = writeText(text, ended.ends, sink);
    TOLVA_FUZZ_CHECK(!written.error);
    TOLVA_FUZZ_CHECK(sink.str() == original);
}
