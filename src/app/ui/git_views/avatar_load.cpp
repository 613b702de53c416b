/*
 * Finds the picture of an address in the disk cache or at the hosting service, and decodes it.
 * `loadAvatar` leads: it looks for the file named by `avatarFile`, calls the given fetch when
 * there is none, stores the answer and only then judges the bytes. An empty file therefore means
 * "known to have no picture", while a missing one means "not asked yet, or the last try failed".
 * The format and size checks run on cached and fetched bytes alike.
 */
#include "app/ui/git_views/avatar_load.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <system_error>

#include "app/services/git/hosting.h"
#include "base/threads.h"
#include "platform/crypto/crypto.h"
#include "platform/net/url.h"

namespace tolva::app::git {

namespace fs = std::filesystem;
namespace net = platform::net;
namespace gfx = platform::gfx;

namespace {

// Goes through `unsigned char` because `std::tolower` is undefined for negative values, which
// bytes above 0x7F would be where `char` is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// An empty file gives an empty string and an unreadable one gives nothing; `loadAvatar` relies on
// the difference to decide whether to fetch.
std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Written beside the target and renamed over it, so a reader never sees
// half a picture.
void writeAtomically(const fs::path& file, std::string_view bytes) {
    // Failures are dropped throughout: the caller still has the bytes in memory, and a later run
    // fetches again.
    std::error_code ec;
    const fs::path folder = file.parent_path();
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) return;
        ::chmod(folder.c_str(), 0755);
    }
    // A sibling is in the same folder and so on the same file system, which the rename below needs
    // to be atomic.
    auto temp = platform::crypto::tempSibling(file);
    if (!temp) return;
    {
        std::ofstream out(*temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushing brings out a write error, such as a full disk, before the file can take the
        // target's place.
        if (!out.flush()) {
            out.close();
            fs::remove(*temp, ec);
            return;
        }
    }
    ::chmod(temp->c_str(), 0644);
    fs::rename(*temp, file, ec);
    if (ec) fs::remove(*temp, ec);
}

// Looks at the leading bytes only, enough to turn away a text answer before any image code reads
// it.
bool pictureFormat(std::string_view data) {
    return data.starts_with("\x89PNG") || data.starts_with("\xFF\xD8\xFF") ||
           data.starts_with("GIF8");
}

}  // namespace

std::string avatarURL(std::string_view email) {
    const Hosting& h = hosting();
    // With the domain "users.noreply.test", "ci[bot]@users.noreply.test" has no address, while
    // "ci[bot]@example.test" is looked up like any other.
    if (email.ends_with("[bot]@" + h.noReplyDomain)) return {};
    return h.scheme + "://" + h.avatarHost + "/u/e?email=" + net::queryEscape(email) + "&s=128";
}

Result<std::string> fetchAvatar(const net::HttpClient& http, std::string_view email,
                                std::chrono::milliseconds timeout) {
    const std::string url = avatarURL(email);
    if (url.empty()) return std::string();
    // Bounds the request as a whole and also ends it when the program is ending; the limits below
    // cover single waits.
    const CancelSource deadline = CancelSource::withTimeout(programThreads().ending(), timeout);
    std::string body;
    net::HttpGet get;
    get.url = url;
    get.limits.firstResponse = timeout;
    get.limits.stall = timeout;
    get.limits.maxRedirects = 5;
    get.limits.retryWaits = {};
    // A 404 counts as success with an empty body, which `loadAvatar` stores as "no picture".
    get.emptyStatuses = {404};
    get.cancel = deadline.token();
    const bool plainAllowed = hosting().scheme == "http";
    // Applies to redirect targets too, so a redirect cannot lead to another scheme such as ftp; an
    // address that does not parse is refused as well.
    get.allowUrl = [plainAllowed](std::string_view target) -> Result<void> {
        auto parsed = net::parseUrl(target);
        if (parsed && (parsed->scheme == "https" || (plainAllowed && parsed->scheme == "http")))
            return {};
        return fail("refusing to fetch " + std::string(target));
    };
    get.beginBody = [&body]() -> Result<void> {
        body.clear();
        return {};
    };
    get.onBody = [&body, &url](std::string_view bytes) -> Result<void> {
        // Tested before appending, so `body` never grows past the limit; exactly 1 MiB is still
        // accepted.
        if (body.size() + bytes.size() > kMaxAvatarBytes)
            return fail(url + ": the picture is over 1 MiB");
        body.append(bytes);
        return {};
    };
    if (auto done = http.get(get); !done) return std::unexpected(done.error());
    return body;
}

fs::path avatarFile(const fs::path& dataDir, std::string_view email) {
    auto digest = platform::crypto::sha256Hex(lower(email));
    return dataDir / "avatars" / (digest ? *digest : std::string());
}

std::optional<gfx::Image> loadAvatar(const fs::path& dataDir, std::string_view email,
                                     const AvatarFetch& fetch) {
    const fs::path file = avatarFile(dataDir, email);
    if (file.filename().empty()) return std::nullopt;
    std::optional<std::string> data = readFile(file);
    if (!data) {
        auto fetched = fetch(email);
        if (!fetched) return std::nullopt;
        // Stored before the checks below, so an answer that is no usable picture is also
        // remembered and not fetched again.
        writeAtomically(file, *fetched);
        data = std::move(*fetched);
    }
    if (data->empty() || !pictureFormat(*data)) return std::nullopt;
    const std::span bytes(reinterpret_cast<const uint8_t*>(data->data()), data->size());
    // The size is read before decoding, so an image of 600 pixels a side is turned away without
    // the cost of unpacking it.
    auto size = gfx::readImageSize(bytes);
    if (!size || size->width > kMaxAvatarSide || size->height > kMaxAvatarSide) return std::nullopt;
    auto image = gfx::decodeImage(bytes);
    if (!image) return std::nullopt;
    return std::move(*image);
}

}  // namespace tolva::app::git
