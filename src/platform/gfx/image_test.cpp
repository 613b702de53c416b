#include "platform/gfx/image.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstring>

namespace tolva::platform::gfx {
namespace {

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

TEST(Image, PngRoundTrip) {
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
    struct Case {
        uint32_t w, h;
        bool ok;
    } cases[] = {{16384, 1, true},
                 {16385, 1, false},
                 {10000, 10000, true},
                 {10000, 10001, false},
                 {1, 16385, false}};
    for (auto c : cases) {
        // The IHDR chunk's width and height follow the signature and chunk header.
        auto patched = png;
        put32be(patched, 16, c.w);
        put32be(patched, 20, c.h);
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

TEST(Image, DownscalesKeepingTheAspect) {
    Image img{400, 100, std::vector<uint8_t>(400 * 100 * 4, 200)};
    Image small = downscale(img, 100);
    EXPECT_EQ(small.width, 100);
    EXPECT_EQ(small.height, 25);
    EXPECT_EQ(small.rgba[0], 200);
    EXPECT_EQ(downscale(img, 500).width, 400);

    // A transparent pixel gives no colour to its average.
    Image two{2, 1, {255, 0, 0, 255, 0, 255, 0, 0}};
    Image one = downscale(two, 1);
    ASSERT_EQ(one.rgba.size(), 4u);
    EXPECT_EQ(one.rgba[0], 255);
    EXPECT_EQ(one.rgba[1], 0);
    EXPECT_EQ(one.rgba[3], 128);
}

}  // namespace
}  // namespace tolva::platform::gfx
