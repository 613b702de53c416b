/*
 * Times single message lookups in the app's and the editor's catalogs, from fixed strings to
 * messages with a text argument or one or two integers. The catalog objects are built before the
 * timed loops, so their construction is not measured; one benchmark calls a free function instead
 * and needs no object. Nothing else uses the returned messages, so DoNotOptimize keeps the
 * compiler from dropping the calls.
 */
#include <benchmark/benchmark.h>

#include "app/messages.h"
#include "editor/view/texts.h"

namespace {

using tolva::app::Messages;

void BM_CatalogArgumentless(benchmark::State& state) {
    const Messages zh("zh-Hans");
    for (auto _ : state)
        benchmark::DoNotOptimize(zh.MenuFile());
}
BENCHMARK(BM_CatalogArgumentless);

void BM_CatalogArgumentlessInterfaceLocale(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tolva::app::MenuFile());
}
BENCHMARK(BM_CatalogArgumentlessInterfaceLocale);

void BM_CatalogOneTextArgument(benchmark::State& state) {
    const Messages en("en");
    for (auto _ : state)
        benchmark::DoNotOptimize(en.DialogUnableToSave("main.go"));
}
BENCHMARK(BM_CatalogOneTextArgument);

void BM_CatalogOneIntegerArgument(benchmark::State& state) {
    const Messages en("en");
    for (auto _ : state)
        benchmark::DoNotOptimize(en.MenuTabWidth(4));
}
BENCHMARK(BM_CatalogOneIntegerArgument);

void BM_CatalogPlural(benchmark::State& state) {
    const Messages en("en");
    for (auto _ : state)
        benchmark::DoNotOptimize(en.StatusSelectedLines(12, 345));
}
BENCHMARK(BM_CatalogPlural);

void BM_EditorTextsTwoIntegers(benchmark::State& state) {
    const tolva::editor::Texts en("en");
    for (auto _ : state)
        benchmark::DoNotOptimize(en.Matches(3, 20));
}
BENCHMARK(BM_EditorTextsTwoIntegers);

}  // namespace
