// Patch text: reading it, applying what was read, and writing it back. What
// `Format` writes reads back without an error as one file patch that writes
// the same text again, for every file patch in a state git writes.

#include "diff/patch.h"

#include <string_view>

#include "fuzz/harness.h"

using namespace tolva::diff;

namespace {

// A file patch as git writes one, the kind `Format` keeps through a round trip.
// The reader also takes headers git never writes (a "new mode" alone, modes
// before any name, a binary new file without a mode) into states that `Format`
// does not promise to keep. A deleted file without a mode is the documented
// exception: it is written with the old name on both sides and reads back as a
// change of that file.
bool wellFormed(const FilePatch& f) {
    if (f.OldName.empty() && f.NewName.empty()) return false;
    // Without a mode a new file has no header line, so a binary one has
    // nothing that starts a file patch when read back.
    if (f.OldName.empty()) return f.OldMode.empty() && !(f.Binary && f.NewMode.empty());
    if (f.NewName.empty()) return f.NewMode.empty() && !f.OldMode.empty();
    return f.OldMode.empty() == f.NewMode.empty();
}

}  // namespace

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
        if (!wellFormed(file)) continue;
        TOLVA_FUZZ_CHECK(again.files.size() == 1);
        TOLVA_FUZZ_CHECK(again.files[0].Format() == written);
    }
}
