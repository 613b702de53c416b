/*
 * Tests readImageSize, decodeImage, downscale and encodePng on images built in memory, on files
 * under kTestData and on patched copies of both. Decoded pixels are compared with known ones,
 * while bad input must come back as an error, mostly with a fragment of its text checked to show
 * why it was refused. The put32 helpers edit headers in place, and setPngSize also renews the
 * checksum, so that a patched PNG is judged by its size. One test measures memory through /proc,
 * so it depends on Linux.
 */
#include "platform/gfx/image.h"

#include <gtest/gtest.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/build_paths_testing.h"
#include "base/random_testing.h"

namespace tolva::platform::gfx {
namespace {

// Alternates opaque pixels with half-transparent ones, so pixel (1, 0) is 0, 10, 7, 128. The
// colour under alpha 128 shows whether a round trip leaves straight alpha alone. x * 10 fits a
// byte up to a width of 26.
Image checker(int w, int h) {
    Image img{w, h, {}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool on = (x + y) % 2 == 0;
            img.rgba.insert(img.rgba.end(),
                            {static_cast<uint8_t>(on ? 255 : 0), static_cast<uint8_t>(x * 10), 7,
                             static_cast<uint8_t>(on ? 255 : 128)});
        }
    }
    return img;
}

void put32le(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

void put32be(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}

// Sets the size in a PNG's header chunk, its checksum made to match.
void setPngSize(std::vector<uint8_t>& png, uint32_t w, uint32_t h) {
    put32be(png, 16, w);
    put32be(png, 20, h);
    // Comes last, since the checksum covers the new sides: 17 bytes from offset 12, the 4-byte
    // chunk type and the 13-byte body, with the checksum itself at 12 + 17 = 29.
    put32be(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
}

// A file that cannot be opened gives an empty vector, so the tests check the length before using
// the bytes.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::filesystem::path kTestData = ::tolva::testing::besideExecutable(TOLVA_GFX_TESTDATA);

TEST(Image, PngRoundTrip) {
    // Unequal sides would expose a swapped width and height.
    Image img = checker(5, 3);
    auto png = encodePng(img);
    ASSERT_GT(png.size(), 8u);
    auto size = readImageSize(png);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 5);
    EXPECT_EQ(size->height, 3);
    auto back = decodeImage(png);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->rgba, img.rgba);
}

TEST(Image, WebpRoundTrip) {
    Image img = checker(4, 4);
    uint8_t* out = nullptr;
    // 16 is the row length in bytes, 4 pixels of 4. The encoder may alter colour hidden under
    // alpha 0, but checker has none, so the pixels must match exactly.
    size_t n = WebPEncodeLosslessRGBA(img.rgba.data(), 4, 4, 16, &out);
    ASSERT_GT(n, 0u);
    std::vector<uint8_t> webp(out, out + n);
    WebPFree(out);
    auto back = decodeImage(webp);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->width, 4);
    EXPECT_EQ(back->rgba, img.rgba);
}

TEST(Image, RefusesHugeDeclaredSizesBeforeDecoding) {
    auto png = encodePng(checker(2, 2));
    // The pairs sit on both sides of each cap: 16384 is the longest side, and 10000 × 10000 is
    // exactly the 100,000,000 pixels allowed, with one more row going over. An `ok` case may still
    // fail, only not for its size.
    struct Case {
        uint32_t w, h;
        bool ok;
    } cases[] = {{16384, 1, true},      {16385, 1, false}, {10000, 10000, true},
                 {10000, 10001, false}, {1, 16385, false}, {65535, 65535, false}};
    for (auto c : cases) {
        // The IHDR chunk's width and height follow the signature and chunk header.
        auto patched = png;
        setPngSize(patched, c.w, c.h);
        auto r = decodeImage(patched);
        if (c.ok) {
            // Declared sizes within bounds get as far as decoding, which fails on the
            // missing pixel data rather than on the size.
            if (!r) {
                EXPECT_EQ(r.error().message.find("too large"), std::string::npos);
            }
        } else {
            ASSERT_FALSE(r.has_value());
            EXPECT_NE(r.error().message.find("too large"), std::string::npos) << c.w;
        }
    }

    // A lossless WebP header declaring 16384 × 16384 (268 megapixels).
    std::vector<uint8_t> webp(30, 0);
    std::memcpy(webp.data(), "RIFF", 4);
    put32le(webp, 4, 22);
    std::memcpy(webp.data() + 8, "WEBPVP8L", 8);
    put32le(webp, 16, 10);
    webp[20] = 0x2f;
    // Each side is stored less one in 14 bits, so 16383 means 16384. Both sides pass the side cap,
    // which leaves the refusal to the pixel cap.
    put32le(webp, 21, (16383u) | (16383u << 14));
    auto r = decodeImage(webp);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().message.find("too large"), std::string::npos) << r.error().message;
}

