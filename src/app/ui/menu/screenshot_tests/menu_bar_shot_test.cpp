/*
 * Opens both menus with pointer events for each pairing of scheme and locale and tiles the shots
 * into two sheets, with schemes across and locales down. The checks cover only setup and whether
 * the expected items are present; no picture is compared with a reference. Pixels are read back
 * from the framebuffer, so a GL context must be current.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/model/theme/scheme.h"
#include "app/services/commands/window_ops_testing.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/context_menus.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_testing.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

// The menu bar with View ▸ Layout open, and a tab's menu, under a dark and a
// light scheme, in English and in Chinese: two pictures in the build folder
// for the developer to judge. The GL context is the screenshot executable's
// (900 × 640).
namespace tolva::app {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;
namespace widgets = platform::ui::widgets;

constexpr int kWidth = 900, kHeight = 640;

ui::Node* labelled(ui::Window& w, std::string_view label) {
    std::vector<ui::Node*> stack;
    if (w.root()) stack.push_back(w.root());
    // Overlays are kept apart from the root's tree, so both are searched; otherwise an open menu
    // could be missed.
    for (ui::Node* o : w.overlays())
        stack.push_back(o);
    while (!stack.empty()) {
        ui::Node* n = stack.back();
        stack.pop_back();
        // Nodes without accessibility data have no label to compare.
        if (n->access && n->access->label == label) return n;
        for (ui::Node* c = n->first; c; c = c->next)
            stack.push_back(c);
    }
    return nullptr;
}

ui::Point middle(const ui::Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Members are ordered by dependence: the atlas uses the text system and the renderer is created
// with the atlas, so each is destroyed before what it needs.
struct ShotRig {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    std::unique_ptr<gfx::GlRenderer> renderer;
    ManualClock clock;

    // Lets transitions end, then draws and reads the window back.
    gfx::Image draw(ui::Window& w) {
        // Eight steps of 100 ms move the manual clock by 800 ms, with a frame at each step so that
        // transitions advance.
        for (int i = 0; i < 8; ++i) {
            clock.advance(std::chrono::milliseconds(100));
            w.frame({float(kWidth), float(kHeight)});
        }
        renderer->draw(w.displayList(), kWidth, kHeight, w.theme().background);
        return gfx::readFramebuffer(kWidth, kHeight);
    }
};

void place(gfx::Image& sheet, const gfx::Image& shot, int x, int y) {
    // A pixel takes 4 bytes. On a sheet 1800 wide, a shot at (900, 640) starts at byte (640 × 1800
    // + 900) × 4 = 4,611,600. The shot must fit at its place, since the copy does not clip.
    for (int row = 0; row < shot.height; ++row)
        std::memcpy(&sheet.rgba[std::size_t(((y + row) * sheet.width + x) * 4)],
                    &shot.rgba[std::size_t(row * shot.width * 4)], std::size_t(shot.width * 4));
}

void save(const gfx::Image& sheet, const std::string& name) {
    const std::vector<std::uint8_t> png = gfx::encodePng(sheet);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

TEST(MenuBarShot, LayoutMenuAndTabMenuInBothThemesAndLanguages) {
    ShotRig rig;
    auto r = gfx::GlRenderer::create(rig.atlas,
                                     [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(r.has_value()) << r.error().message;
    rig.renderer = std::move(*r);
    const theme::Scheme* picked[2] = {nullptr, nullptr};
    // The first dark scheme goes to slot 0 and the first light one to slot 1; later ones find
    // their slot taken.
    for (const theme::Scheme& s : theme::schemes())
        if (!picked[s.dark ? 0 : 1]) picked[s.dark ? 0 : 1] = &s;
    ASSERT_TRUE(picked[0] && picked[1]);

    // Each sheet holds two shots across and two down, so 1800 × 1280.
    gfx::Image bars{2 * kWidth, 2 * kHeight, {}}, tabs{2 * kWidth, 2 * kHeight, {}};
    bars.rgba.assign(std::size_t(bars.width * bars.height * 4), 128);
    tabs.rgba = bars.rgba;
    const char* locales[] = {"", "zh-Hans"};
    for (int l = 0; l < 2; ++l) {
        fake::MenuRecorder rec;
        // The hook's lambda captures nothing, so the locale it returns must have static storage.
        static std::string locale;
        locale = locales[l];
        platform::msgfmt::setLocaleHook([] { return locale; });
        const Messages m(locale);
        for (int k = 0; k < 2; ++k) {
            const theme::Scheme& s = *picked[k];
            SCOPED_TRACE(std::string(s.name) + " " + locale);
            auto t = newTolva("", Settings{}, {}, rec.services);
            auto w = t->newWindow();
            auto ops = std::make_shared<fake::RecordingOps>();
            // The preview item is looked for at the end, so the document has to count as Markdown.
            ops->previews->isMarkdown = true;
            ops->install(*w);
            auto d = w->addDoc(newDocWithStamp("/p/readme.md", "# Notes\n", Stamp{}));
            installMenu(*t);
            const theme::Chrome chrome = theme::chrome(s);
            // The build function captures by reference, so everything it uses is declared before
            // the window and outlives it.
            ui::Window win(
                [&](ui::Context& c) {
                    ui::El tab = ui::row()
                                     .key("tab")
                                     .padding(6, 12)
                                     .background(chrome.tab)
                                     .child(ui::text("readme.md").color(chrome.text));
                    return ui::column()
                        .grow()
                        .background(chrome.bg)
                        .child(menuBarView(c, *w, "menubar"))
                        .child(ui::row().padding(8).child(widgets::contextMenu(
                            c, "tabmenu", tab, tabMenu(c, *w, w->groups[0], d))));
                },
                rig.clock, rig.text);
            win.setTheme(theme::uiTheme(s, ui::defaultTheme(s.dark)));
            win.frame({float(kWidth), float(kHeight)});

            // Labels come from the same locale as the bar, so the lookup works in both languages.
            ui::Node* view = labelled(win, m.MenuView());
            ASSERT_NE(view, nullptr);
            win.dispatch(ui::PointerDown{middle(view->rect)});
            win.dispatch(ui::PointerUp{middle(view->rect)});
            // The opened menu needs a frame before its items can be found.
            win.frame({float(kWidth), float(kHeight)});
            ui::Node* layout = labelled(win, m.MenuLayout());
            ASSERT_NE(layout, nullptr);
            // Hovering is enough to open the submenu; the frames inside draw() give it time to
            // appear.
            win.dispatch(ui::PointerMove{middle(layout->rect)});
            place(bars, rig.draw(win), k * kWidth, l * kHeight);
            EXPECT_NE(labelled(win, m.LayoutColumns2()), nullptr);

            // A click far from the menus closes the open one before the tab's menu is tried.
            win.dispatch(ui::PointerDown{{880, 600}});
            win.dispatch(ui::PointerUp{{880, 600}});
            const ui::Rect at = win.boundsOf("tab");
            ASSERT_GT(at.w, 0);
            // The context menu opens with the secondary button.
            win.dispatch(ui::PointerDown{middle(at), ui::buttons::Secondary});
            win.dispatch(ui::PointerUp{middle(at), ui::buttons::Secondary});
            place(tabs, rig.draw(win), k * kWidth, l * kHeight);
            EXPECT_NE(labelled(win, m.MenuOpenPreviewToTheSide()), nullptr);
        }
    }
    // The sheets are written after all four pairings, so a fatal failure earlier leaves no new
    // pictures.
    save(bars, "menu-bar.png");
    save(tabs, "tab-menu.png");
}

}  // namespace
}  // namespace tolva::app
