/*
 * Drives a real editor window under a hand-advanced clock, triggers one caret effect at a time,
 * and pastes the resulting frames into a picture. Each effect gets one sheet of four panels
 * across, with the dark scheme on the top row and the light one below. Every row starts from its
 * own clock, document, effect state and number source, so no row depends on the one before it. The
 * looks are left to the eye; the test itself checks only that setup succeeds, that particles are
 * still alive at the end and that the file opens.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/theme/derive.h"
#include "app/model/theme/scheme.h"
#include "app/ui/effects/carets.h"
#include "app/ui/effects/rampage.h"
#include "base/build_paths_testing.h"
#include "base/clock.h"
#include "editor/document/buffer.h"
#include "editor/view/widget.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

// Spark carets and the rampage effect over a real editor, frame by frame
// under a dark and a light scheme: two sheets in the build folder for the
// developer to judge. The GL context is the screenshot executable's.
namespace tolva::app::effects {
namespace {

namespace gfx = platform::gfx;
using namespace std::chrono_literals;

constexpr int kWidth = 480, kHeight = 200, kPanels = 4;

// Copies row by row because the sheet is wider than the shot. With a 1920-wide sheet, x 480 and y
// 200, the first byte is (200 * 1920 + 480) * 4 = 1537920. Nothing is clipped, so the shot must
// fit inside the sheet at that position.
void place(gfx::Image& sheet, const gfx::Image& shot, int x, int y) {
    for (int row = 0; row < shot.height; ++row)
        std::memcpy(&sheet.rgba[std::size_t(((y + row) * sheet.width + x) * 4)],
                    &shot.rgba[std::size_t(row * shot.width * 4)], std::size_t(shot.width * 4));
}

void save(const gfx::Image& sheet, const std::string& name) {
    const std::vector<std::uint8_t> png = gfx::encodePng(sheet);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // An ASSERT returns only from this helper, which must therefore return void; the caller
    // carries on with the next effect.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

TEST(EffectsShot, SparkAndRampageFramesInBothThemes) {
    platform::text::HarfBuzzTextSystem text;
    platform::text::GlyphAtlas atlas{text};
    auto made =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(made.has_value()) << made.error().message;
    std::unique_ptr<gfx::GlRenderer> renderer = std::move(*made);
    const theme::Scheme* picked[2] = {nullptr, nullptr};
    // The first scheme of each brightness wins: slot 0 is dark, slot 1 light. The pointers are
    // used long after this loop, so they rely on schemes() handing out storage that outlives it.
    for (const theme::Scheme& s : theme::schemes())
        if (!picked[s.dark ? 0 : 1]) picked[s.dark ? 0 : 1] = &s;
    ASSERT_TRUE(picked[0] && picked[1]);

    for (const char* kind : {"spark", "rampage"}) {
        gfx::Image sheet{kPanels * kWidth, 2 * kHeight, {}};
        sheet.rgba.assign(std::size_t(sheet.width * sheet.height * 4), 128);
        for (int k = 0; k < 2; ++k) {
            const theme::Scheme& s = *picked[k];
            SCOPED_TRACE(std::string(kind) + " " + std::string(s.name));
            ManualClock clock;
            clock.set(1s);
            editor::State st;
            st.Document = std::make_shared<editor::Buffer>(
                "fn main() {\n    let total = 40 + 2;\n    println!(\"{}\", total);\n}\n");
            st.Colors = s.code;
            CaretFx caret;
            RampageFx ramp;
            const bool rampage = std::string_view(kind) == "rampage";
            std::uint64_t n = 0;
            const Unit unit = [&n] { return double((n++ * 37) % 101) / 101.0; };
            ui::Window win(
                [&](ui::Context& c) {
                    ui::El over = ui::painter([&](ui::Painter& p, const ui::PaintArgs& args) {
                                      // Both effects are drawn in both runs; the one not being
                                      // shown gets its plain mode, "normal" or "bar".
                                      drawRampage(ramp, p, args, st, rampage ? "rampage" : "normal",
                                                  {s.caret, s.accent}, unit);
                                      drawCarets(caret, p, args, st, rampage ? "bar" : "spark",
                                                 s.caret, unit);
                                  })
                                      .absolute()
                                      .inset(0)
                                      .passThrough();
                    return ui::box().grow().child(editor::View(c, st).grow()).child(over);
                },
                clock, text);
            win.setTheme(theme::uiTheme(s, ui::defaultTheme(s.dark)));
            const ui::Size size{float(kWidth), float(kHeight)};
            // The clock moves before the rebuild, so everything in a frame sees the same new time.
            const auto frame = [&](std::chrono::milliseconds d) {
                clock.advance(d);
                win.rebuild();
                win.frame(size);
            };
            // Builds the window once with no time passing, so the click below meets an existing
            // layout.
            frame(0ms);
            win.dispatch(ui::PointerDown{{300, 150}});
            win.dispatch(ui::PointerUp{{300, 150}});
            // Offsets 15 and 39 are column 3 of the second and third lines, which start at 12 and
            // 36. The two quiet frames that follow show the effects these carets before anything
            // changes.
            st.SetSelections({{15, 15}, {39, 39}});
            frame(16ms);
            frame(16ms);
            if (rampage)
                st.Run(editor::Command::backspace);
            else
                st.SetSelections({{24, 24}, {48, 48}});
            // Steps, not absolute times: the panels fall 16, 76, 156 and 276 ms after the trigger.
            const std::chrono::milliseconds at[kPanels] = {16ms, 60ms, 80ms, 120ms};
            for (int i = 0; i < kPanels; ++i) {
                frame(at[i]);
                // This panel's frame has already run, so the typed text and line break reach the
                // picture with the next one, 80 ms later.
                if (rampage && i == 1) {
                    st.Insert("x");
                    st.Run(editor::Command::newline);
                }
                renderer->draw(win.displayList(), kWidth, kHeight, win.theme().background);
                place(sheet, gfx::readFramebuffer(kWidth, kHeight), i * kWidth, k * kHeight);
            }
            // For rampage this is 200 ms after the second edit. Shortening particle lifetimes
            // below these spans would empty the lists and fail here, though the sheet would still
            // be saved.
            EXPECT_TRUE(rampage ? !ramp.bits.empty() : !caret.sparks.empty());
        }
        save(sheet, std::string("effects-") + kind + ".png");
    }
}

}  // namespace
}  // namespace tolva::app::effects