TEST(Image, RefusesWhatIsNotAnImage) {
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(decodeImage(text).has_value());
    EXPECT_FALSE(decodeImage({}).has_value());
    auto png = encodePng(checker(8, 8));
    png.resize(png.size() / 2);
    EXPECT_FALSE(decodeImage(png).has_value());
}

// The fixtures of testdata/make_fixtures.sh: quadrants of red, green and blue over
// a fourth that is transparent, or black where the format has no alpha.
TEST(Image, FixturesOfEachFormatDecodeToTheirPixels) {
    struct Case {
        const char* file;
        bool alpha;
        int tolerance;  // JPEG is lossy
    } cases[] = {{"quads.png", true, 0},    {"quads.gif", true, 0},   {"quads.bmp", true, 0},
                 {"quads24.bmp", false, 0}, {"quads4.bmp", false, 0}, {"quads.webp", true, 0},
                 {"quads.jpg", false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = readFile(kTestData / c.file);
        ASSERT_FALSE(bytes.empty());
        auto size = readImageSize(bytes);
        ASSERT_TRUE(size) << size.error().message;
        EXPECT_EQ(size->width, 16);
        EXPECT_EQ(size->height, 16);
        auto img = decodeImage(bytes);
        ASSERT_TRUE(img) << img.error().message;
        ASSERT_EQ(img->rgba.size(), 16u * 16 * 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Quadrants count left to right, then down: x = 12, y = 3 gives 0 * 2 + 1 = 1, the
                // green one, and x = 3, y = 12 gives 2, the blue one.
                const int quadrant = (y / 8) * 2 + x / 8;
                std::array<int, 4> want = {quadrant == 0 ? 255 : 0, quadrant == 1 ? 255 : 0,
                                           quadrant == 2 ? 255 : 0,
                                           quadrant == 3 && c.alpha ? 0 : 255};
                const uint8_t* got = &img->rgba[(static_cast<size_t>(y) * 16 + x) * 4];
                // A transparent pixel's colour is of no account.
                for (int k = quadrant == 3 && c.alpha ? 3 : 0; k < 4; ++k) {
                    ASSERT_NEAR(got[k], want[k], c.tolerance) << x << "," << y << " channel " << k;
                }
            }
        }
    }
}

TEST(Image, TopDownBmpKeepsItsRowOrder) {
    auto bottomUp = readFile(kTestData / "quads24.bmp");
    // 54 is the 14-byte file header plus the 40-byte info header; 16 pixels of 3 bytes make
    // 48-byte rows with no padding, so rows can be copied whole.
    ASSERT_EQ(bottomUp.size(), 54u + 16 * 48);
    // The same picture with the height negated and the rows stored top first.
    auto topDown = bottomUp;
    put32le(topDown, 22, static_cast<uint32_t>(-16));
    for (size_t y = 0; y < 16; ++y) {
        std::copy_n(&bottomUp[54 + (15 - y) * 48], 48, &topDown[54 + y * 48]);
    }
    auto size = readImageSize(topDown);
    ASSERT_TRUE(size) << size.error().message;
    EXPECT_EQ(size->height, 16);
    auto a = decodeImage(bottomUp), b = decodeImage(topDown);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rgba, b->rgba);
}

