/*
 * Draws the avatar element at two sizes in three rows, once per scheme, and joins the top left
 * parts of the two frames into one PNG. A generated picture is stored in a temporary data folder
 * and loaded through Avatars before the first frame, so the drawing does not wait for it. One
 * ImageStore is shared by Avatars, the icon cache and the renderer.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/services/git/git_testing.h"
#include "app/ui/git_views/avatar.h"
#include "app/ui/git_views/avatar_load.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

// Author pictures and the person icon at the History rows' 16 pixels and the
// commit header's 40, under a dark and a light scheme, in one picture in the
// build folder for the developer to judge.
namespace tolva::app::git {
namespace {

namespace gfx = platform::gfx;
namespace fs = std::filesystem;

// One scheme takes half the sheet, 320 pixels; the frame itself stays 900 wide and the rest of it
// is not copied.
constexpr int kWidth = 900, kHeight = 640, kHalf = 320;

// A picture as the endpoint sends one: a warm gradient with a light disc.
std::string picture() {
    constexpr int side = 128;
    gfx::Image image{side, side, std::vector<uint8_t>(size_t(side) * side * 4)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &image.rgba[size_t(y * side + x) * 4];
            const bool disc = std::hypot(x - 64.0, y - 48.0) < 26;
            // The values stay inside a byte: over y from 0 to 127 red falls from 200 to 137, and
            // over x green climbs from 90 to 132.
            p[0] = disc ? 250 : uint8_t(200 - y / 2);
            p[1] = disc ? 220 : uint8_t(90 + x / 3);
            p[2] = disc ? 180 : 60;
            p[3] = 255;
        }
    const auto bytes = gfx::encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

TEST(AvatarShot, PicturesAndThePersonIconInBothThemes) {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    window::ImageStore images;
    window::IconCache icons(images);
    auto renderer = gfx::GlRenderer::create(atlas, images.source());
    ASSERT_TRUE(renderer.has_value()) << renderer.error().message;

    std::string tmpl = (fs::temp_directory_path() / "tolva-avatar-shot-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs the string's own
    // buffer, and dir may only be taken from it afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const fs::path file = avatarFile(dir, "author@example.test");
    fs::create_directories(file.parent_path());
    // The folder must exist by now, since a stream does not create one. The temporary stream
    // closes at the end of this statement, so the whole picture is on disk before Avatars is made.
    std::ofstream(file, std::ios::binary) << picture();

    testing::TestQueue queue;
    auto avatars = Avatars::make({.dataDir = dir,
                                  .poster = [&] { return queue.poster(); },
                                  .redraw = [] {},
                                  .images = &images,
                                  .icons = &icons});
    (void)avatars->image("author@example.test");
    // The first call's result is dropped because the picture may still be loading. Once the queue
    // has finished one posted result, the same address must give an image id other than 0.
    queue.finish(1);
    ASSERT_NE(avatars->image("author@example.test"), 0u);

    // The first dark scheme goes into slot 0 and the first light one into slot 1; later schemes
    // find their slot taken.
    const theme::Scheme* picked[2] = {nullptr, nullptr};
    for (const theme::Scheme& s : theme::schemes())
        if (!picked[s.dark ? 0 : 1]) picked[s.dark ? 0 : 1] = &s;
    ASSERT_TRUE(picked[0] && picked[1]);

    gfx::Image sheet{2 * kHalf, 200, {}};
    sheet.rgba.assign(std::size_t(sheet.width * sheet.height * 4), 128);
    for (int k = 0; k < 2; k++) {
        const theme::Scheme& s = *picked[k];
        const theme::Chrome chrome = theme::chrome(s);
        const auto line = [&](ui::Context& c, std::string_view label, std::string_view email,
                              bool fetch) {
            ui::El row = ui::row().gap(10).padding(6, 10).align(ui::Align::Center);
            row.child(avatar(c, avatars.get(), chrome, email, 16, fetch));
            row.child(avatar(c, avatars.get(), chrome, email, 40, fetch));
            row.child(ui::text(label).color(chrome.text));
            return row;
        };
        ManualClock clock;
        ui::Window w(
            [&](ui::Context& c) {
                return ui::column()
                    .width(kHalf)
                    .fillHeight()
                    .background(chrome.bg)
                    .child(line(c, "Picture", "author@example.test", true))
                    .child(line(c, "No picture yet", "nobody@example.test", false))
                    .child(line(c, "作者没有头像", "ci[bot]@users.noreply.github.com", true));
            },
            clock, text);
        const ui::Theme theme = theme::uiTheme(s, ui::defaultTheme(s.dark));
        w.setTheme(theme);
        w.frame({float(kWidth), float(kHeight)});
        (*renderer)->draw(w.displayList(), kWidth, kHeight, theme.background);
        // Only the first 320 pixels of the first 200 rows go into the sheet. For the light scheme,
        // k = 1, row 2 starts at pixel 2 * 640 + 320 = 1600, byte 6400.
        const gfx::Image shot = gfx::readFramebuffer(kWidth, kHeight);
        for (int row = 0; row < sheet.height; ++row)
            std::memcpy(&sheet.rgba[std::size_t((row * sheet.width + k * kHalf) * 4)],
                        &shot.rgba[std::size_t(row * shot.width * 4)], std::size_t(kHalf * 4));
    }
    avatars.reset();
    // The bot's load ends without a request; let it finish before the folder goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // With an error code a failed removal does not throw, so leftovers in the temporary folder
    // cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
    const std::vector<std::uint8_t> png = gfx::encodePng(sheet);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/avatars.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace
}  // namespace tolva::app::git
