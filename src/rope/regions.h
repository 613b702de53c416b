#pragma once

#include <cstddef>

// Memory straight from the system in 2 MiB regions, asked to be backed by
// huge pages: structures that are read all over touch fewer pages, and a
// huge page faults in faster than the small pages it replaces.
namespace tolva::rope::detail {

inline constexpr size_t kRegionBytes = size_t{2} << 20;

// `bytes`, a multiple of kRegionBytes, starting on a region boundary. Throws
// std::bad_alloc when the system has no memory left, as new does.
void* mapRegions(size_t bytes);
void unmapRegions(void* p, size_t bytes) noexcept;

}  // namespace tolva::rope::detail
