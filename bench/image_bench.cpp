// Image tabs: decoding a 24-megapixel PNG and JPEG on the decode task (read,
// decode, shrink to 8,192 a side) beside ImageMagick's `convert file
// rgba:/dev/null` of the same files, and the UI thread's frame of an image
// tab while a 100-megapixel PNG decodes beside the same frame idle.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/model/workspace/workspace_testing.h"
#include "app/program/startup/package_init.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/image_preview.h"
#include "app/ui/window/window_view.h"
#include "platform/gfx/image_decode_async.h"
#include "platform/ui/harness.h"

namespace {

namespace fs = std::filesystem;
namespace ui = tolva::platform::ui;
namespace gfx = tolva::platform::gfx;
using namespace tolva::app;

// A photograph's stand-in: smooth gradients under a little noise, so that
// neither format compresses it to nothing.
gfx::Image picture(int w, int h) {
    gfx::Image image{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
    std::uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image.rgba.data() + std::size_t(y) * std::size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28);
            row[x * 4 + 0] = std::uint8_t((x * 255 / w + n) & 255);
            row[x * 4 + 1] = std::uint8_t((y * 255 / h + n) & 255);
            row[x * 4 + 2] = std::uint8_t(((x + y) * 127 / (w + h) + n) & 255);
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

fs::path folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "tolva-image-bench";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The PNG of `megapixels` (3 × 2 shape), written once; with `jpeg` also a
// JPEG of it by ImageMagick (empty when it is not installed).
std::string sample(int megapixels, bool jpeg) {
    const int h = int(std::sqrt(double(megapixels) * 1e6 / 1.5));
    const int w = megapixels * 1'000'000 / h;
    const fs::path png = folder() / ("picture" + std::to_string(megapixels) + ".png");
    if (!fs::exists(png)) {
        const std::vector<std::uint8_t> bytes = gfx::encodePng(picture(w, h));
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    if (!jpeg) return png.string();
    const fs::path jpg = folder() / ("picture" + std::to_string(megapixels) + ".jpg");
    if (!fs::exists(jpg) &&
        std::system(
            ("convert '" + png.string() + "' -quality 90 '" + jpg.string() + "'").c_str()) != 0)
        return {};
    return jpg.string();
}

// One decode on the task, waited for here.
bool decodeOnTask(const std::string& path) {
    std::promise<bool> done;
    gfx::decodeImageInBackground(
        [path]() { return window::readImageFile(path); }, window::kShownImageSide,
        [](std::move_only_function<void()> task) { task(); },
        [&](tolva::Result<gfx::ShownImage> r) { done.set_value(bool(r)); });
    return done.get_future().get();
}

void BM_DecodeImageOnTask(benchmark::State& state) {
    const std::string path = sample(24, state.range(0) == 1);
    if (path.empty()) return state.SkipWithError("ImageMagick is not installed");
    for (auto _ : state)
        if (!decodeOnTask(path)) return state.SkipWithError("the decode failed");
    state.SetLabel(state.range(0) == 1 ? "JPEG 24 MP" : "PNG 24 MP");
}
BENCHMARK(BM_DecodeImageOnTask)
    ->ArgName("jpeg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ImageMagickConvertToRgba(benchmark::State& state) {
    const std::string path = sample(24, state.range(0) == 1);
    if (path.empty()) return state.SkipWithError("ImageMagick is not installed");
    const std::string command = "convert '" + path + "' rgba:/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("convert failed");
    state.SetLabel(state.range(0) == 1 ? "JPEG 24 MP" : "PNG 24 MP");
}
BENCHMARK(BM_ImageMagickConvertToRgba)
    ->ArgName("jpeg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A warm frame of a window showing a decoded image tab, idle or while a
// 100-megapixel PNG decodes on its task again and again.
void BM_ImageTabFrame(benchmark::State& state) {
    initPackage();
    const bool decoding = state.range(0) == 1;
    const std::string big = decoding ? sample(100, false) : std::string();
    fake::Workspace ws;
    window::ImageStore store;
    window::ImagePreviews::Env env;
    env.store = &store;
    // The continuation is run here, as the UI thread would.
    std::mutex mu;
    std::vector<std::move_only_function<void()>> posted;
    env.poster = [&](App&) -> gfx::PostTo {
        return [&](std::move_only_function<void()> t) {
            std::lock_guard lock(mu);
            posted.push_back(std::move(t));
        };
    };
    env.repaint = [](Tolva&) {};
    auto previews = window::ImagePreviews::make(std::move(env));
    window::WindowView view(ws.w);
    window::BarsSlots bars;
    window::installImagePreview(view.core().slots, bars, view, previews);
    window::installBars(view, std::move(bars));
    auto d = newDocWithStamp(sample(24, false), "", Stamp{});
    d->kind = DocKind::image;
    ws.w->addDoc(d);
    ui::Harness h([&](ui::Context& c) { return view.build(c); }, {1920, 1080});
    view.attach(h.window());
    h.frame();
    while (previews->loading(*d)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(mu);
        for (auto& t : posted)
            t();
        posted.clear();
    }
    std::atomic<bool> stop = false;
    std::thread load;
    if (decoding)
        load = std::thread([&] {
            while (!stop)
                decodeOnTask(big);
        });
    for (auto _ : state) {
        h.window().rebuild();
        h.frame();
    }
    stop = true;
    if (load.joinable()) load.join();
}
BENCHMARK(BM_ImageTabFrame)
    ->ArgName("decoding100MP")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
