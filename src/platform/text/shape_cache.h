#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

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
// either bound is passed. Dropped whole when the font generation moves.
class ShapeCache {
public:
    explicit ShapeCache(size_t maxEntries = 4096, size_t maxBytes = size_t{16} << 20);

    LayoutRef find(const ShapeKey& key, uint64_t generation);
    void insert(const ShapeKey& key, uint64_t generation, LayoutRef layout);
    size_t size() const;
    size_t bytes() const;

private:
    struct Entry {
        std::string text;
        TextStyle style;
        std::string spans;
        Fit fit;
        LayoutRef layout;
        size_t bytes = 0;
        size_t hash = 0;
    };
    // A key with its hash, computed once per call rather than on every table step.
    struct Indexed {
        ShapeKey key;
        size_t hash = 0;
    };
    struct Hash {
        size_t operator()(const Indexed& k) const { return k.hash; }
    };
    struct Equal {
        bool operator()(const Indexed& a, const Indexed& b) const;
    };

    static Indexed indexed(const ShapeKey& key);

    void resetIfStale(uint64_t generation);
    void evict();

    mutable std::mutex mutex_;
    size_t maxEntries_;
    size_t maxBytes_;
    size_t bytes_ = 0;
    uint64_t generation_ = 0;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<Indexed, std::list<Entry>::iterator, Hash, Equal> index_;
};

}  // namespace tolva::platform::text::detail
