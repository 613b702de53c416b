/*
 * Drives image tabs through a whole window in a harness, from opening a document to the image
 * operations in its display list. The decode runs on a task of its own, but its result waits in a
 * queue standing in for the UI thread's, so a test can look at the window before the result lands
 * and then let it in. The tests check placement, the refusal of bad files, and the release of
 * images after a tab closes.
 */
#include "app/ui/window/image_preview.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/messages.h"
#include "app/ui/window/bars_testing.h"
#include "app/ui/window/element_keys.h"
#include "base/build_paths_testing.h"

namespace tolva::app::window {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

const fs::path kTestData = ::tolva::testing::besideExecutable(TOLVA_GFX_TESTDATA);

// The UI thread's queue as the decode tasks meet it: closures posted from
// their threads, run when the test drains them.
class Posted {
public:
    gfx::PostTo poster() {
        return [this](std::move_only_function<void()> task) {
            std::lock_guard lock(mu_);
            tasks_.push_back(std::move(task));
            cv_.notify_all();
        };
    }
    // Waits for one closure (up to 20 s) and runs it here.
    bool runOne() {
        std::unique_lock lock(mu_);
        if (!cv_.wait_for(lock, std::chrono::seconds(20), [&] { return !tasks_.empty(); }))
            return false;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        // The lock is dropped before the closure runs, because a closure that posts another one
        // would otherwise wait for a mutex its own thread holds.
        lock.unlock();
        task();
        return true;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::move_only_function<void()>> tasks_;
};

// A window with image tabs in a harness; the image store is the bars'.
struct Previews {
    fake::Bars::Package package;
    fake::Workspace ws;
    // Members are destroyed from the last to the first, so the harness and the view go before the
    // previews, and the queue and the store, which the previews' environment points to, go after
    // them.
    ImageStore store;
    Posted posted;
    int repaints = 0;
    std::shared_ptr<ImagePreviews> previews;
    std::unique_ptr<WindowView> view;
    std::unique_ptr<ui::Harness> h;

