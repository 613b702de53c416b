// Project files: the whole input is a file's bytes. Stripping never grows the
// text; every kept value is valid JSON on its own; and what an accepted file
// loads writes bytes that read back to the same project and write again the
// same bytes.

#include <string>

#include "app/services/project/jsonc.h"
#include "app/services/project/project_file.h"
#include "fuzz/harness.h"

using namespace tolva::app::project;

namespace {

constexpr const char* kFile = "/w/p/p.rivoruv-project";

Project loaded(const ProjectRead& read) {
    Project p;
    p.loadProjectFields(kFile, read.folders, read.keys);
    return p;
}

}  // namespace

void fuzzOne(std::span<const uint8_t> data) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    const std::string stripped = projStripJSONC(bytes);
    TOLVA_FUZZ_CHECK(stripped.size() <= bytes.size());
    const ProjectRead read = readProjectText(bytes);
    if (read.error) {
        TOLVA_FUZZ_CHECK(!read.error->message.empty());
        return;
    }
    for (const auto& [key, raw] : read.keys)
        TOLVA_FUZZ_CHECK(checkJSON(raw).has_value());
    const Project first = loaded(read);
    const std::string written = projectFileText(first, kFile);
    TOLVA_FUZZ_CHECK(!written.empty() && written.back() == '\n');
    const ProjectRead again = readProjectText(written);
    TOLVA_FUZZ_CHECK(!again.error);
    const Project second = loaded(again);
    TOLVA_FUZZ_CHECK(second.folders == first.folders);
    TOLVA_FUZZ_CHECK(projectFileText(second, kFile) == written);
}
