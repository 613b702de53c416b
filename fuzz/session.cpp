// The session reader: any file decodes or is refused; what decodes writes out
// as a file that decodes to the same records; and a file that is refused is
// kept aside, byte for byte, before anything can write a session over it.

#include "app/services/session/session.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/services/session/records.h"
#include "app/services/slots/services.h"
#include "fuzz/harness.h"

using namespace tolva::app;

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One data folder per process, emptied for every input.
const std::filesystem::path& dataFolder() {
    static const std::filesystem::path dir = [] {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolva-fuzz-session-XXXXXX").string();
        return std::filesystem::path(mkdtemp(tmpl.data()));
    }();
    return dir;
}

}  // namespace

void fuzzOne(std::span<const uint8_t> data) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    auto decoded = session::decodeSession(bytes);
    if (decoded) {
        const std::string once = session::encodeSession(decoded->session);
        auto again = session::decodeSession(once);
        TOLVA_FUZZ_CHECK(again.has_value());
        TOLVA_FUZZ_CHECK(session::encodeSession(again->session) == once);
    } else {
        TOLVA_FUZZ_CHECK(!decoded.error().message.empty());
    }

    const auto& dir = dataFolder();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(e.path(), ec);
    {
        std::ofstream out(dir / "session.json", std::ios::binary);
        out << bytes;
    }
    // Restoring builds documents from paths in the file; those must not
    // reach outside files here, so only a file that decodes to no window
    // is restored whole. The refusal path needs nothing of the sort.
    if (decoded && (!decoded->session.windows.empty() || !decoded->top.groups.empty())) return;
    auto t = newTolva(dir.string(), Settings{});
    auto keeper = session::SessionKeeper::make(t);
    keeper->restoreSession();
    auto w = t->newWindow();
    w->addDoc(newDocWithStamp("", "", Stamp{}))->state.Document->Set("after");
    TOLVA_FUZZ_CHECK(keeper->saveSession().has_value());
    if (decoded) return;
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with("session.json.broken-")) {
            kept = kept || slurp(e.path()) == bytes;
        }
    }
    TOLVA_FUZZ_CHECK(kept);
}
