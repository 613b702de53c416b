#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tolva {

// What a write did: the bytes that reached the sink and, when it stopped early, why.
struct WriteResult {
    int64_t bytes = 0;
    std::optional<Error> error;

    bool ok() const { return !error; }
};

// Where texts are written (files, pipes, memory).
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all of `bytes` or reports an error with the count that was written.
    virtual WriteResult write(std::string_view bytes) = 0;
};

// Writes `bytes` to `sink` and adds the outcome to `total`. A write that
// reports fewer bytes than given but no error fails as "short write".
// Returns whether the write succeeded.
bool writeCounted(ByteSink& sink, std::string_view bytes, WriteResult& total);

// A sink that keeps everything in memory.
class StringSink final : public ByteSink {
public:
    WriteResult write(std::string_view bytes) override;
    const std::string& str() const { return out_; }

private:
    std::string out_;
};

}  // namespace tolva
