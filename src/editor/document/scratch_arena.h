#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace tolva::editor::detail {

// Memory for the working lists of one long undo or redo step: handed out in
// order and given back all at once. It comes in large runs, and the runs of
// arenas gone are kept, up to a limit, for the next: such a step works
// through tens of megabytes, and faulting in fresh pages would cost more
// than the step's own work.
class ScratchArena final : public std::pmr::memory_resource {
public:
    ScratchArena() = default;
    ~ScratchArena() override;
    ScratchArena(const ScratchArena&) = delete;
    ScratchArena& operator=(const ScratchArena&) = delete;

    // Bytes of the runs kept for the next arenas.
    static size_t keptBytes();
    struct Run {
        char* base;
        size_t bytes;
    };

private:
    void* do_allocate(size_t bytes, size_t align) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::vector<Run> runs_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace tolva::editor::detail
