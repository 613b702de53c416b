/*
 * Measures two ways of narrowing one list of labels while "setva" is typed a character per
 * iteration, over and over. One benchmark drives an editor through a headless harness, whose
 * completion callback answers each request with the whole list; the other lower-cases each label
 * and searches it. Both take their items from the same generator with a fixed seed, so they filter
 * equal data.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "editor/view/overlays/bars_testing.h"
#include "platform/ui/harness.h"

// Typing into an open completion menu over 50,000 host items: each keystroke
// refilters every item with the fuzzy score and builds, lays out and paints
// the menu's 200 rows in a headless window. Beside it, a plain lower-cased
// substring filter of the same labels.
namespace {

namespace ui = tolva::platform::ui;
using namespace tolva::editor;

constexpr int kItems = 50'000;
// Typed one after the other; the text starts again after the last.
constexpr std::string_view kTyped = "setva";

constexpr std::array kWords = {"set",   "get",    "value", "buffer", "render", "index",
                               "token", "parse",  "view",  "cache",  "event",  "layout",
                               "item",  "select", "text",  "line",   "scroll", "query"};

// The seed is fixed, so each call returns the same list. A label joins one to three words in camel
// case and ends in the item's index modulo 97: "set" and "value" at item 100 give "setValue3".
std::vector<Completion> hostItems() {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::size_t> word(0, kWords.size() - 1);
    std::uniform_int_distribution<int> parts(1, 3);
    std::vector<Completion> items(kItems);
    for (int i = 0; i < kItems; i++) {
        std::string label;
        for (int p = parts(rng); p > 0; p--) {
            std::string w = kWords[word(rng)];
            // Plain ASCII arithmetic, which holds because kWords has only non-empty lower-case
            // words.
            if (!label.empty()) w[0] = char(w[0] - 'a' + 'A');
            label += w;
        }
        items[std::size_t(i)].Label = label + std::to_string(i % 97);
        items[std::size_t(i)].Kind = CompletionKind(i % 10);
    }
    return items;
}

void BM_CompletionKeystroke(benchmark::State& state) {
    const std::vector<Completion> items = hostItems();
    Options o;
    testing::EditorHost host("", o);
    host.options.onCompletion = [&host, &items](const CompletionRequest&) {
        host.e.showCompletions(-1, items);
    };
    ui::Harness h([&host](ui::Context& c) { return host.build(c); }, {1200, 800});
    h.click(testing::kEditorKey);
    std::size_t next = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        // The reset runs with the clock stopped. It comes before a keystroke rather than after the
        // fifth, so the last menu is still open when the counters read it.
        if (next == kTyped.size()) {
            state.PauseTiming();
            host.e.complete.close();
            host.e.applyEnds({Edit{0, host.e.view.text.Len(), ""}}, EditKind::none);
            h.window().rebuild();
            h.frame();
            next = 0;
            state.ResumeTiming();
        }
        h.type(kTyped.substr(next++, 1));
        rows = h.findByRole(ui::Role::ListItem).size();
    }
    state.counters["rows"] = double(rows);
    // Belongs to the last prefix reached, so it depends on the iteration count: seven iterations
    // end at "se".
    state.counters["matches"] = double(host.e.complete.filtered.size());
}
BENCHMARK(BM_CompletionKeystroke)->Unit(benchmark::kMillisecond);

void BM_LowerSubstringFilter(benchmark::State& state) {
    const std::vector<Completion> items = hostItems();
    std::vector<std::size_t> found;
    std::string lower;
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == kTyped.size()) next = 0;
        // Grows from "s" to "setva", and each step searches the full list again instead of
        // narrowing the previous result.
        const std::string_view prefix = kTyped.substr(0, ++next);
        found.clear();
        for (std::size_t i = 0; i < items.size(); i++) {
            lower = items[i].Label;
            for (char& ch : lower)
                if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
            if (lower.find(prefix) != std::string::npos) found.push_back(i);
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["matches"] = double(found.size());
}
BENCHMARK(BM_LowerSubstringFilter)->Unit(benchmark::kMillisecond);

}  // namespace
