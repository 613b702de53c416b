/*
 * Runs a shell script in a real terminal, draws the view offscreen with OpenGL and checks the
 * pixels for known colours, leaving a PNG per font size. The global environment opens the context
 * and binds the target before the test runs, and the test draws into whatever is bound. The script
 * runs in its own process, so the test keeps building frames until the final prompt shows, and
 * then draws and reads back.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "base/build_paths_testing.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/offscreen_gl.h"
#include "platform/gfx/image.h"
#include "platform/terminal/view.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"

namespace tolva::platform::terminal {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;

// Target, viewport, window frames, drawing and readback share this size and have to agree.
constexpr int kWidth = 900;
constexpr int kHeight = 560;

// The target is a member so that it lives as long as the environment, through the whole test run.
class TerminalGl : public ::testing::Environment {
public:
    void SetUp() override {
        auto gl = gfx::gltest::openHiddenGl("terminal", kWidth, kHeight);
        ASSERT_TRUE(gl) << gl.error().message;
        ASSERT_TRUE(target_.bind(kWidth, kHeight));
        glViewport(0, 0, kWidth, kHeight);
    }

private:
    gfx::gltest::OffscreenTarget target_;
};
// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TerminalGl);

// `ls --color` of a small tree and the 256-colour chart.
constexpr const char* kScript =
    "d=$(mktemp -d); mkdir $d/src $d/docs; touch $d/README.md; printf '#!/bin/sh\\n' > $d/run.sh; "
    "chmod +x $d/run.sh; ln -s README.md $d/link; cd $d; ls --color=always -l; "
    "printf '\\033[1mbold\\033[0m \\033[3mitalic\\033[0m \\033[4munderline\\033[0m "
    "\\033[9mstrike\\033[0m \\033[7mreverse\\033[0m 世界\\n'; "
    "i=0; while [ $i -lt 256 ]; do printf '\\033[48;5;%dm%4d\\033[0m' $i $i; "
    "i=$((i+1)); [ $((i % 16)) -eq 0 ] && echo; done; "
    "for r in 0 64 128 192 255; do printf '\\033[38;2;%d;100;200m#####' $r; done; "
    "printf '\\033[0m\\n$ '; rm -rf $d; sleep 100";

TEST(TerminalScreenshot, ColoursAtTwoSizes) {
    text::HarfBuzzTextSystem text;
    text::GlyphAtlas atlas{text};
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer) << renderer.error().message;

    for (float size : {13.f, 18.f}) {
        TerminalOptions o;
        // The script ends in a long sleep, so the shell is still running while the picture is
        // taken.
        o.command = {"/bin/sh", "-c", kScript};
        o.environment = {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
        auto term = Terminal::start(std::move(o));
        ASSERT_TRUE(term);
        auto view = std::make_shared<TerminalView>(std::move(*term));
        TerminalFont font;
        font.size = size;
        view->setFont(font);
        ManualClock clock;
        ui::Window w(
            [&](ui::Context& c) {
                return ui::column().grow().child(view->build(c, "term").grow());
            },
            clock, text);
        w.setTheme(ui::defaultTheme(true));
        // Real time, since nothing advances the ManualClock and the child process runs on its own.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        // The prompt is the last thing printed, so finding it means the chart has arrived. Its
        // trailing space is trimmed by lineText, hence "$" alone.
        auto shows = [&] {
            const auto& s = view->terminal().screen();
            for (std::size_t i = 0; i < s.lineCount(); ++i)
                if (s.lineText(i) == "$") return true;
            return false;
        };
        while (!shows() && std::chrono::steady_clock::now() < deadline) {
            w.rebuild();
            w.frame({float(kWidth), float(kHeight)});
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(shows());
        // The prompt may have arrived after the loop's last frame, so the view is built again
        // before drawing.
        w.rebuild();
        w.frame({float(kWidth), float(kHeight)});
        w.frame({float(kWidth), float(kHeight)});
        (*renderer)->draw(w.displayList(), kWidth, kHeight, view->colors().background);
        auto image = gfx::readFramebuffer(kWidth, kHeight);
        auto png = gfx::encodePng(image);
        std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/terminal-" +
                           std::to_string(static_cast<int>(size)) + ".png";
        // A file that cannot be opened does not fail the test; the colour checks use the image in
        // memory.
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        // The chart's pure red (index 196) and the palette's blue are on screen.
        auto count = [&](ui::Color c) {
            // Only exact matches count, so blended glyph edges are left out and flat cell
            // backgrounds make up the number.
            int n = 0;
            for (std::size_t i = 0; i < image.rgba.size(); i += 4)
                if (image.rgba[i] == c.r && image.rgba[i + 1] == c.g && image.rgba[i + 2] == c.b)
                    ++n;
            return n;
        };
        // Entry 196 is 16 + 36 * 5, full red without green or blue in the colour cube. The chart
        // paints it as a background four cells wide.
        EXPECT_GT(count({255, 0, 0, 255}), 50);
        EXPECT_GT(count(view->colors().palette[4]), 50);
        EXPECT_TRUE(view->terminal().close());
    }
}

}  // namespace
}  // namespace tolva::platform::terminal
