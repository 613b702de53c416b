// Opening a 1 GiB UTF-8 file (LF, and CRLF) from a warm cache to a document
// ready for its first frame: read in pieces into its tree, placed in a
// document, laid out and painted once into a display list. Each open runs in
// a fresh process, so its peak resident memory can be read beside the file
// size. Beside them `cat file > /dev/null` and `wc -l file` on the same file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/layout.h"
#include "app/services/opening/read_open.h"
#include "editor/editor.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/paint/paint.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/display_list.h"
#include "platform/ui/element.h"

extern char** environ;

namespace {

using namespace tolva;
namespace fs = std::filesystem;
namespace ui = tolva::platform::ui;

constexpr int64_t kFileBytes = int64_t(1) << 30;
constexpr ui::Rect kBox{0, 0, 1920, 1080};

// A folder of the benchmark's own, removed with its files at exit.
struct BenchFolder {
    fs::path dir;
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolva-open-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// A file of at least 1 GiB of source-like lines of about 60 bytes ending in
// `ending`, written once.
const std::string& largeFile(const std::string& ending) {
    static const BenchFolder folder;
    static std::string paths[2];
    std::string& path = paths[ending == "\n" ? 0 : 1];
    if (!path.empty()) return path;
    path = (folder.dir / (ending == "\n" ? "lf.go" : "crlf.go")).string();
    std::string block;
    for (int i = 0; block.size() < (1u << 20); ++i) {
        block += "\tvalue := compute(" + std::to_string(i) + ", \"text\") // 注释 note";
        block += ending;
    }
    // Whole blocks, so the file ends after a whole line and stays UTF-8.
    std::ofstream out(path, std::ios::binary);
    for (int64_t written = 0; written < kFileBytes; written += int64_t(block.size()))
        out.write(block.data(), std::streamsize(block.size()));
    return path;
}

// In this process: the file opened as a document, laid out and painted once,
// then the process ends with the document standing (exit status 0 when it
// was painted): taking it apart is closing it, not opening it.
[[noreturn]] void openToFirstFrame(const std::string& path) {
    auto read = app::readOpenWithStamp(path, {});
    if (!read || !read->folded) ::_exit(1);
    auto doc = app::newDocFolded(path, std::move(read->folded->text), std::move(read->folded->ends),
                                 read->disk);
    platform::text::HarfBuzzTextSystem sys;
    editor::Editor e;
    editor::setTextSystem(e.view, &sys);
    editor::Options o;
    o.font.family = "DejaVu Sans Mono";
    e.init(doc->state.Document, ui::Theme{}, o);
    auto lines = std::make_shared<editor::LineView>(e.view);
    lines->lineHeights().setLineHeight(e.view.lineHeight);
    e.view.layout = lines;
    editor::layout(e, kBox.w, kBox.h, 1);
    ui::DisplayList list;
    ui::Painter painter{list, 1, {}};
    painter.restart(1, {}, kBox);
    editor::paint(e, painter, ui::PaintArgs{kBox, kBox, {}, 1, nullptr});
    ::_exit(list.ops().empty() ? 1 : 0);
}

// Runs `work`, which ends the process with its status, in a child process;
// the child's peak resident bytes, or -1.
template <typename Work>
int64_t peakOfChild(Work work) {
    const pid_t pid = ::fork();
    if (pid == 0) work();
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return int64_t(usage.ru_maxrss) * 1024;
}

void BM_OpenLargeFile(benchmark::State& state) {
    const std::string& path = largeFile(state.range(0) == 0 ? "\n" : "\r\n");
    int64_t peak = 0;
    for (auto _ : state) {
        peak = peakOfChild([&] { openToFirstFrame(path); });
        if (peak < 0) return state.SkipWithError("the open failed");
    }
    state.counters["peak_rss_per_byte"] = double(peak) / double(kFileBytes);
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.SetLabel(state.range(0) == 0 ? "LF" : "CRLF");
}
BENCHMARK(BM_OpenLargeFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A program over the LF file with its output thrown away.
void runOver(benchmark::State& state, std::vector<const char*> argv) {
    argv.push_back(largeFile("\n").c_str());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()),
                         environ))
            return state.SkipWithError("cannot start the program");
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_CatLargeFile(benchmark::State& state) {
    runOver(state, {"cat"});
}
BENCHMARK(BM_CatLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WcLinesLargeFile(benchmark::State& state) {
    runOver(state, {"wc", "-l"});
}
BENCHMARK(BM_WcLinesLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
