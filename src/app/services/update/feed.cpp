/*
 * Asks the feed for a manifest and downloads the archive that a manifest offers, through requests
 * built in one place with the same limits, URL rule and cancel token. Bodies arrive by callback:
 * `beginBody` clears what was collected so far, and `onBody` takes each piece or refuses it with
 * an error. A download is hashed while it is written, and is kept only when transfer, sync, length
 * and signature all succeed.
 */
#include "app/services/update/feed.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/services/update/version.h"
#include "base/base64.h"
#include "platform/crypto/ed25519.h"
#include "platform/crypto/sha256.h"
#include "platform/net/url.h"

namespace tolva::app::update {
namespace {

namespace net = platform::net;
namespace crypto = platform::crypto;

constexpr std::string_view kNotSigned = "the update is not signed with the app's key";

// `allowUrl` travels with the request, so the rule also covers the redirects the client follows,
// not just the first URL.
net::HttpGet updateRequest(const UpdaterConfig& config, std::string url,
                           const CancelToken& cancel) {
    return {.url = std::move(url),
            .headers = {{"User-Agent", std::string(kUserAgent)}},
            .limits = config.limits,
            .allowUrl = allowUpdateUrl,
            .cancel = cancel};
}

}  // namespace

Result<void> allowUpdateUrl(std::string_view url) {
    auto parsed = net::parseUrl(url);
    if (parsed && !parsed->host.empty() &&
        (parsed->scheme == "https" ||
         (parsed->scheme == "http" && net::isLoopbackHost(net::hostnameOf(*parsed)))))
        return {};
    return fail(fmt::format("refusing to download {}: updates need HTTPS", url));
}

Result<std::optional<Manifest>> checkForUpdate(const net::HttpClient& http,
                                               const UpdaterConfig& config,
                                               const CancelToken& cancel) {
    if (!updatesEnabled(config)) return fail("updates are disabled for this build");
    std::string body;
    auto request = updateRequest(config, config.feedUrl, cancel);
    request.beginBody = [&] {
        body.clear();
        return Result<void>{};
    };
    request.onBody = [&](std::string_view bytes) -> Result<void> {
        // Tested before appending, so `body` never grows past the limit.
        if (body.size() + bytes.size() > kMaxManifestBytes)
            return fail("checking for updates: the manifest is over 1 MiB");
        body += bytes;
        return {};
    };
    if (auto ok = http.get(request); !ok) return std::unexpected(ok.error());
    auto manifest = parseManifest(body);
    if (!manifest) return std::unexpected(manifest.error());
    // An equal or older version is a success without an offer, not an error.
    if (compareVersions(manifest->version, config.runningVersion) <= 0) return std::nullopt;
    return std::optional<Manifest>(std::move(*manifest));
}

Result<void> downloadUpdate(const net::HttpClient& http, const UpdaterConfig& config,
                            const Manifest& offer, const std::filesystem::path& file,
                            const CancelToken& cancel) {
    if (auto ok = checkArchiveSize(offer.size); !ok) return ok;
    // The key and signature are read before downloading, but a bad one reads
    // the same as a failed check: the download is not trusted either way.
    auto key = base64Decode(config.publicKey);
    auto signature = base64Decode(offer.signature);
    if (!key || !signature) return fail(std::string(kNotSigned));

    int fd = -1;
    uint64_t received = 0;
    crypto::Sha256 sha;
    // Resetting `fd` makes repeated calls harmless: a descriptor is closed once, and a later `fd
    // >= 0` means a file is open.
    auto closeFile = [&] {
        if (fd >= 0) ::close(fd);
        fd = -1;
    };
    auto request = updateRequest(config, offer.url, cancel);
    // File, counter and hash start over together; otherwise a body that begins again would be
    // hashed and counted on top of the earlier bytes.
    request.beginBody = [&]() -> Result<void> {
        closeFile();
        received = 0;
        sha = crypto::Sha256();
        ::unlink(file.c_str());
        // After the unlink the path must be free: O_EXCL fails if something has appeared there,
        // rather than writing into it.
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return fail(fmt::format("creating {}: {}", file.string(), std::strerror(errno)));
        return {};
    };
    // With size 10 and two pieces of 8 bytes, the second is cut to 3, `received` becomes 11 and
    // the download fails. As passing the size fails at once, `limit - received` cannot wrap below
    // zero.
    const uint64_t limit = static_cast<uint64_t>(offer.size) + 1;
    request.onBody = [&](std::string_view bytes) -> Result<void> {
        // One byte past the size is enough to know the archive is wrong.
        bytes = bytes.substr(
            0, static_cast<size_t>(std::min<uint64_t>(bytes.size(), limit - received)));
        received += bytes.size();
        if (received > static_cast<uint64_t>(offer.size))
            return fail(fmt::format("downloaded {} bytes, want {}", received, offer.size));
        if (auto ok = sha.update(bytes); !ok) return ok;
        // A write may take only part of the bytes, so it goes on from where the last one stopped.
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0)
                return fail(fmt::format("writing {}: {}", file.string(), std::strerror(errno)));
            at += static_cast<size_t>(n);
        }
        return {};
    };
    auto fetched = http.get(request);
    // Syncing needs the open descriptor, so it comes before closing. `fd` is still -1 when no body
    // ever began.
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    closeFile();
    // The transfer's own error is reported first, since a broken transfer would also leave a wrong
    // length and digest.
    auto verdict = [&]() -> Result<void> {
        if (!fetched) return fetched;
        if (!synced)
            return fail(fmt::format("writing {}: {}", file.string(), std::strerror(errno)));
        if (received != static_cast<uint64_t>(offer.size))
            return fail(fmt::format("downloaded {} bytes, want {}", received, offer.size));
        auto digest = sha.finish();
        if (!digest) return std::unexpected(digest.error());
        // The signed message is the 32 raw bytes of the SHA-256 digest, not the archive itself or
        // a hex text.
        const std::string_view message(reinterpret_cast<const char*>(digest->data()),
                                       digest->size());
        if (!crypto::ed25519Verify(*key, message, *signature)) return fail(std::string(kNotSigned));
        return {};
    }();
    if (!verdict) ::unlink(file.c_str());
    return verdict;
}

}  // namespace tolva::app::update
