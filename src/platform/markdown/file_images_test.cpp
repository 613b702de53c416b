/*
 * Checks the image loader with real files, in a temporary directory made for each test. The loader
 * tests pass an empty poster, so they can look at the result straight after asking, with no
 * waiting. Their store and release callbacks only count or note what they are given, which shows
 * how often an image is stored and let go.
 */
#include "platform/markdown/file_images.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace tolva::platform::markdown {
namespace {

namespace fs = std::filesystem;

class FileImagesTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // files.
        dir_ = fs::temp_directory_path() /
               ("md_images_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::string p = (dir_ / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before the path is used.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }

    fs::path dir_;
};

// A PNG header declaring `w` × `h`, with no pixel data.
std::vector<std::uint8_t> pngHeader(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // High byte first: 100000 is 0x000186A0 and goes in as 00 01 86 A0.
    for (std::uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    for (std::uint8_t x : {8, 6, 0, 0, 0, 0, 0, 0, 0})
        b.push_back(x);
    return b;
}

TEST_F(FileImagesTest, DecodesARegularFileAndRefusesTheRest) {
    // Four bytes a pixel, so 2 by 3 pixels take 24.
    gfx::Image small{2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 200)};
    std::string good = write("good.png", gfx::encodePng(small));
    std::string huge = write("huge.png", pngHeader(100000, 100000));
    std::string fifo = (dir_ / "fifo.png").string();
    // Nothing writes to this FIFO, so a plain open for reading would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    auto ok = loadImageFile(good);
    ASSERT_TRUE(ok) << ok.error().message;
    EXPECT_EQ(ok->width, 2);
    EXPECT_EQ(ok->height, 3);
    for (const std::string& bad :
         {huge, fifo, (dir_ / "missing.png").string(), dir_.string(), std::string("/dev/zero")})
        EXPECT_FALSE(loadImageFile(bad)) << bad;
}

TEST_F(FileImagesTest, TheLoaderKeepsImagesByPath) {
    gfx::Image small{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 10)};
    std::string good = write("good.png", gfx::encodePng(small));
    int stored = 0;
    // Without a window the load runs at once on the caller.
    FileImages images([] { return shell::Poster(); },
                      [&](std::shared_ptr<const gfx::Image> im) {
                          ++stored;
                          EXPECT_EQ(im->width, 4);
                          return std::uint64_t(42);
                      });
    Image first = images.get(good);
    EXPECT_EQ(images.get(good).state, Image::State::ready);
    EXPECT_EQ(images.get(good).id, 42u);
    EXPECT_EQ(images.get(good).size.w, 4);
    EXPECT_EQ(images.get((dir_ / "nope.png").string()).state, Image::State::failed);
    // Four asks for the same path store it once, and the missing file stores nothing.
    EXPECT_EQ(stored, 1);
    (void)first;
}

// Images live as long as their loader: it lets go of each one it stored,
// and a load that finishes after it went stores nothing.
TEST_F(FileImagesTest, TheLoaderLetsGoOfItsImagesWhenItGoes) {
    gfx::Image small{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 10)};
    const std::string a = write("a.png", gfx::encodePng(small));
    const std::string b = write("b.png", gfx::encodePng(small));
    std::vector<std::uint64_t> stored, released;
    auto store = [&](std::shared_ptr<const gfx::Image>) {
        // Numbers start at 1, since the loader takes 0 as a failed store.
        stored.push_back(stored.size() + 1);
        return stored.back();
    };
    auto release = [&](std::uint64_t id) { released.push_back(id); };
    {
        FileImages images([] { return shell::Poster(); }, store, release);
        EXPECT_EQ(images.get(a).state, Image::State::ready);
        EXPECT_EQ(images.get(b).state, Image::State::ready);
        EXPECT_EQ(images.get((dir_ / "nope.png").string()).state, Image::State::failed);
        EXPECT_TRUE(released.empty());
    }
    // The loader keeps its images in an unordered map, so the order of release isn't fixed. The
    // missing file never got a number, so just 1 and 2 come back.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<std::uint64_t>{1, 2}));
}

}  // namespace
}  // namespace tolva::platform::markdown
