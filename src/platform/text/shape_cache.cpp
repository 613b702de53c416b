/*
 * Keeps shaped layouts for reuse, bounded by entry count and estimated bytes, and drops the least
 * recently used first. Entries sit in a vector and are named by their index there; an
 * open-addressing table finds them by hash, and a doubly linked list of the same numbers keeps the
 * order of use. The public methods take the mutex, and the private helpers rely on it being held.
 * A new generation number empties the cache before a lookup or an insert.
 */
#include "platform/text/shape_cache.h"

#include <algorithm>
#include <bit>

#include "platform/text/hash.h"

namespace tolva::platform::text::detail {
namespace {

// Must be a power of two, since slots are picked with size - 1 as a mask; doubling keeps it so.
constexpr size_t kFirstShapeSlots = 64;

}  // namespace

size_t ShapeCache::entryBytes(const ShapeKey& key, const Layout& layout) {
    size_t n = sizeof(Entry) + key.text.size() + key.spans.size() + sizeof(Layout) +
               layout.text().size() + static_cast<size_t>(layout.charCount()) * sizeof(int32_t);
    for (const Line& line : layout.lines())
        n +=
            sizeof(Line) + line.glyphs.size() * sizeof(Glyph) + line.runs.size() * sizeof(LevelRun);
    return n;
}

// Each hash seeds the next, so style, text and spans all count. The width's bits fill the upper
// half of the last word and maxLines the lower.
uint64_t ShapeCache::hashOf(const ShapeKey& k) {
    uint64_t h = hashBytes(k.text, hashStyle(*k.style));
    if (!k.spans.empty()) h = hashBytes(k.spans, h);
    return mixBits(h ^ (uint64_t{std::bit_cast<uint32_t>(k.fit.width)} << 32 |
                        static_cast<uint32_t>(k.fit.maxLines)));
}

// The hash goes first as a cheap filter; the full comparison keeps two keys with one hash apart.
bool ShapeCache::matches(const Entry& e, uint64_t hash, const ShapeKey& k) {
    return e.hash == hash && e.text == k.text && e.spans == k.spans && e.fit == k.fit &&
           e.style == *k.style;
}

ShapeCache::ShapeCache(size_t maxEntries, size_t maxBytes)
    : maxEntries_(std::max<size_t>(maxEntries, 1)), maxBytes_(maxBytes), index_(kFirstShapeSlots) {}

// Returns the slot holding the key, or the empty slot where it would go. The loop ends only
// because the table has an empty slot, which insert ensures by growing it.
size_t ShapeCache::probe(uint64_t hash, const ShapeKey& key) const {
    size_t mask = index_.size() - 1;
    auto low = static_cast<uint32_t>(hash);
    for (size_t i = low & mask;; i = (i + 1) & mask) {
        const Slot& s = index_[i];
        if (s.entry == kNone) return i;
        if (s.hash == low && matches(entries_[s.entry], hash, key)) return i;
    }
}

void ShapeCache::unindex(size_t slot) {
    // Backward-shift deletion: later members of the probe run move up, so no
    // tombstones are needed.
    size_t mask = index_.size() - 1;
    // Just clearing the slot would cut the run and hide entries behind it. With the hole at 2, an
    // entry at 3 with home 3 stays, while one at 4 with home 2 moves into the hole and leaves a
    // new hole at 4.
    size_t hole = slot;
    for (size_t i = (slot + 1) & mask; index_[i].entry != kNone; i = (i + 1) & mask) {
        size_t home = index_[i].hash & mask;
        // The entry at i may fill the hole when its home is not in (hole, i].
        bool between = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!between) {
            index_[hole] = index_[i];
            hole = i;
        }
    }
    index_[hole] = Slot{};
}

