// The files panel: a warm frame (build, layout, paint) scrolled to the middle
// of 100,000 rows beside the same panel with 100 rows, with the heap
// allocations per frame; the tree's flattening rebuilt over 100,000 rows (one
// flat folder, and a deep tree) beside the listing reads a cold rebuild needs
// (the flat folder read from disk).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/model/theme/scheme.h"
#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/services/project/exclude.h"
#include "app/services/project/project_testing.h"
#include "app/ui/sidebar/side_bar.h"
#include "app/ui/sidebar/tree_rows.h"
#include "app/ui/window/window_view.h"
#include "base/alloc_testing.h"
#include "platform/ui/harness.h"
#include "platform/ui/virtual_list.h"

namespace {

namespace ui = tolva::platform::ui;
namespace project = tolva::app::project;
namespace sidebar = tolva::app::sidebar;
using namespace tolva::app;

// `count` files in one folder, as the listing holds them.
std::vector<project::DirItem> flatItems(const std::string& folder, int count) {
    std::vector<project::DirItem> items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Counting from 100000 keeps the numbers at six digits, so order by name equals order by
        // number: 100,000 items run from file100000 to file199999.
        std::string name = "file" + std::to_string(100000 + i) + ".txt";
        items.push_back({name, folder + "/" + name, false});
    }
    return items;
}

