#include "platform/text/shape_cache.h"

#include <bit>
#include <functional>

namespace tolva::platform::text::detail {
namespace {

size_t layoutBytes(const Layout& layout) {
    size_t n = sizeof(Layout) + layout.text().size() + layout.charCount() * sizeof(int32_t);
    for (const Line& line : layout.lines())
        n += sizeof(Line) + line.glyphs.size() * sizeof(Glyph);
    return n;
}

}  // namespace

size_t ShapeCache::Hash::operator()(const ShapeKey& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    h ^= hashStyle(*k.style) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    if (!k.spans.empty()) h ^= std::hash<std::string_view>{}(k.spans) * 31;
    h ^= std::bit_cast<uint32_t>(k.fit.width) * 0x100000001b3ULL +
         static_cast<size_t>(k.fit.maxLines);
    return h;
}

bool ShapeCache::Equal::operator()(const ShapeKey& a, const ShapeKey& b) const {
    return a.text == b.text && a.spans == b.spans && a.fit == b.fit && *a.style == *b.style;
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
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->layout;
}

void ShapeCache::insert(const ShapeKey& key, uint64_t generation, LayoutRef layout) {
    std::lock_guard lock(mutex_);
    resetIfStale(generation);
    if (index_.contains(key)) return;
    size_t bytes = sizeof(Entry) + key.text.size() + key.spans.size() + layoutBytes(*layout);
    order_.push_front(Entry{std::string(key.text), *key.style, std::string(key.spans), key.fit,
                            std::move(layout), bytes});
    Entry& e = order_.front();
    index_.emplace(ShapeKey{e.text, &e.style, e.spans, e.fit}, order_.begin());
    bytes_ += bytes;
    evict();
}

void ShapeCache::evict() {
    // The newest entry stays even when it alone passes the byte bound.
    while (order_.size() > 1 && (order_.size() > maxEntries_ || bytes_ > maxBytes_)) {
        Entry& e = order_.back();
        index_.erase(ShapeKey{e.text, &e.style, e.spans, e.fit});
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