void ShapeCache::growIndex() {
    std::vector<Slot> old(index_.size() * 2);
    old.swap(index_);
    size_t mask = index_.size() - 1;
    for (const Slot& s : old) {
        if (s.entry == kNone) continue;
        // The slot keeps the low hash bits, so rehoming needs neither the entries nor key
        // comparisons.
        size_t i = s.hash & mask;
        while (index_[i].entry != kNone)
            i = (i + 1) & mask;
        index_[i] = s;
    }
}

// The entry must not be in the list already; find unlinks it first.
void ShapeCache::link(uint32_t e) {
    entries_[e].older = newest_;
    entries_[e].newer = kNone;
    if (newest_ != kNone) entries_[newest_].newer = e;
    newest_ = e;
    if (oldest_ == kNone) oldest_ = e;
}

void ShapeCache::unlink(uint32_t e) {
    Entry& x = entries_[e];
    if (x.newer != kNone) {
        entries_[x.newer].older = x.older;
    } else {
        newest_ = x.older;
    }
    if (x.older != kNone) {
        entries_[x.older].newer = x.newer;
    } else {
        oldest_ = x.newer;
    }
    x.newer = x.older = kNone;
}

// Needs at least one entry. The slot is found by entry number, so no key is compared.
void ShapeCache::dropOldest() {
    uint32_t e = oldest_;
    Entry& x = entries_[e];
    size_t mask = index_.size() - 1;
    size_t slot = static_cast<uint32_t>(x.hash) & mask;
    while (index_[slot].entry != e)
        slot = (slot + 1) & mask;
    unindex(slot);
    unlink(e);
    bytes_ -= x.bytes;
    // Gives up only the cache's share; a caller still holding the layout keeps it alive.
    x.layout.reset();
    free_.push_back(e);
    --count_;
}

void ShapeCache::resetIfStale(uint64_t generation) {
    if (generation == generation_) return;
    entries_.clear();
    free_.clear();
    std::fill(index_.begin(), index_.end(), Slot{});
    // The entry numbers died with the vector, so list, free numbers and index must be reset
    // together.
    newest_ = oldest_ = kNone;
    bytes_ = 0;
    count_ = 0;
    generation_ = generation;
}

LayoutRef ShapeCache::find(const ShapeKey& key, uint64_t generation) {
    std::lock_guard lock(mutex_);
    resetIfStale(generation);
    const Slot& s = index_[probe(hashOf(key), key)];
    if (s.entry == kNone) return nullptr;
    if (s.entry != newest_) {
        unlink(s.entry);
        link(s.entry);
    }
    // The shared pointer is copied under the lock, so the result outlives a later eviction.
    return entries_[s.entry].layout;
}

void ShapeCache::insert(const ShapeKey& key, uint64_t generation, LayoutRef layout) {
    std::lock_guard lock(mutex_);
    resetIfStale(generation);
    uint64_t hash = hashOf(key);
    // Callers that missed on the same key may both insert; the first layout stays.
    if (index_[probe(hash, key)].entry != kNone) return;
    size_t bytes = entryBytes(key, *layout);
    // The newest entry stays even when it alone passes the byte bound.
    while (count_ > 0 && (count_ + 1 > maxEntries_ || bytes_ + bytes > maxBytes_))
        dropOldest();
    uint32_t e;
    if (!free_.empty()) {
        e = free_.back();
        free_.pop_back();
    } else {
        e = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& x = entries_[e];
    x.text.assign(key.text);
    x.style = *key.style;
    x.spans.assign(key.spans);
    x.fit = key.fit;
    x.layout = std::move(layout);
    x.bytes = bytes;
    x.hash = hash;
    link(e);
    ++count_;
    bytes_ += bytes;
    // Growing moves slots, so the new entry's place is probed only afterwards. The table stays at
    // most half full.
    if ((count_ + 1) * 2 > index_.size()) growIndex();
    index_[probe(hash, key)] = Slot{e, static_cast<uint32_t>(hash)};
}

size_t ShapeCache::size() const {
    std::lock_guard lock(mutex_);
    return count_;
}

size_t ShapeCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace tolva::platform::text::detail