// The argument is the number of rows. The folder need not exist on disk, as the lister below
// answers from `items`.
void BM_FilesPanelFrame(benchmark::State& state) {
    initPackage();
    fake::Workspace ws;
    project::fake::RecordingSlots slots{*ws.services};
    const std::string root = "/tmp/bench-tree";
    slots.host(*ws.w).proj.folders = {root};
    ws.w->side = SidePanel::files;
    const std::vector<project::DirItem> items = flatItems(root, int(state.range(0)));
    window::WindowView view(ws.w);
    view.scheme = &theme::schemes()[0];
    auto bar = sidebar::installSideBar(view.core().slots, ws.w, view);
    // Copies the items into the project on the first request for the root and afterwards returns
    // the list held there, so warm frames pay for no copy. Another folder would get an empty list.
    bar->setLister([&](project::ProjectHost& host,
                       const std::string& folder) -> const std::vector<project::DirItem>& {
        project::Project& p = host.project();
        p.shown.insert(folder);
        auto [it, added] = p.dirItems.try_emplace(folder);
        if (added && folder == root) it->second = items;
        return it->second;
    });
    bool scrolled = false;
    ui::Harness h(
        [&](ui::Context& c) {
            // Scrolling needs the build's context, so it happens inside the first build, and only
            // once. The row height is worked out here from the font size: size 12 gives max(26,
            // 28) = 28, so 100,000 rows scroll to 1,400,000 and 100 rows to 1,400. A change to the
            // panel's row height must be followed here to stay in the middle.
            if (!scrolled) {
                const float rowHeight = std::max(14 + c.theme().fontSize, 28.f);
                ui::scrollList(c, "files", double(items.size()) * rowHeight / 2);
                scrolled = true;
            }
            return ui::column().grow().fillHeight().child(bar->filesTree(c, nullptr));
        },
        {300, 1000});
    // Untimed frames first, so that the scroll and the first filling of the caches are over before
    // measuring.
    for (int i = 0; i < 3; ++i) {
        h.window().rebuild();
        h.frame();
    }
    long allocations = 0;
    for (auto _ : state) {
        h.window().rebuild();
        // Only frame() is counted; what rebuild() allocates is left out, although its time is
        // measured.
        tolva::testing::countingAllocations = true;
        tolva::testing::countedAllocations = 0;
        h.frame();
        tolva::testing::countingAllocations = false;
        allocations += tolva::testing::countedAllocations;
    }
    state.counters["rows"] = double(bar->cache().rows.size());
    // Reads the position back from the window, so the report shows where the list really stood.
    ui::Context ctx(h.window());
    state.counters["offset"] = ui::listPosition(ctx, "files").offset;
    // Without counting support the counter is left out, rather than shown as a misleading zero.
    if (tolva::testing::kCountsAllocations)
        state.counters["allocs/frame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FilesPanelFrame)
    ->ArgName("rows")
    ->Arg(100)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The listings of a tree of about 100,000 rows: one flat folder, or 100
// open folders of 100 open folders of 9 files each (deep).
struct TreeListings {
    // The contents of each folder, by its full path.
    std::map<std::string, std::vector<project::DirItem>> items;
    // The keys of `items`: the folders that BM_FlattenTree marks as open.
    std::vector<std::string> folders;
};

// The deep tree has 100 + 100 * 100 + 10,000 * 9 = 100,100 items in 10,101 folders, the root
// included, which keeps it comparable with the flat 100,000.
TreeListings listings(bool deep) {
    TreeListings t;
    const std::string root = "/tmp/bench-tree";
    if (!deep) {
        t.items[root] = flatItems(root, 100000);
    } else {
        // `top` and `mid` stay valid while more folders are added, because std::map does not move
        // its elements on insertion. A container that does would break this loop.
        std::vector<project::DirItem>& top = t.items[root];
        for (int i = 0; i < 100; ++i) {
            const std::string a = root + "/dir" + std::to_string(100 + i);
            top.push_back({"dir" + std::to_string(100 + i), a, true});
            std::vector<project::DirItem>& mid = t.items[a];
            for (int j = 0; j < 100; ++j) {
                const std::string b = a + "/sub" + std::to_string(100 + j);
                mid.push_back({"sub" + std::to_string(100 + j), b, true});
                t.items[b] = flatItems(b, 9);
            }
        }
    }
    for (const auto& [folder, list] : t.items)
        t.folders.push_back(folder);
    return t;
}

// Marks every folder as open and gives the project all listings beforehand, so the loop measures
// flattening without any disk read.
void BM_FlattenTree(benchmark::State& state) {
    const bool deep = state.range(0) != 0;
    const TreeListings t = listings(deep);
    project::Project p;
    p.folders = {"/tmp/bench-tree"};
    for (const std::string& f : t.folders)
        p.open[f] = std::make_shared<bool>(true);
    p.dirItems = t.items;
    sidebar::TreeCache cache;
    const sidebar::TreePatterns patterns;
    // Returns a reference into the project, so no list is copied. Each folder of the tree already
    // has an entry; operator[] would add an empty one for an unknown path.
    const sidebar::ListFolder list =
        [&](const std::string& folder) -> const std::vector<project::DirItem>& {
        p.shown.insert(folder);
        return p.dirItems[folder];
    };
    for (auto _ : state) {
        // A new generation makes the rows in `cache` stale; without it the later rounds would not
        // rebuild them.
        ++p.treeGen;
        benchmark::DoNotOptimize(sidebar::flattenTree(cache, p, patterns, list).data());
    }
    state.counters["rows"] = double(cache.rows.size());
}
BENCHMARK(BM_FlattenTree)->ArgName("deep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The read a cold rebuild of the flat tree needs: 100,000 files listed from
// disk, filtered and sorted.
void BM_ListFlatFolderFromDisk(benchmark::State& state) {
    // The files are written before the loop, outside the time, and hold nothing, since only their
    // names are listed.
    project::fake::TempDir dir;
    for (int i = 0; i < 100000; ++i)
        dir.write("flat/file" + std::to_string(100000 + i) + ".txt", "");
    const std::string folder = dir.at("flat");
    const std::vector<std::string> folderPatterns(project::defaultFolderExcludes().begin(),
                                                  project::defaultFolderExcludes().end());
    const std::vector<std::string> filePatterns(project::defaultFileExcludes().begin(),
                                                project::defaultFileExcludes().end());
    // A new project in each round, so that no listing held from the round before can answer.
    for (auto _ : state) {
        project::Project p;
        benchmark::DoNotOptimize(p.listItems(folder, folderPatterns, filePatterns).data());
    }
}
// A fixed count also spares the trial calls the library makes to choose one, each of which would
// write the 100,000 files again.
BENCHMARK(BM_ListFlatFolderFromDisk)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
