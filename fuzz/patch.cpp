// Patch text: reading it, applying what was read, and writing it back. What
// `Format` writes reads back without an error as one file patch that writes
// the same text again.

#include "diff/patch.h"

#include <string_view>

#include "fuzz/harness.h"

using namespace tolva::diff;

void fuzzOne(std::span<const uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    const ParsedPatch parsed = ParsePatch(text);
    if (parsed.error) TOLVA_FUZZ_CHECK(parsed.error->message.starts_with("line "));
    for (const FilePatch& file : parsed.files) {
        (void)file.Apply("a\nb\nc\n");
        (void)file.Apply("");
        const std::string written = file.Format();
        if (written.empty()) continue;
        const ParsedPatch again = ParsePatch(written);
        TOLVA_FUZZ_CHECK(!again.error);
        TOLVA_FUZZ_CHECK(again.files.size() == 1);
        TOLVA_FUZZ_CHECK(again.files[0].Format() == written);
    }
}
