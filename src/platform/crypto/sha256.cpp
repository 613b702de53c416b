/*
 * Feeds data to an OpenSSL digest context that is started lazily by the first update, and again
 * after each finish. One context thus serves many digests in turn. A moved-from object has no
 * context and may only be assigned to or destroyed.
 */
#include "platform/crypto/sha256.h"

#include <openssl/evp.h>

namespace tolva::platform::crypto {

// Owns the OpenSSL context; `started` tells whether a digest is under way.
struct Sha256::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    bool started = false;
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

Result<void> Sha256::update(std::string_view bytes) {
    if (context_->md == nullptr) return fail("SHA-256 is not available");
    if (!context_->started) {
        if (EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1)
            return fail("SHA-256 is not available");
        context_->started = true;
    }
    if (EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) != 1)
        return fail("SHA-256 failed");
    return {};
}

Result<Sha256Digest> Sha256::finish() {
    // With nothing added, an empty update starts the digest, so the result is that of empty input.
    if (!context_->started)
        if (auto ok = update({}); !ok) return std::unexpected(ok.error());
    Sha256Digest digest{};
    unsigned int size = 0;
    // Cleared before the final step, so the next update starts afresh even if that step fails.
    context_->started = false;
    if (EVP_DigestFinal_ex(context_->md, digest.data(), &size) != 1 || size != digest.size())
        return fail("SHA-256 failed");
    return digest;
}

}  // namespace tolva::platform::crypto
