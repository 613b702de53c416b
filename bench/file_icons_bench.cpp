// The file icon lookup over every file name under /usr/share: the index cold
// (built, patterns compiled) and warm, without the path cache, beside the
// linear scan it must agree with.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/fileicons/index.h"
#include "app/ui/fileicons/rules.h"

namespace {

using tolva::app::fileicons::IconIndex;
using tolva::app::fileicons::iconRules;

// The full path and its last component, kept apart because a lookup may need both.
struct Subject {
    std::string path;
    std::string name;
};

// Walked once and kept, so the disk isn't read inside a timed loop after the first call.
// Directories are listed too, as the iterator yields every entry.
const std::vector<Subject>& sharedFiles() {
    static const std::vector<Subject> files = [] {
        namespace fs = std::filesystem;
        std::vector<Subject> out;
        std::error_code ec;
        fs::recursive_directory_iterator it("/usr/share",
                                            fs::directory_options::skip_permission_denied, ec);
        // An error ends the walk without throwing and keeps what was gathered; if /usr/share can't
        // be opened, the list is empty.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            out.push_back({it->path().string(), it->path().filename().string()});
        return out;
    }();
    return files;
}

// A match on the path wins over one on the name. Rule 0 is a valid answer, so only a negative
// result means no match.
int lookUp(const IconIndex& index, const Subject& s) {
    const int r = index.matchPath(s.path);
    return r >= 0 ? r : index.matchName(s.name);
}

void BM_FileIconsIndexCold(benchmark::State& state) {
    const auto& files = sharedFiles();
    for (auto _ : state) {
        IconIndex index(iconRules());
        for (const Subject& s : files)
            benchmark::DoNotOptimize(lookUp(index, s));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * files.size()));
}

void BM_FileIconsIndexWarm(benchmark::State& state) {
    const auto& files = sharedFiles();
    IconIndex index(iconRules());
    // An untimed pass over the same files, so the timed ones find the index already used for each
    // of them.
    for (const Subject& s : files)
        lookUp(index, s);
    for (auto _ : state)
        for (const Subject& s : files)
            benchmark::DoNotOptimize(lookUp(index, s));
    state.SetItemsProcessed(std::int64_t(state.iterations() * files.size()));
}

void BM_FileIconsLinear(benchmark::State& state) {
    const auto& files = sharedFiles();
    IconIndex index(iconRules());
    for (auto _ : state)
        for (const Subject& s : files) {
            // Same order as lookUp(), path first and then name, so both do the same job per file.
            const int r = index.matchLinear(s.path, true);
            benchmark::DoNotOptimize(r >= 0 ? r : index.matchLinear(s.name, false));
        }
    state.SetItemsProcessed(std::int64_t(state.iterations() * files.size()));
}

}  // namespace

BENCHMARK(BM_FileIconsIndexCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileIconsIndexWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileIconsLinear)->Unit(benchmark::kMillisecond);
