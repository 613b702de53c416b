#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/error.h"

namespace tolva::platform::crypto {

using Sha256Digest = std::array<uint8_t, 32>;

// A SHA-256 digest taken piece by piece, for data too large to hold at once
// (a download hashed while it is written). One thread at a time.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    // Adds `bytes` to the digested data.
    Result<void> update(std::string_view bytes);
    // The digest of everything added; the object starts over afterwards.
    Result<Sha256Digest> finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace tolva::platform::crypto
