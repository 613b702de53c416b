/*
 * Hands out memory by moving an offset through a list of blocks and takes it back all at once in
 * reset, which first runs the recorded destructors and then merges several blocks into one.
 */
#include "platform/ui/arena.h"

#include <algorithm>

namespace tolva::platform::ui {

Arena::Arena(std::size_t blockSize) : blockSize_(blockSize) {}

Arena::~Arena() {
    reset();
}

void Arena::addBlock(std::size_t atLeast) {
    std::size_t size = std::max(blockSize_, atLeast);
    blocks_.push_back(Block{std::make_unique<std::byte[]>(size), size});
}

void* Arena::allocate(std::size_t size, std::size_t align) {
    for (;;) {
        if (current_ < blocks_.size()) {
            Block& b = blocks_[current_];
            auto base = reinterpret_cast<std::uintptr_t>(b.data.get());
            // Rounds the address up, not the offset, and needs a power of two: base 1000, offset 5
            // and align 8 give address 1008, so start 8.
            std::size_t start = ((base + offset_ + align - 1) & ~(align - 1)) - base;
            if (start + size <= b.size) {
                offset_ = start + size;
                used_ += size;
                return b.data.get() + start;
            }
            // The rest of this block stays unused until the reset.
            ++current_;
            offset_ = 0;
            continue;
        }
        // The extra `align` bytes leave room for the rounding, so the next pass fits.
        addBlock(size + align);
    }
}

std::string_view Arena::copy(std::string_view s) {
    if (s.empty()) return {};
    auto* p = static_cast<char*>(allocate(s.size(), 1));
    std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
}

std::size_t Arena::capacity() const {
    std::size_t n = 0;
    for (const auto& b : blocks_)
        n += b.size;
    return n;
}

void Arena::reset() {
    // Runs newest first, and before the blocks are cleared, since the records themselves lie in
    // them.
    for (Dtor* d = dtors_; d;) {
        Dtor* next = d->next;
        d->destroy(d->obj);
        d = next;
    }
    dtors_ = nullptr;
    peak_ = std::max(peak_, used_);
    if (blocks_.size() > 1) {
        // Alignment padding is not counted in used_: leave room for it.
        std::size_t total = capacity();
        blocks_.clear();
        addBlock(std::max(total, peak_ + peak_ / 4));
    }
    current_ = 0;
    offset_ = 0;
    used_ = 0;
}

}  // namespace tolva::platform::ui
