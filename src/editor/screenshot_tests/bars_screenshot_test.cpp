/*
 * Draws the editor with each of its bars and popups in a GL framebuffer and writes one PNG for
 * each shot and theme. A shot gives the size, the language and a function that opens the bar or
 * popup after a first frame. The window is then rebuilt, drawn and read back, and the only check
 * on the picture is that enough pixels have the surface colour; the rest is left to the eye.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/build_paths_testing.h"
#include "editor/editor.h"
#include "editor/screenshot_tests/screenshot_gl.h"
#include "editor/syntax/languages.h"
#include "editor/view/overlays/bars_testing.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"
#include "platform/ui/window.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
namespace gfx = platform::gfx;
namespace text = platform::text;

// The shots find their places in this text by zero-based line number and byte column, so a change
// to it can move the carets and the diagnostics off their words.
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
    "\t\treturn 0, fmt.Errorf(\"empty key\")\n"
    "\t}\n"
    "\ts.items[key] += delta\n"
    "\treturn s.items[key], nil\n"
    "}\n";

struct Shot {
    const char* name;
    int width, height;
    bool chinese;
    // Opens what the picture shows; runs after the first frame.
    std::function<void(Editor&)> open;
};

Completion item(const char* label, CompletionKind kind, const char* detail = "",
                const char* doc = "") {
    Completion c;
    c.Label = label;
    c.Kind = kind;
    c.Detail = detail;
    c.Documentation = doc;
    return c;
}

// Puts a single empty selection at the offset, replacing any others, with an ID of its own.
void caretAt(Editor& e, int64_t at) {
    e.setSels({Sel{at, at, -1, ++e.nextID}}, Reveal::none);
}

// The eight shots make sixteen pictures, as each is drawn dark and light. The names become part of
// the file names, so they must differ or one picture would overwrite another.
const Shot kShots[] = {
    {"find-wide", 900, 320, false,
     [](Editor& e) {
         e.find.query = "items";
         e.find.replace = "entries";
         e.find.show(e, true);
     }},
    {"find-wide-zh", 900, 320, true,
     [](Editor& e) {
         e.find.query = "key";
         e.find.show(e, true);
     }},
    {"find-narrow", 340, 240, false,
     [](Editor& e) {
         e.find.query = "delta";
         e.find.show(e, true);
     }},
    {"find-invalid", 700, 240, false,
     [](Editor& e) {
         // The open parenthesis is never closed, so as a regular expression the query fails to
         // compile and the bar has an error to show.
         e.find.regex = true;
         e.find.query = "items(";
         e.find.show(e, false);
     }},
    {"go-to-line", 900, 320, false,
     [](Editor& e) {
         caretAt(e, e.view.text.LineStart(14) + 5);
         e.goTo.open = true;
         e.goTo.focus = true;
         e.goTo.text = "17:4";
     }},
    {"go-to-line-zh", 900, 320, true,
     [](Editor& e) {
         e.goTo.open = true;
         e.goTo.focus = true;
     }},
    {"completions", 900, 420, false,
     [](Editor& e) {
         const int64_t at = e.view.text.LineStart(15) + 4;  // after "\ts.m"
         caretAt(e, at);
         e.refocus = true;
         // The nine items use each kind from 1 to 9 once, so every one of them is in the picture.
         // Their labels all start with m or M, to fit the letter before the caret, and some lack a
         // detail or a document.
         e.showCompletions(-1, {item("mu", 5, "sync.Mutex", "Guards items."),
                                item("make", 2, "func(t Type, size ...int) Type"), item("map", 1),
                                item("max", 3, "func(x, y T) T"), item("Mutex", 6, "struct"),
                                item("MaxInt64", 8, "int64"), item("mod", 9), item("module", 7),
                                item("moved", 4)});
     }},
    {"hover", 900, 420, false,
     [](Editor& e) {
         e.refocus = true;
         const int64_t at = e.view.text.LineStart(18) + 12;  // "fmt.Errorf"
         // Two tabs, "return " and "0, " make the 12 bytes before the name. Both diagnostics start
         // there and cover the hovered offset, at + 1, so the card has two of different severity,
         // one with a source and one without.
         e.diags = {
             {at, at + 10, Severity::warning, "use errors.New for a constant message", "lint"},
             {at, at + 3, Severity::error, "undefined: fmt", ""}};
         e.requestHover(at + 1);
         // The options set no hover callback, so nobody answers the request and the text is filled
         // in here.
         e.hover.text =
             "func fmt.Errorf(format string, a ...any) error\n"
             "Errorf formats according to a format specifier and returns the string "
             "as a value that satisfies error.";
     }},
};

// Each bar and popup over the editor in a real GL window, dark and light; the
// pictures stay in the build folder for the developer to judge.
TEST(BarsScreenshot, BarsAndPopupsOverTheEditor) {
    text::HarfBuzzTextSystem sys;
    text::GlyphAtlas atlas{sys};
    // One renderer and one atlas serve all the pictures. The image lookup returns null because
    // nothing drawn here refers to an image.
    auto renderer =
        gfx::GlRenderer::create(atlas, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
    ASSERT_TRUE(renderer) << renderer.error().message;
    for (const Shot& shot : kShots) {
        for (const bool dark : {true, false}) {
            SCOPED_TRACE(std::string(shot.name) + (dark ? " dark" : " light"));
            // Each shot has its own size, so the target is bound again for every picture, before
            // anything is drawn.
            ASSERT_TRUE(testing::bindScreenshotTarget(shot.width, shot.height));
            Options o;
            o.font.family = "DejaVu Sans Mono";
            o.font.size = 14;
            // A host that ignores requests: the completion shot hands over its items itself.
            o.onCompletion = [](const CompletionRequest&) {};
            testing::EditorHost host(kSource, o);
            host.buf->SetLanguage(LanguageNamed("Go"));
            // Highlighting is run here, ahead of the first frame, so the pictures have their
            // syntax colours without waiting for later work.
            host.buf->highlighter()->Highlight(1000, std::chrono::seconds(1));
            if (shot.chinese) host.e.texts = Texts("zh-Hans");
            // The test never advances this clock, so no time passes between the frames.
            ManualClock clock;
            ui::Window w([&host](ui::Context& c) { return host.build(c); }, clock, sys);
            const ui::Theme theme = ui::defaultTheme(dark);
            w.setTheme(theme);
            const ui::Size size{float(shot.width), float(shot.height)};
            w.frame(size);
            // Needs the first frame before it, as the open functions read the view's text, which
            // is only there once the editor has been built.
            shot.open(host.e);
            for (int i = 0; i < 3; i++) {
                // The open function changed the editor's fields directly, so the window is told to
                // build again. Only the last of the three frames is drawn.
                w.rebuild();
                w.frame(size);
            }
            (*renderer)->draw(w.displayList(), shot.width, shot.height,
                              host.e.view.theme.Background);
            const gfx::Image image = gfx::readFramebuffer(shot.width, shot.height);
            const auto png = gfx::encodePng(image);
            const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/bars-" + shot.name + "-" +
                                     (dark ? "dark" : "light") + ".png";
            // A file that can't be opened is skipped without failing the test; the check below
            // works on the pixels in memory.
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fwrite(png.data(), 1, png.size(), f);
                std::fclose(f);
            }
            // The bar or popup drew its surface.
            const ui::Color surface = theme.surface;
            int surfaced = 0;
            // Four bytes a pixel, alpha left out. The colour must be equal, so blended edges and
            // text don't count.
            for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
                if (image.rgba[i] == surface.r && image.rgba[i + 1] == surface.g &&
                    image.rgba[i + 2] == surface.b)
                    surfaced++;
            EXPECT_GT(surfaced, 500) << path;
        }
    }
}

}  // namespace
}  // namespace tolva::editor
