#include "editor/document/scratch_arena.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "rope/poison.h"

namespace tolva::editor::detail {
namespace {

// Enough for the lists of a long step over a text of a few hundred megabytes.
constexpr size_t kKeptLimit = size_t{64} << 20;
constexpr size_t kRunUnit = size_t{1} << 20;
constexpr size_t kFirstRun = size_t{4} << 20;
constexpr size_t kLargestRun = size_t{32} << 20;
#if defined(__SANITIZE_ADDRESS__)
// Unaddressable bytes after each block, so that running past it is caught.
constexpr size_t kGap = 32;
#else
constexpr size_t kGap = 0;
#endif

struct Kept {
    std::mutex mu;
    std::vector<ScratchArena::Run> runs;
    size_t bytes = 0;
};

Kept& kept() {
    static Kept* k = new Kept;  // outlives every arena, however late it goes
    return *k;
}

size_t roundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

}  // namespace

ScratchArena::~ScratchArena() {
    Kept& k = kept();
    std::lock_guard lock(k.mu);
    for (const Run& run : runs_) {
        if (k.bytes + run.bytes <= kKeptLimit) {
            TOLVA_POISON(run.base, run.bytes);
            k.runs.push_back(run);
            k.bytes += run.bytes;
            continue;
        }
        TOLVA_UNPOISON(run.base, run.bytes);
        ::operator delete(run.base);
    }
}

size_t ScratchArena::keptBytes() {
    Kept& k = kept();
    std::lock_guard lock(k.mu);
    return k.bytes;
}

void* ScratchArena::do_allocate(size_t bytes, size_t align) {
    auto start = [&] {
        auto at = reinterpret_cast<uintptr_t>(next_);
        return reinterpret_cast<char*>((at + align - 1) & ~(uintptr_t{align} - 1));
    };
    if (!next_ || start() + bytes > end_) {
        // Each new run twice the last, so that few are needed.
        size_t want =
            std::max(roundUp(bytes + align + kGap, kRunUnit),
                     runs_.empty() ? kFirstRun : std::min(2 * runs_.back().bytes, kLargestRun));
        Run run{};
        {
            Kept& k = kept();
            std::lock_guard lock(k.mu);
            // The largest kept run that holds the block: fewer runs, less left unused.
            auto best = k.runs.end();
            for (auto r = k.runs.begin(); r != k.runs.end(); ++r) {
                if (r->bytes >= bytes + align + kGap &&
                    (best == k.runs.end() || r->bytes > best->bytes))
                    best = r;
            }
            if (best != k.runs.end()) {
                run = *best;
                k.bytes -= run.bytes;
                k.runs.erase(best);
            }
        }
        if (!run.base) run = {static_cast<char*>(::operator new(want)), want};
        TOLVA_POISON(run.base, run.bytes);
        runs_.push_back(run);
        next_ = run.base;
        end_ = run.base + run.bytes;
    }
    char* p = start();
    next_ = p + bytes + kGap;
    TOLVA_UNPOISON(p, bytes);
    return p;
}

}  // namespace tolva::editor::detail
