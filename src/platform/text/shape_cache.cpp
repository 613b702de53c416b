#include "platform/text/shape_cache.h"

#include <bit>

#include "platform/text/hash.h"

namespace tolva::platform::text::detail {
namespace {

size_t layoutBytes(const Layout& layout) {
    size_t n = sizeof(Layout) + layout.text().size() + layout.charCount() * sizeof(int32_t);
    for (const Line& line : layout.lines())
        n += sizeof(Line) + line.glyphs.size() * sizeof(Glyph);
    return n;
}

}  // namespace

ShapeCache::Indexed ShapeCache::indexed(const ShapeKey& k) {
    uint64_t h = hashBytes(k.text, hashStyle(*k.style));
    if (!k.spans.empty()) h = hashBytes(k.spans, h);
    h = mixBits(h ^ (uint64_t{std::bit_cast<uint32_t>(k.fit.width)} << 32 |
                     static_cast<uint32_t>(k.fit.maxLines)));
    return {k, static_cast<size_t>(h)};
}

bool ShapeCache::Equal::operator()(const Indexed& a, const Indexed& b) const {
    return a.hash == b.hash && a.key.text == b.key.text && a.key.spans == b.key.spans &&
           a.key.fit == b.key.fit && *a.key.style == *b.key.style;
}

ShapeCache::ShapeCache(size_t maxEntries, size_t maxBytes)
    : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

void ShapeCache::resetIfStale(uint64_t generation) {
    if (generation == generation_) return;
    index_.clear();
    order_.clear();
    bytes_ = 0;
    generation_ = generation;
}

LayoutRef ShapeCache::find(const ShapeKey& key, uint64_t generation) {
    std::lock_guard lock(mutex_);
    resetIfStale(generation);
    auto it = index_.find(indexed(key));
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->layout;
}

void ShapeCache::insert(const ShapeKey& key, uint64_t generation, LayoutRef layout) {
    std::lock_guard lock(mutex_);
    resetIfStale(generation);
    Indexed k = indexed(key);
    if (index_.contains(k)) return;
    size_t bytes = sizeof(Entry) + key.text.size() + key.spans.size() + layoutBytes(*layout);
    order_.push_front(Entry{std::string(key.text), *key.style, std::string(key.spans), key.fit,
                            std::move(layout), bytes, k.hash});
    Entry& e = order_.front();
    index_.emplace(Indexed{{e.text, &e.style, e.spans, e.fit}, e.hash}, order_.begin());
    bytes_ += bytes;
    evict();
}

void ShapeCache::evict() {
    // The newest entry stays even when it alone passes the byte bound.
    while (order_.size() > 1 && (order_.size() > maxEntries_ || bytes_ > maxBytes_)) {
        Entry& e = order_.back();
        index_.erase(Indexed{{e.text, &e.style, e.spans, e.fit}, e.hash});
        bytes_ -= e.bytes;
        order_.pop_back();
    }
}

size_t ShapeCache::size() const {
    std::lock_guard lock(mutex_);
    return order_.size();
}

size_t ShapeCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace tolva::platform::text::detail
