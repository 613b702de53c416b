// Settings file: any bytes read without a crash or a hang; what reads, writes
// back to bytes that read to the same record and write to the same bytes; a
// reload that fails leaves the settings in memory as they were and the file
// as it is.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/model/settings/codec.h"
#include "app/services/settings/lifecycle.h"
#include "app/services/slots/services.h"
#include "fuzz/harness.h"

namespace app = tolva::app;

namespace {

// One folder for the process, removed at exit; each input overwrites its file.
struct Folder {
    std::string path;
    Folder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolva-fuzz-settings-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) path = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

const std::string& folder() {
    static const Folder f;
    return f.path;
}

std::string fileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Settings unlike the defaults in every kind of field, so that a reload that
// touched them would show.
app::Settings inEffect() {
    app::Settings s;
    s.FontSize = 21;
    s.TabSize = 7;
    s.WordWrap = false;
    s.Rulers = {72};
    s.DrawWhiteSpace = {"all"};
    s.FileExcludePatterns = std::vector<std::string>{"*.o"};
    s.Keys = {{"save", {"f2"}}};
    return s;
}

}  // namespace

void fuzzOne(std::span<const uint8_t> data) {
    const std::string bytes(reinterpret_cast<const char*>(data.data()), data.size());

    const auto decoded = app::decodeSettings(bytes);
    if (!decoded.err) {
        const auto file = app::encodeSettings(decoded.set);
        TOLVA_FUZZ_CHECK(file.has_value());
        const auto again = app::decodeSettings(*file);
        TOLVA_FUZZ_CHECK(!again.err);
        TOLVA_FUZZ_CHECK(again.set == decoded.set);
        const auto rewritten = app::encodeSettings(again.set);
        TOLVA_FUZZ_CHECK(rewritten.has_value() && *rewritten == *file);
    } else {
        TOLVA_FUZZ_CHECK(!decoded.err->message.empty());
    }

    if (folder().empty()) return;
    const std::string path = app::settingsPath(folder());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    auto t = app::newTolva(folder(), inEffect());
    app::reloadSettings(*t);
    if (t->setErr) {
        TOLVA_FUZZ_CHECK(*t->set == inEffect());
        app::changeSettings(*t, [](app::Settings& s) { s.FontSize = 22; });
        TOLVA_FUZZ_CHECK(fileBytes(path) == bytes);
    } else {
        app::Settings repaired = decoded.set;
        repaired.migrate();
        TOLVA_FUZZ_CHECK(*t->set == repaired);
    }
}
