/*
 * Makes an Ed25519 key pair in memory and signs with it, giving the raw public key and signature
 * that a verifier takes. Construction does not throw on an OpenSSL failure but leaves the key
 * null, so a test checks valid() before using the other methods.
 */
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>

// Signing for tests: a key pair made on the spot, so no key is ever stored.
namespace tolva::platform::crypto::testing {

// Can be moved but not copied, since it is the sole owner of its key.
class Ed25519TestKey {
public:
    Ed25519TestKey() {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        // Stays null unless key generation succeeds, and that null is what valid() reports.
        EVP_PKEY* made = nullptr;
        if (context && EVP_PKEY_keygen_init(context.get()) == 1)
            EVP_PKEY_keygen(context.get(), &made);
        key_.reset(made);
    }

    bool valid() const { return key_ != nullptr; }

    // The 32 raw bytes of the public key.
    std::string publicKey() const {
        std::string out(32, '\0');
        // Goes in as the buffer's capacity and comes back as the bytes written.
        size_t size = out.size();
        EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(out.data()),
                                    &size);
        out.resize(size);
        return out;
    }

    // The 64-byte signature of `message`.
    std::string sign(std::string_view message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
        std::string out(64, '\0');
        size_t size = out.size();
        // The digest argument is null because Ed25519 does its own hashing; it also takes the
        // message in one call, not in pieces. A failure gives an empty string.
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                           reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) != 1)
            return {};
        out.resize(size);
        return out;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, &EVP_PKEY_free};
};

}  // namespace tolva::platform::crypto::testing
