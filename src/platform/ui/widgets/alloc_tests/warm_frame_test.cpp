// A warm frame allocates nothing: every heap allocation of the test's thread
// is counted while frames are drawn (the executable replaces operator new,
// so it is kept apart from the library's other tests).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "base/clock.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/widgets/sample_app.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

thread_local bool counting = false;
thread_local long counted = 0;

void note() {
    if (!counting) return;
    ++counted;
#if defined(__SANITIZE_ADDRESS__)
    // Where the first few come from, for whoever has to remove them.
    if (counted <= 3) {
        counting = false;
        __sanitizer_print_stack_trace();
        counting = true;
    }
#endif
}

void* allocate(std::size_t n) {
    note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t n, std::align_val_t a) {
    note();
    auto align = std::size_t(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    note();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    note();
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace tolva::platform::ui::widgets {
namespace {

// Allocations while `f` runs on this thread.
template <class F>
long allocationsIn(F&& f) {
    counted = 0;
    counting = true;
    f();
    counting = false;
    return counted;
}

TEST(WarmFrames, NeitherARebuildNorARepaintAllocates) {
    text::FakeTextSystem text;
    ManualClock clock;
    SampleApp app(text);
    Window w([&](Context& c) { return buildSampleApp(c, app); }, clock, text);
    const Size size{1920, 1080};
    for (int i = 0; i < 5; ++i) {
        w.rebuild();
        w.frame(size);
    }
    ASSERT_GT(w.displayList().ops().size(), 500u);
    EXPECT_EQ(allocationsIn([&] {
                  for (int i = 0; i < 3; ++i) {
                      w.rebuild();
                      w.frame(size);
                  }
              }),
              0)
        << "a rebuilt frame";
    EXPECT_EQ(allocationsIn([&] {
                  for (int i = 0; i < 3; ++i)
                      w.frame(size);
              }),
              0)
        << "an idle repaint";
    // The counter sees what it should: a frame that has to grow does allocate.
    app.titles.resize(600, "a title long enough to need the heap");
    EXPECT_GT(allocationsIn([&] {
                  w.rebuild();
                  w.frame(size);
              }),
              0);
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