// Each damaged field of a BMP header gives an error, never a negative or
// wrapped size nor a read past the file.
TEST(Image, BmpHeaderFieldsAreChecked) {
    const auto good = readFile(kTestData / "quads4.bmp");  // 40-byte header, 16 colours
    // 14 + 40 + 16 * 4 = 118 bytes of headers and palette, then 16 rows of 16 * 4 bits = 8 bytes.
    // The cases below count on these offsets and on the file ending with its last row, so that
    // dropping one byte cuts that row short.
    ASSERT_EQ(good.size(), 118u + 16 * 8);
    auto put16 = [](std::vector<uint8_t>& v, size_t at, uint32_t x) {
        v[at] = static_cast<uint8_t>(x);
        v[at + 1] = static_cast<uint8_t>(x >> 8);
    };
    struct Case {
        const char* what;
        // Each case damages a fresh copy of `good`, writing at absolute file offsets such as 18
        // for the width, 28 for the bit depth and 46 for the colours used.
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    } cases[] = {
        {"negative width", [&](auto& v) { put32le(v, 18, static_cast<uint32_t>(-16)); },
         "no pixels"},
        {"zero height", [&](auto& v) { put32le(v, 22, 0); }, "no pixels"},
        {"the most negative height", [&](auto& v) { put32le(v, 22, 0x80000000u); }, "no pixels"},
        {"unknown header size", [&](auto& v) { put32le(v, 14, 41); }, "unknown kind"},
        {"two planes", [&](auto& v) { put16(v, 26, 2); }, "damaged"},
        {"seven bits a pixel", [&](auto& v) { put16(v, 28, 7); }, "not supported"},
        {"run-length compression", [&](auto& v) { put32le(v, 30, 2); }, "not supported"},
        {"more colours than the bits can name", [&](auto& v) { put32le(v, 46, 17); }, "damaged"},
        {"a palette past the end",
         [&](auto& v) {
             put32le(v, 46, 16);
             v.erase(v.begin() + 100, v.end());
         },
         "cut short"},
        {"pixels past the end", [&](auto& v) { put32le(v, 10, 1000); }, "damaged"},
        {"pixels before the palette's end", [&](auto& v) { put32le(v, 10, 60); }, "damaged"},
        {"rows cut short", [&](auto& v) { v.pop_back(); }, "cut short"},
        {"huge width, few bytes", [&](auto& v) { put32le(v, 18, 16384); }, "cut short"},
        {"bit fields on a palette image", [&](auto& v) { put32le(v, 30, 3); }, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        c.damage(bytes);
        // Reading the size may still succeed, as missing rows are found only while decoding; the
        // size must then be positive.
        if (auto size = readImageSize(bytes)) {
            EXPECT_GT(size->width, 0);
            EXPECT_GT(size->height, 0);
        }
        // With the width at 16384 a row takes 8192 bytes, so the 128 bytes of pixels hold none and
        // the file is refused before a row is converted.
        auto img = decodeImage(bytes);
        ASSERT_FALSE(img);
        EXPECT_NE(img.error().message.find(c.error), std::string::npos) << img.error().message;
    }
    // And a 16-bit mask wider than the pixel.
    auto masked = readFile(kTestData / "quads.bmp");  // 124-byte header, 32-bit bit fields
    ASSERT_GT(masked.size(), 70u);
    // At 16 bits a pixel, bit 16 of the first mask, stored at offset 54, lies outside the pixel,
    // so readHeader refuses it.
    put16(masked, 28, 16);
    put32le(masked, 54, 0x10000);
    auto img = decodeImage(masked);
    ASSERT_FALSE(img);
    EXPECT_NE(img.error().message.find("damaged"), std::string::npos) << img.error().message;
}

TEST(Image, OnlyTheFiveFormatsAreAccepted) {
    auto png = readFile(kTestData / "quads.png");
    ASSERT_FALSE(png.empty());
    struct Case {
        const char* name;
        // Entries with zero bytes inside give their length, since a string made from a bare
        // literal would end at the first zero.
        std::string bytes;
    } refused[] = {
        {"PGM", "P5\n16 16\n255\n" + std::string(256, '\x7f')},
        {"16-bit PGM", "P5 1 1 65535\n\xff\xff"},
        {"PPM", "P6\n1 1\n255\n\x01\x02\x03"},
        {"TGA", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x01\0\x01\0\x18\0\x01\x02\x03", 21)},
        {"PSD", std::string("8BPS\0\x01\0\0\0\0\0\0\0\x03\0\0\0\x01\0\0\0\x01\0\x08\0\x03", 26)},
        {"HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x80"},
        {"PNG signature cut short", std::string(reinterpret_cast<const char*>(png.data()), 7)},
        {"text", "hello, world"},
    };
    for (const Case& c : refused) {
        std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        auto size = readImageSize(bytes);
        ASSERT_FALSE(size) << c.name;
        EXPECT_NE(size.error().message.find("not a PNG, JPEG, GIF, BMP or WebP"), std::string::npos)
            << c.name << ": " << size.error().message;
        EXPECT_FALSE(decodeImage(bytes)) << c.name;
    }
    // Random bytes, half of them behind a real signature: an error or a whole image.
    for (auto seed : tolva::testing::seeds(1, 200)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string magic = rng.chance(0.5)
                                ? ""
                                : rng.pick<std::string>({"\x89PNG\r\n\x1a\n", "\xff\xd8\xff",
                                                         "GIF89a", "BM", "RIFF\x20\0\0\0WEBPVP8L"});
        std::vector<uint8_t> bytes(magic.begin(), magic.end());
        for (int64_t n = rng.below(96); n > 0; --n)
            bytes.push_back(static_cast<uint8_t>(rng.below(256)));
        auto img = decodeImage(bytes);
        // Random bytes may happen to form an image, so success is allowed, but the buffer must
        // then match the size. The cast makes the product a size_t, not an int.
        if (img) {
            EXPECT_EQ(img->rgba.size(), static_cast<size_t>(img->width) * img->height * 4);
        }
    }
}

// Files that made earlier decoders crash, over-read, overflow or balloon: each
// now gives a clear error from both entry points.
TEST(Image, HostileFilesGiveClearErrors) {
    struct Case {
        const char* file;
        // Tells which stage must refuse the file: the format check for "not a PNG", the format's
        // own reader for the "damaged" texts.
        const char* error;
    } cases[] = {
        {"image_pnm16_segv.pgm", "not a PNG"},
        {"image_pnm16_overread_12_bytes.pgm", "not a PNG"},
        {"image_pnm_int_overflow.pgm", "not a PNG"},
        {"image_tga_20_bytes.tga", "not a PNG"},
        {"image_jpeg_dht_overflow.jpg", "JPEG image is damaged"},
        {"image_jpeg_shift34.jpg", "JPEG image is damaged"},
        {"image_png_memcpy_null.png", "PNG image is damaged"},
        {"image_bmp_negative_width.bmp", "BMP"},
        {"image_gif_43_bytes_10000x10000.gif", "GIF image is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = readFile(kTestData / "hostile" / c.file);
        ASSERT_FALSE(bytes.empty());
        auto size = readImageSize(bytes);
        // The size alone may be readable, since a reader without a target returns before it
        // decodes pixels.
        if (size) {
            EXPECT_GT(size->width, 0);
            EXPECT_GT(size->height, 0);
        }
        auto img = decodeImage(bytes);
        ASSERT_FALSE(img);
        EXPECT_NE(img.error().message.find(c.error), std::string::npos) << img.error().message;
    }
}

// Bytes of resident memory that /proc/self/status gives for `field`.
uint64_t residentBytes(std::string_view field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        // `field` includes the colon, as in "VmRSS:". stoull skips the blanks after it and stops
        // at the unit; the figure is in kB, hence the 1024.
        if (line.starts_with(field)) return std::stoull(line.substr(field.size())) * 1024;
    }
    // No such line was found; the memory test asserts a peak above 0 to catch this.
    return 0;
}

TEST(Image, TheLargestImageCostsAboutOneImageOfMemory) {
    // A PNG of 16384 × 6103 black pixels, one bit each: small to hold and to inflate.
    constexpr uint32_t kW = 16384, kH = 6103;
    // One filter byte, left at 0 for none, comes before 16384 / 8 = 2048 bytes of pixels. The
    // sides give 99,991,552 pixels, and one more row would exceed the cap of 100,000,000.
    const size_t rowBytes = 1 + kW / 8;
    std::vector<uint8_t> raw(rowBytes * kH, 0);
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 1),
              Z_OK);
    packed.resize(packedSize);
    raw = {};
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
        // Twelve bytes besides the body: length, type and checksum, 4 each. The length counts only
        // the body, while the checksum covers type and body.
        std::vector<uint8_t> c(12 + body.size());
        put32be(c, 0, static_cast<uint32_t>(body.size()));
        std::memcpy(&c[4], type, 4);
        std::copy(body.begin(), body.end(), c.begin() + 8);
        put32be(c, 8 + body.size(),
                static_cast<uint32_t>(crc32(0, &c[4], static_cast<uInt>(4 + body.size()))));
        png.insert(png.end(), c.begin(), c.end());
    };
    std::vector<uint8_t> ihdr(13, 0);
    put32be(ihdr, 0, kW);
    put32be(ihdr, 4, kH);
    ihdr[8] = 1;  // bit depth; colour type 0 is grey
    chunk("IHDR", ihdr);
    chunk("IDAT", packed);
    chunk("IEND", {});
    packed = {};

    const uint64_t before = residentBytes("VmRSS:");
    // Resets the peak to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    // The stream above is a temporary, closed at the end of its statement, so the reset is written
    // out before decoding starts.
    auto img = decodeImage(png);
    const uint64_t peak = residentBytes("VmHWM:");
    ASSERT_TRUE(img) << img.error().message;
    ASSERT_EQ(img->width, static_cast<int>(kW));
    ASSERT_EQ(img->height, static_cast<int>(kH));
    // The image takes 399,966,208 bytes; the limit of a quarter more, 499,957,760, leaves no room
    // for a second full copy.
    const uint64_t pixels = uint64_t{kW} * kH * 4;
    EXPECT_EQ(img->rgba[0], 0);
    EXPECT_EQ(img->rgba[pixels - 1], 255);
    // One image, plus the sanitizer's shadow of it (an eighth) and some slack.
    ASSERT_GT(peak, 0u);
    // min keeps the unsigned difference at 0 if the peak is below the earlier reading.
    EXPECT_LT(peak - std::min(peak, before), pixels + pixels / 4)
        << "peak " << peak << " before " << before;
}

TEST(Image, DownscalesKeepingTheAspect) {
    Image img{400, 100, std::vector<uint8_t>(400 * 100 * 4, 200)};
    Image small = downscale(img, 100);
    EXPECT_EQ(small.width, 100);
    EXPECT_EQ(small.height, 25);
    EXPECT_EQ(small.rgba[0], 200);
    EXPECT_EQ(downscale(img, 500).width, 400);

    // A transparent pixel gives no colour to its average.
    Image two{2, 1, {255, 0, 0, 255, 0, 255, 0, 0}};
    // Alpha averages to 127.5, rounded to 128. Colour is weighted by alpha: (255 * 255 + 0 * 0) /
    // 255 = 255 for red and 0 for green, where a plain average would give about 128 of each.
    Image one = downscale(two, 1);
    ASSERT_EQ(one.rgba.size(), 4u);
    EXPECT_EQ(one.rgba[0], 255);
    EXPECT_EQ(one.rgba[1], 0);
    EXPECT_EQ(one.rgba[3], 128);
}

}  // namespace
}  // namespace tolva::platform::gfx
