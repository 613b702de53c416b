#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/document.h"
#include "editor/state.h"
#include "rope/tree.h"

// The modified test over a window of 100 tabs of 1 MB each, beside memcmp
// of flat copies of the same texts.
namespace {

using tolva::app::Doc;
using tolva::app::sameTextDiff;
using tolva::editor::Snapshot;

constexpr int kTabs = 100;
constexpr size_t kTabBytes = size_t(1) << 20;

std::string tabText(int tab) {
    std::string s(kTabBytes, ' ');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = char('a' + (i * 7 + size_t(tab)) % 26);
    return s;
}

Snapshot snapshotOf(const std::string& s) {
    return Snapshot(tolva::rope::Text(tolva::rope::Build(s)), 1, {}, nullptr);
}

struct Pair {
    Snapshot saved;
    Snapshot now;
};

// Per tab, a saved text and a current one that differs at `at` (no
// difference when `at` is past the end); the two never share a tree.
const std::vector<Pair>& pairs(size_t at) {
    static std::vector<std::pair<size_t, std::vector<Pair>>> made;
    for (auto& [key, list] : made) {
        if (key == at) return list;
    }
    std::vector<Pair> list;
    for (int t = 0; t < kTabs; ++t) {
        std::string s = tabText(t);
        std::string changed = s;
        if (at < changed.size()) changed[at] = '#';
        list.push_back({snapshotOf(s), snapshotOf(changed)});
    }
    made.emplace_back(at, std::move(list));
    return made.back().second;
}

void compareAll(benchmark::State& state, size_t diffAt, int64_t hint) {
    const auto& tabs = pairs(diffAt);
    for (auto _ : state) {
        for (const auto& p : tabs)
            benchmark::DoNotOptimize(sameTextDiff(p.now, hint, p.saved));
    }
    state.SetItemsProcessed(state.iterations() * kTabs);
}

// Typing next to the last difference: the 64-byte probe answers.
void BM_DirtyProbeNear(benchmark::State& state) {
    compareAll(state, 600'000, 599'990);
}
BENCHMARK(BM_DirtyProbeNear);

// Typing far from it: the probe misses and the walk stops at the difference
// at the end of the text.
void BM_DirtyProbeFar(benchmark::State& state) {
    compareAll(state, kTabBytes - 1, 1'000);
}
BENCHMARK(BM_DirtyProbeFar);

// Equal texts in separate trees: a full compare of every byte.
void BM_DirtyFullCompare(benchmark::State& state) {
    compareAll(state, kTabBytes, 0);
}
BENCHMARK(BM_DirtyFullCompare);

// The peer: memcmp over flat copies of the same equal texts.
void BM_DirtyMemcmpPeer(benchmark::State& state) {
    std::vector<std::string> a, b;
    for (int t = 0; t < kTabs; ++t) {
        a.push_back(tabText(t));
        b.push_back(tabText(t));
    }
    for (auto _ : state) {
        for (int t = 0; t < kTabs; ++t) {
            benchmark::DoNotOptimize(
                std::memcmp(a[size_t(t)].data(), b[size_t(t)].data(), kTabBytes));
        }
    }
    state.SetItemsProcessed(state.iterations() * kTabs);
}
BENCHMARK(BM_DirtyMemcmpPeer);

// The whole test as the tab bar meets it: one typed byte per tab (the same
// length, next to the last difference), then `dirty`.
void BM_DirtyTypingNear(benchmark::State& state) {
    std::vector<std::shared_ptr<Doc>> docs;
    for (int t = 0; t < kTabs; ++t) {
        docs.push_back(tolva::app::newDocWithStamp("/bench/t.txt", tabText(t), {}));
    }
    int64_t at = 500'000;
    for (auto _ : state) {
        at = at == 500'000 ? 500'001 : 500'000;
        for (auto& d : docs) {
            tolva::editor::Edit e{at, at + 1, "#"};
            d->state.Document->Edit(std::span(&e, 1));
            benchmark::DoNotOptimize(d->dirty());
        }
    }
    state.SetItemsProcessed(state.iterations() * kTabs);
}
BENCHMARK(BM_DirtyTypingNear);

}  // namespace
