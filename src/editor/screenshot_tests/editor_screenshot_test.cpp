/*
 * Paints one Go file through an Editor assembled by hand, once per theme, saves the picture and
 * checks that the selection colour is visible. The text system, atlas and renderer are shared by
 * both themes, while the buffer, editor, line layout and window are made anew. Data runs from the
 * highlighter's tokens into the laid-out lines, from there through paint into the window's display
 * list, and then through the renderer into the framebuffer that is read back.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/build_paths_testing.h"
#include "editor/editor.h"
#include "editor/screenshot_tests/screenshot_gl.h"
#include "editor/syntax/languages.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/paint/paint.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/element.h"
#include "platform/ui/palette.h"
#include "platform/ui/window.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;
namespace text = platform::text;

constexpr int kWidth = 900;
constexpr int kHeight = 420;

// The three spaces after the Errorf call are deliberate: they are the only trailing blanks in the
// text, so the trailing white space option has nothing to mark without them.
constexpr const char* kSource =
    "package store\n"
    "\n"
    "import (\n"
    "\t\"fmt\"\n"
    "\t\"sync\"\n"
    ")\n"
    "\n"
    "// Store keeps counters by key.\n"
    "type Store struct {\n"
    "\tmu    sync.Mutex\n"
    "\titems map[string]int64\n"
    "}\n"
    "\n"
    "// Add adds delta to the value kept under key.\n"
    "func (s *Store) Add(key string, delta int64) (int64, error) {\n"
    "\ts.mu.Lock()\n"
    "\tdefer s.mu.Unlock()\n"
    "\tif len(key) == 0 {\n"
    "\t\treturn 0, fmt.Errorf(\"empty key\")   \n"
    "\t}\n"
    "\ts.items[key] += delta\n"
    "\treturn s.items[key], nil\n"
    "}\n";

// A highlighted Go file with a selection, find matches, a diagnostic, white
// space and guides, in the dark and the light theme; the pictures stay in the
// build folder.
TEST(EditorScreenshot, HighlightedGoFile) {
    ASSERT_TRUE(testing::bindScreenshotTarget(kWidth, kHeight));
    text::HarfBuzzTextSystem sys;
    text::GlyphAtlas atlas{sys};
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer) << renderer.error().message;
    for (const bool dark : {true, false}) {
        auto buf = NewBuffer(kSource);
        buf->SetLanguage(LanguageNamed("Go"));
        // Highlighting has to run before the loop below asks for the tokens of each line.
        buf->highlighter()->Highlight(1000, std::chrono::seconds(1));
        Editor e;
        setTextSystem(e.view, &sys);
        Options o;
        o.font.family = "DejaVu Sans Mono";
        o.font.size = 14;
        o.whitespace = Whitespace::trailing;
        o.wrapGuides = {80};
        const ui::Theme uiTheme = ui::defaultTheme(dark);
        e.init(buf, uiTheme, o);
        // Made after init, which is given the font options, because it copies the view's line
        // height. The editor and this test share the one object, so tokens written through `lines`
        // are the ones the editor paints from.
        auto lines = std::make_shared<LineView>(e.view);
        lines->lineHeights().setLineHeight(e.view.lineHeight);
        e.view.layout = lines;
        e.focused = true;
        // Lines count from 0, so 14 is the func line of Add. The text "func (s *Store) Add(" takes
        // 20 bytes, which puts the parameter name at column 20.
        const int64_t key = e.view.text.LineStart(14) + 20;
        e.setSels({{key, key + 3, -1, e.nextID++}}, Reveal::none);  // "key"
        e.find.open = true;
        e.find.query = "items";
        e.find.stale = true;
        const int64_t err = e.view.text.LineStart(18) + 13;
        e.diags = {{err, err + 10, Severity::error, "", ""}};
        // Until the line view follows the highlighter, the test hands the
        // laid-out lines their tokens.
        std::vector<Token> toks;
        for (int64_t i = 0; i < e.view.text.LineCount(); i++) {
            LineLayout& l = lines->line(i);
            // One vector serves all lines: it is emptied before each call, and the assignment
            // below copies it into the layout.
            toks.clear();
            buf->highlighter()->Tokens(i, l.text, toks);
            l.toks = toks;
        }
        ManualClock clock;
        ui::Window w(
            [&](ui::Context&) {
                return ui::painter([&](ui::Painter& p, const ui::PaintArgs& a) { paint(e, p, a); })
                    .grow();
            },
            clock, sys);
        w.setTheme(uiTheme);
        w.rebuild();
        w.frame({float(kWidth), float(kHeight)});
        (*renderer)->draw(w.displayList(), kWidth, kHeight, e.view.theme.Background);
        const gfx::Image image = gfx::readFramebuffer(kWidth, kHeight);
        const auto png = gfx::encodePng(image);
        const std::string path =
            std::string(TOLVA_ARTIFACT_DIR) + "/editor-" + (dark ? "dark" : "light") + ".png";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        // The selection's colour is on screen.
        int selected = 0;
        const Color sel = e.view.theme.Selection;
        // The tolerance is wide, up to 39 per channel. The selection covers just three characters,
        // so the bound is low: more than 50 of 378000 pixels.
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            if (std::abs(image.rgba[i] - sel.r) < 40 && std::abs(image.rgba[i + 1] - sel.g) < 40 &&
                std::abs(image.rgba[i + 2] - sel.b) < 40)
                selected++;
        EXPECT_GT(selected, 50) << path;
    }
}

}  // namespace
}  // namespace tolva::editor
