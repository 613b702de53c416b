/*
 * Renders the same set of changed files twice side by side, flat and as a tree, once per scheme,
 * on a sheet four panels wide. Each panel has its own Changes, so a click in the flat list leaves
 * the tree's selection alone. The order matters: a frame lays the rows out, the click uses their
 * bounds, and a second frame takes in the result before it is drawn and read back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/ui/git_views/changes_panel.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

// The Changes tab flat and as a tree, under a dark and a light scheme, in one
// picture in the build folder for the developer to judge. The GL context is
// the screenshot executable's (900 × 640).
namespace tolva::app::git {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;

constexpr int kWidth = 900, kHeight = 640, kPanel = 300;

void fill(Changes& c) {
    c.root = "/repo";
    listOf(c.files, Section::Conflicts) = {{'U', "src/merge_me.cpp", ""}};
    // The third field is the old path, which only the renamed file has.
    listOf(c.files, Section::Staged) = {{'A', "src/app/new_view.cpp", ""},
                                        {'R', "docs/guide.md", "docs/old.md"}};
    listOf(c.files, Section::Unstaged) = {{'M', "src/app/window.cpp", ""},
                                          {'D', "src/app/old_window.cpp", ""},
                                          {'M', "README.md", ""},
                                          {'?', "notes/a very long file name indeed.txt", ""}};
    // A selected entry is named by section and path together, so the path alone would not tell a
    // staged change from an unstaged one.
    c.sel = {{Section::Unstaged, "src/app/window.cpp"}};
}

TEST(ChangesPanelShot, FlatAndTreeInBothThemes) {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    // The image source answers null for every id, as this test gives the renderer no pictures.
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer.has_value()) << renderer.error().message;

    const theme::Scheme* picked[2] = {nullptr, nullptr};
    for (const theme::Scheme& s : theme::schemes())
        if (!picked[s.dark ? 0 : 1]) picked[s.dark ? 0 : 1] = &s;
    ASSERT_TRUE(picked[0] && picked[1]);

    gfx::Image sheet{4 * kPanel, kHeight, {}};
    sheet.rgba.assign(std::size_t(sheet.width * sheet.height * 4), 128);
    for (int k = 0; k < 2; k++) {
        const theme::Scheme& s = *picked[k];
        SCOPED_TRACE(s.name);
        Changes flat, tree;
        fill(flat);
        fill(tree);
        // ChangesEnv keeps pointers to the tab and the tree switch, so these variables have to
        // live as long as the frames built below.
        GitTab tab = GitTab::changes;
        bool off = false, on = true;
        const auto envOf = [&](bool* treeView) {
            ChangesEnv env;
            env.chrome = theme::chrome(s);
            env.dark = s.dark;
            env.accent = s.accent;
            const auto code = theme::editorTheme(s);
            env.added = code->Added;
            env.deleted = code->Deleted;
            env.modified = code->Modified;
            env.tab = &tab;
            env.treeView = treeView;
            return env;
        };
        ChangesEnv flatEnv = envOf(&off), treeEnv = envOf(&on);
        const auto panel = [](ui::Context& c, Changes& ch, ChangesEnv& env) {
            return ui::column()
                .width(kPanel)
                .fillHeight()
                .background(env.chrome.bg)
                .borderRight(1, env.chrome.line)
                .padding(8, 0, 0, 0)
                .child(gitTabs(c, ch, env))
                .child(changesView(c, ch, env));
        };
        ManualClock clock;
        ui::Window w(
            [&](ui::Context& c) {
                return ui::row()
                    .grow()
                    .child(panel(c, flat, flatEnv))
                    .child(panel(c, tree, treeEnv));
            },
            clock, text);
        const ui::Theme theme = theme::uiTheme(s, ui::defaultTheme(s.dark));
        w.setTheme(theme);
        w.frame({float(kWidth), float(kHeight)});
        // A click gives the flat list the focus, where the selection shows in
        // the accent; the tree's stays unfocused.
        const ui::Rect row = w.boundsOf(ui::Key("changes") / ui::Key(2) / ui::Key("README.md"));
        // A row without width was not laid out, and a click at its middle would prove nothing.
        ASSERT_GT(row.w, 0);
        const ui::Point at{row.x + row.w / 2, row.y + row.h / 2};
        w.dispatch(ui::PointerDown{at});
        w.dispatch(ui::PointerUp{at});
        w.frame({float(kWidth), float(kHeight)});
        // A plain click replaces the selection: src/app/window.cpp, selected by fill, must be
        // gone.
        EXPECT_EQ(flat.sel, (std::set<ChangeKey>{{Section::Unstaged, "README.md"}}));
        (*renderer)->draw(w.displayList(), kWidth, kHeight, theme.background);
        const gfx::Image shot = gfx::readFramebuffer(kWidth, kHeight);
        // Each scheme takes 600 pixels, its two panels, from the left of the 900 wide frame. For k
        // = 1 the first row lands at byte 600 * 4 = 2400 of the sheet, right after the first
        // scheme's.
        for (int row = 0; row < kHeight; ++row)
            std::memcpy(&sheet.rgba[std::size_t((row * sheet.width + k * 2 * kPanel) * 4)],
                        &shot.rgba[std::size_t(row * shot.width * 4)], std::size_t(2 * kPanel * 4));
    }
    const std::vector<std::uint8_t> png = gfx::encodePng(sheet);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/changes-panel.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace
}  // namespace tolva::app::git
