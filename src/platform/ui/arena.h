#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tolva::platform::ui {

// Bump allocator for one frame's elements, texts and closures. `reset` runs the
// destructors of what was created and keeps the memory: once the arena has seen
// a frame of a given size, frames up to that size allocate nothing on the heap.
class Arena {
public:
    explicit Arena(std::size_t blockSize = 64 * 1024);
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* allocate(std::size_t size, std::size_t align);

    template <class T, class... A>
    T* create(A&&... args) {
        void* p = allocate(sizeof(T), alignof(T));
        T* obj = new (p) T(std::forward<A>(args)...);
        if constexpr (!std::is_trivially_destructible_v<T>) {
            auto* d = static_cast<Dtor*>(allocate(sizeof(Dtor), alignof(Dtor)));
            d->obj = obj;
            d->destroy = [](void* o) { static_cast<T*>(o)->~T(); };
            d->next = dtors_;
            dtors_ = d;
        }
        return obj;
    }

    template <class T>
    T* array(std::size_t n) {
        static_assert(std::is_trivially_destructible_v<T>);
        T* p = static_cast<T*>(allocate(sizeof(T) * (n ? n : 1), alignof(T)));
        for (std::size_t i = 0; i < n; ++i)
            new (p + i) T();
        return p;
    }

    // A copy of `s` that lives until the next reset.
    std::string_view copy(std::string_view s);

    // Destroys everything created since the last reset. Memory spread over
    // several blocks is merged into one block, so the next frame of the same
    // size fits without asking the heap again.
    void reset();

    std::size_t used() const { return used_; }
    std::size_t capacity() const;

private:
    struct Dtor {
        void* obj;
        void (*destroy)(void*);
        Dtor* next;
    };
    struct Block {
        std::unique_ptr<std::byte[]> data;
        std::size_t size = 0;
    };

    void addBlock(std::size_t atLeast);

    std::size_t blockSize_;
    std::vector<Block> blocks_;
    std::size_t current_ = 0;  // block being filled
    std::size_t offset_ = 0;   // within it
    std::size_t used_ = 0;
    std::size_t peak_ = 0;
    Dtor* dtors_ = nullptr;
};

// A non-owning callable stored in an arena: as cheap to copy as a pointer,
// valid until the arena is reset.
template <class Sig>
class Fn;

template <class R, class... A>
class Fn<R(A...)> {
public:
    Fn() = default;

    template <class F>
    static Fn make(Arena& arena, F&& f) {
        using D = std::decay_t<F>;
        Fn fn;
        fn.obj_ = arena.create<D>(std::forward<F>(f));
        fn.call_ = [](void* o, A... a) -> R {
            return (*static_cast<D*>(o))(std::forward<A>(a)...);
        };
        return fn;
    }

    explicit operator bool() const { return call_ != nullptr; }
    R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

private:
    void* obj_ = nullptr;
    R (*call_)(void*, A...) = nullptr;
};

}  // namespace tolva::platform::ui
