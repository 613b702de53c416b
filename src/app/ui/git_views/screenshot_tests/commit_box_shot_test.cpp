/*
 * Builds three columns in turn, each a commit box over one unstaged and one staged hunk row, and
 * copies the left 300 pixels of each frame into its own third of the sheet. A column gets its own
 * panel, changes and window, while the renderer and the text system serve all three. Each takes
 * two frames, as the first has to place the Stage button before the pointer can be moved onto it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/services/git/git_testing.h"
#include "app/ui/git_views/commit_box.h"
#include "app/ui/git_views/hunk_actions.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "editor/document/buffer.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/msgfmt/registry.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

// The commit box above the hunk rows of the unstaged and the staged view,
// ready under a dark and a light scheme, and disabled (a new file only, a
// white-space message) in Chinese at the side bar's default width (220), in
// one picture in the build folder for the developer to judge. The GL context
// is the screenshot executable's (900 × 640).
namespace tolva::app::git {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;

// Three columns of 300 pixels fill the 900 of the sheet. The Chinese one is 220 wide and leaves
// the other 80 of its place to the window background.
constexpr int kWidth = 900, kHeight = 640, kColumn = 300, kSideBar = 220;

std::string chineseLocale() {
    return "zh-Hans";
}

// Draws the message's lines where the editor element will.
ui::El messageStandIn(ui::Context& c, editor::State& s) {
    ui::El lines = ui::column().gap(2);
    const std::string text = s.Document->String();
    // The comparison includes the end, so an empty message still gives one empty line and a
    // closing newline gives one more. For "a\n\nb", four bytes long, the lines start at 0, 2 and
    // 3, and at = 5 ends the loop.
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        // The text is a local string that is gone when this returns, while the elements are drawn
        // later, so each line is copied into the context's arena.
        lines.child(ui::text(c.arena().copy(std::string_view(text).substr(at, end - at))));
        at = end + 1;
    }
    return lines;
}

struct Column {
    const theme::Scheme* scheme;
    bool chinese;
};

TEST(CommitBoxShot, BoxAndHunkRowsInBothThemesAndChinese) {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer.has_value()) << renderer.error().message;

    const theme::Scheme* picked[2] = {nullptr, nullptr};
    for (const theme::Scheme& s : theme::schemes())
        if (!picked[s.dark ? 0 : 1]) picked[s.dark ? 0 : 1] = &s;
    ASSERT_TRUE(picked[0] && picked[1]);
    const Column columns[] = {{picked[0], false}, {picked[1], false}, {picked[0], true}};

    gfx::Image sheet{kWidth, kHeight, {}};
    sheet.rgba.assign(std::size_t(sheet.width * sheet.height * 4), 128);
    for (int k = 0; k < 3; k++) {
        const theme::Scheme& s = *columns[k].scheme;
        SCOPED_TRACE(s.name);
        if (columns[k].chinese) platform::msgfmt::setLocaleHook(chineseLocale);
        auto host = std::make_shared<testing::RecordingHost>();
        GitPanel p{host, std::make_shared<Changes>()};
        p.changes->root = "/repo";
        if (columns[k].chinese) {
            // Only a new file and a white-space message: disabled.
            listOf(p.changes->files, Section::Unstaged) = {{'?', "notes.txt", ""}};
            // Three spaces are not an empty string, so the box has to look past white space to
            // find that there is no message.
            p.changes->message = "   ";
        } else {
            listOf(p.changes->files, Section::Staged) = {{'M', "src/app/window.cpp", ""}};
            p.changes->message = "Keep the frame pacing steady\n\nThe scheduler waits for vsync.";
        }
        // The counts have to agree with the lines: a, b and d make three old lines, and a, c and d
        // make three new ones.
        const diff::PatchHunk hunk{1, 3, 1, 3, "", {" a", "-b", "+c", " d"}};
        // Gives the same hunk for any index. It refers to the local hunk, which therefore has to
        // stay alive for both frames.
        const auto hunkAt = [&hunk](size_t) { return &hunk; };
        const theme::Chrome chrome = theme::chrome(s);
        ManualClock clock;
        ui::Window w(
            [&](ui::Context& c) {
                const HunkFile unstaged{"/repo", false, "src/app/window.cpp", hunkAt};
                const HunkFile staged{"/repo", true, "src/app/window.cpp", hunkAt};
                return ui::row().grow().child(ui::column()
                                                  .width(columns[k].chinese ? kSideBar : kColumn)
                                                  .fillHeight()
                                                  .background(chrome.bg)
                                                  .borderRight(1, chrome.line)
                                                  .gap(16)
                                                  .child(commitBox(c, p, chrome, messageStandIn))
                                                  .child(hunkRow(c, host, chrome, unstaged, 0))
                                                  .child(hunkRow(c, host, chrome, staged, 0)));
            },
            clock, text);
        const ui::Theme theme = theme::uiTheme(s, ui::defaultTheme(s.dark));
        w.setTheme(theme);
        w.frame({float(kWidth), float(kHeight)});
        // The first frame gave the editors their text; the pointer over the
        // first Stage button shows its hover.
        const ui::Rect stage = w.boundsOf(ui::Key("hunk") / ui::Key("src/app/window.cpp") /
                                          ui::Key(size_t{0}) / ui::Key("stage"));
        ASSERT_GT(stage.w, 0);
        // Only a move is sent, no press, so the button is hovered and not clicked. The next frame
        // is needed to bring that state into the display list.
        w.dispatch(ui::PointerMove{{stage.x + stage.w / 2, stage.y + stage.h / 2}});
        w.frame({float(kWidth), float(kHeight)});
        (*renderer)->draw(w.displayList(), kWidth, kHeight, theme.background);
        const gfx::Image shot = gfx::readFramebuffer(kWidth, kHeight);
        for (int row = 0; row < kHeight; ++row)
            std::memcpy(&sheet.rgba[std::size_t((row * sheet.width + k * kColumn) * 4)],
                        &shot.rgba[std::size_t(row * shot.width * 4)], std::size_t(kColumn * 4));
        // The hook outlasts the column that set it, so it is taken out before the next column or
        // test builds its text.
        platform::msgfmt::setLocaleHook(nullptr);
    }
    const std::vector<std::uint8_t> png = gfx::encodePng(sheet);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/commit-box.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace
}  // namespace tolva::app::git