    Previews() {
        ImagePreviews::Env env;
        env.store = &store;
        env.poster = [this](App&) { return posted.poster(); };
        env.repaint = [this](Tolva&) { ++repaints; };
        previews = ImagePreviews::make(std::move(env));
        ws.w->side = SidePanel::none;
        view = std::make_unique<WindowView>(ws.w);
        BarsSlots bars;
        // The preview adds to the bars' slots, which are then moved into the bars, so these two
        // calls cannot be swapped.
        installImagePreview(view->core().slots, bars, *view, previews);
        installBars(*view, std::move(bars));
        h = std::make_unique<ui::Harness>([this](ui::Context& c) { return view->build(c); },
                                          ui::Size{1200, 800});
        view->attach(h->window());
        h->frame();
    }
    // For an image, the frame drawn here is what sets the decode going; its result stays queued
    // until settle, so the document is still loading on return.
    std::shared_ptr<Doc> openImage(const std::string& path, DocKind kind = DocKind::image) {
        auto d = newDocWithStamp(path, "", Stamp{});
        d->kind = kind;
        ws.w->addDoc(d);
        h->window().rebuild();
        h->frame();
        return d;
    }
    // Runs the decode's continuation, then draws.
    bool settle() {
        if (!posted.runOne()) return false;
        h->window().rebuild();
        h->frame();
        return true;
    }
    std::vector<ui::Rect> imagesDrawn() const {
        std::vector<ui::Rect> rects;
        for (const auto& op : h->displayList().ops())
            if (const auto* image = std::get_if<ui::DrawImage>(&op)) rects.push_back(image->rect);
        return rects;
    }
    ui::Rect tabArea() const {
        return h->rect(ui::Key("image tab") / elementKey(key(*ws.w->current())));
    }
};

// The process id keeps test processes running side by side off each other's files. The stream is a
// temporary, closed at the end of its statement, so the file is complete on return.
std::string tempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path p =
        fs::temp_directory_path() / ("tolva-preview-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
}

TEST(ImagePreview, EveryFormatDecodesAndASmallImageSitsInTheMiddleAtItsSize) {
    for (const char* name : {"quads.png", "quads.jpg", "quads.gif", "quads.webp", "quads.bmp"}) {
        SCOPED_TRACE(name);
        Previews p;
        const auto d = p.openImage((kTestData / name).string());
        EXPECT_TRUE(p.previews->loading(*d));
        EXPECT_TRUE(p.imagesDrawn().empty()) << "nothing while it decodes";
        ASSERT_TRUE(p.settle());
        EXPECT_FALSE(p.previews->loading(*d));
        EXPECT_EQ(d->kind, DocKind::image);
        EXPECT_EQ(p.repaints, 1);
        ASSERT_EQ(p.previews->imageSize(*d), (ui::Size{16, 16}));
        const auto drawn = p.imagesDrawn();
        ASSERT_EQ(drawn.size(), 1u);
        const ui::Rect area = p.tabArea();
        EXPECT_EQ(drawn[0].w, 16);
        EXPECT_EQ(drawn[0].h, 16);
        EXPECT_NEAR(drawn[0].x + 8, area.x + area.w / 2, 0.5);
        EXPECT_NEAR(drawn[0].y + 8, area.y + area.h / 2, 0.5);
    }
}

TEST(ImagePreview, ALargeImageIsShrunkToFitKeepingItsShape) {
    gfx::Image big{3000, 1000, std::vector<std::uint8_t>(3000 * 1000 * 4, 120)};
    const std::string path = tempFile("big.png", gfx::encodePng(big));
    Previews p;
    const auto d = p.openImage(path);
    ASSERT_TRUE(p.settle());
    const auto drawn = p.imagesDrawn();
    ASSERT_EQ(drawn.size(), 1u);
    const ui::Rect area = p.tabArea();
    // The 48 is the left and right padding together. At 3:1 the width runs out first: even 1200
    // across needs a height of just 400.
    EXPECT_NEAR(drawn[0].w, area.w - 48, 0.5) << "the width inside the padding";
    EXPECT_NEAR(drawn[0].h, drawn[0].w / 3, 0.5);
    EXPECT_EQ(p.previews->imageSize(*d), (ui::Size{3000, 1000})) << "the file's own size";
    fs::remove(path);
}

TEST(ImagePreview, FitInsideNeverEnlarges) {
    // The smaller of the two ratios decides. For 400 × 100 they are 0.5 and 1, giving 200 × 50 and
    // y = 20 + (100 - 50) / 2 = 45. An empty image gives an empty rectangle at the area's corner
    // rather than in its middle.
    const ui::Rect area{10, 20, 200, 100};
    struct Case {
        ui::Size natural;
        ui::Rect want;
    } cases[] = {
        {{50, 20}, {85, 60, 50, 20}},       // its own size, centred
        {{400, 100}, {10, 45, 200, 50}},    // too wide
        {{100, 400}, {97.5, 20, 25, 100}},  // too tall
        {{0, 10}, {10, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        const ui::Rect got = fitInside(c.natural, area);
        EXPECT_FLOAT_EQ(got.x, c.want.x);
        EXPECT_FLOAT_EQ(got.y, c.want.y);
        EXPECT_FLOAT_EQ(got.w, c.want.w);
        EXPECT_FLOAT_EQ(got.h, c.want.h);
    }
}

// 100 bytes of PNG whose header declares 100,000 × 100,000 pixels.
std::vector<std::uint8_t> hugeDeclaredPng() {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    // The bytes 0, 1, 0x86, 0xa0 are 100,000 with the high byte first, once for the width and once
    // for the height.
    const std::uint8_t ihdr[] = {'I', 'H',  'D',  'R', 0, 1, 0x86, 0xa0, 0,
                                 1,   0x86, 0xa0, 8,   6, 0, 0,    0};
    png.insert(png.end(), std::begin(ihdr), std::end(ihdr));
    // PNG takes the checksum over the chunk's type and data but not its length, so the length
    // stays out of this array. It matches here, so the header does not fail on its checksum.
    const uLong crc = crc32(0, ihdr, sizeof ihdr);
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(std::uint8_t(crc >> shift));
    png.resize(100, 0);
    return png;
}

// This is the process's high-water mark, which does not fall when memory is freed, so two readings
// differ only by growth past the earlier peak.
long peakKilobytes() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A damaged file, or one declaring a size above the caps, becomes a binary
// tab once its task has failed, and no pixel of it is ever allocated.
TEST(ImagePreview, DamagedAndHugeImagesBecomeBinary) {
    const std::string damaged = tempFile("damaged.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    const std::string huge = tempFile("huge.png", hugeDeclaredPng());
    for (const std::string& path : {damaged, huge}) {
        SCOPED_TRACE(path);
        Previews p;
        const long before = peakKilobytes();
        const auto d = p.openImage(path);
        ASSERT_TRUE(p.settle());
        // At four bytes a pixel the huge image would take 40 GB, so an allowance of 64 MiB tells
        // the two outcomes apart.
        EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "kilobytes";
        EXPECT_EQ(d->kind, DocKind::binary);
        EXPECT_EQ(p.previews->imageOf(*d), 0u);
        EXPECT_FALSE(p.h->findByText(Messages().PreviewBinary()).empty());
        EXPECT_TRUE(p.imagesDrawn().empty());
    }
    fs::remove(damaged);
    fs::remove(huge);
}

TEST(ImagePreview, ReadingRefusesWhatIsNoRegularFileOrTooLarge) {
    // This device never reaches an end, so reading it whole and judging the size afterwards would
    // not finish.
    EXPECT_FALSE(readImageFile("/dev/zero"));
    EXPECT_FALSE(readImageFile(fs::temp_directory_path().string()));
    EXPECT_FALSE(readImageFile("/nonexistent/x.png"));
    const std::string path = tempFile("sparse.png", {});
    // One byte over the limit is the smallest size refused.
    fs::resize_file(path, std::uintmax_t(kMaxImageFile) + 1);  // sparse: nothing written
    auto refused = readImageFile(path);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("512 MiB"), std::string::npos);
    fs::remove(path);
}

// The image is the document's while some window holds it: closing the tab
// lets go of it, and a document closed while it decodes keeps nothing.
TEST(ImagePreview, ClosingTheTabReleasesItsImage) {
    Previews p;
    const auto d = p.openImage((kTestData / "quads.png").string());
    ASSERT_TRUE(p.settle());
    ASSERT_EQ(p.store.size(), 1u);
    // The test still holds the document, so the image goes because no window has it, not because
    // the document was destroyed. The release comes with the frame drawn next.
    ASSERT_TRUE(p.ws.w->take(d));
    p.h->window().rebuild();
    p.h->frame();
    EXPECT_EQ(p.store.size(), 0u);
    EXPECT_EQ(p.previews->size(), 0u);

    const auto again = p.openImage((kTestData / "quads.png").string());
    // Closed after its decode has started but before the result is run: the continuation still
    // arrives and must store nothing.
    ASSERT_TRUE(p.ws.w->take(again));
    p.h->window().rebuild();
    p.h->frame();
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.store.size(), 0u);
}

}  // namespace
}  // namespace tolva::app::window
