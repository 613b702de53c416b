/*
 * Writes to byte sinks while adding up the bytes over many calls, and provides a sink that
 * collects them in memory.
 */
#include "base/sink.h"

namespace tolva {

bool writeCounted(ByteSink& sink, std::string_view bytes, WriteResult& total) {
    WriteResult r = sink.write(bytes);
    // Added before the error check, so a failed write's partial bytes still count.
    total.bytes += r.bytes;
    if (r.error) {
        total.error = std::move(r.error);
        return false;
    }
    if (r.bytes < static_cast<int64_t>(bytes.size())) {
        total.error = Error{"short write"};
        return false;
    }
    return true;
}

WriteResult StringSink::write(std::string_view bytes) {
    out_.append(bytes);
    return {static_cast<int64_t>(bytes.size()), std::nullopt};
}

}  // namespace tolva
