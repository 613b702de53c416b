#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/layout.h"
#include "platform/text/style.h"
#include "platform/text/text_system.h"

namespace tolva::platform::text::detail {

struct ShapeKey {
    std::string_view text;
    const TextStyle* style = nullptr;
    std::string_view spans;
    Fit fit;
};

// Shaped layouts by text, style, spans and fit, least recently used dropped first once
// either bound is passed. Dropped whole when the font generation moves. Entries live in
// one array, reused when dropped, with an open-addressed index over them, so that a
// lookup or an insertion allocates nothing but the copies of a new key.
class ShapeCache {
public:
    explicit ShapeCache(size_t maxEntries = 4096, size_t maxBytes = size_t{16} << 20);

    LayoutRef find(const ShapeKey& key, uint64_t generation);
    void insert(const ShapeKey& key, uint64_t generation, LayoutRef layout);
    size_t size() const;
    size_t bytes() const;

    // What an entry counts against the byte bound.
    static size_t entryBytes(const ShapeKey& key, const Layout& layout);

private:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    struct Entry {
        std::string text;
        TextStyle style;
        std::string spans;
        Fit fit;
        LayoutRef layout;
        size_t bytes = 0;
        uint64_t hash = 0;
        uint32_t newer = kNone;  // towards the most recently used
        uint32_t older = kNone;
    };
    // One index slot: an entry number (kNone when empty) and the low bits of its hash,
    // enough to find its home slot without reading the entry.
    struct Slot {
        uint32_t entry = kNone;
        uint32_t hash = 0;
    };

    static uint64_t hashOf(const ShapeKey& key);
    static bool matches(const Entry& e, uint64_t hash, const ShapeKey& key);

    // The slot holding the key, or the empty slot where it would go.
    size_t probe(uint64_t hash, const ShapeKey& key) const;
    void unindex(size_t slot);
    void growIndex();
    void link(uint32_t entry);
    void unlink(uint32_t entry);
    void dropOldest();
    void resetIfStale(uint64_t generation);

    mutable std::mutex mutex_;
    size_t maxEntries_;
    size_t maxBytes_;
    size_t bytes_ = 0;
    size_t count_ = 0;
    uint64_t generation_ = 0;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;  // dropped entries, ready for reuse
    std::vector<Slot> index_;     // a power of two, at most half full
    uint32_t newest_ = kNone;
    uint32_t oldest_ = kNone;
};

}  // namespace tolva::platform::text::detail
