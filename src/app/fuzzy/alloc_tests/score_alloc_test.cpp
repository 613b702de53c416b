// Scoring a text whose window fits the fixed buffers allocates nothing, nor
// does a pruning ranker beyond its kept hits and its result: every heap
// allocation of the test's thread is counted (the executable replaces
// operator new, so it is kept apart from the library's other tests).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/fuzzy/fuzzy.h"
#include "app/fuzzy/rank.h"

namespace {

thread_local bool counting = false;
thread_local long counted = 0;

void* allocate(std::size_t n) {
    if (counting) ++counted;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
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

namespace tolva::app::fuzzy {
namespace {

// Allocations made by `f`.
template <class F>
long allocations(F&& f) {
    counted = 0;
    counting = true;
    f();
    counting = false;
    return counted;
}

TEST(ScoreAllocations, FixedBuffersServeShortInputs) {
    const std::string ascii = "src/components/user/profile/" + std::string(200, 'x') + "View.tsx";
    const std::string wide = "données/größe/" + std::string(200, 'y') + "Überblick.md";
    ASSERT_LE(ascii.size(), 256u);
    ASSERT_LE(wide.size(), 256u);
    const FuzzyQuery q = prepareFuzzyQuery("compuserprofview");
    const FuzzyQuery w = prepareFuzzyQuery("größeüb");
    Score a, b, c, d, e;
    EXPECT_EQ(allocations([&] {
                  a = q.match(ascii);
                  b = w.match(wide);
                  c = q.match(wide);
                  d = fuzzy("CompView", ascii);
                  e = fuzzy("ü", wide);
              }),
              0);
    EXPECT_TRUE(a && b && e && d);
    EXPECT_FALSE(c);
}

TEST(ScoreAllocations, RankingAllocatesItsHitsAndItsResult) {
    std::vector<std::string> list;
    for (int i = 0; i < 1000; ++i)
        list.push_back("dir" + std::to_string(i) + "/file.go");
    const FuzzyQuery q = prepareFuzzyQuery("dfg");
    std::optional<std::vector<std::string>> top;
    const long n = allocations(
        [&] { top = rankTop(list, 10, [&](const std::string& s) { return q.match(s); }); });
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->size(), 10u);
    EXPECT_LE(n, 2 + 10);  // the hits, the result, and the copies of long strings
}

}  // namespace
}  // namespace tolva::app::fuzzy
