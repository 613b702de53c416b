/*
 * Draws two Markdown documents off screen and writes each as a dark and a light PNG. A global
 * environment opens the hidden GL target first; each test then builds the view in a window, lays
 * it out more than once, draws its display list and reads the framebuffer back. The first test
 * leaves the look to a person. The second also walks the node tree and the drawn glyphs to check
 * that table text stays inside its cells.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/build_paths_testing.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/offscreen_gl.h"
#include "platform/gfx/image.h"
#include "platform/markdown/view.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/display_list.h"
#include "platform/ui/palette.h"

// A rich document drawn by the GL renderer in a dark and a light theme:
// pictures in the build folder for the developer to judge.
namespace tolva::platform::markdown {
namespace {

// The target, the viewport, the layout and the readback share this size; if one differed, the
// picture would be cut or partly empty.
constexpr int kWidth = 900;
constexpr int kHeight = 1100;

// One GL target serves both tests, as the framework runs this setup before the first of them.
class MarkdownGl : public ::testing::Environment {
public:
    void SetUp() override {
        auto gl = gfx::gltest::openHiddenGl("markdown", kWidth, kHeight);
        ASSERT_TRUE(gl) << gl.error().message;
        ASSERT_TRUE(target_.bind(kWidth, kHeight));
        glViewport(0, 0, kWidth, kHeight);
    }

private:
    gfx::gltest::OffscreenTarget target_;
};
// Registered during static initialisation, so it is in place before the tests start without a
// main() here. The framework takes ownership of the object, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MarkdownGl);

// The two image names matter: the first test's image callback reports "pic.png" as ready and any
// other as failed, so both the box and the alt text are drawn.
constexpr const char* kDocument = R"(# Markdown 预览 Preview

A paragraph with **bold**, *italic*, ~~struck~~, `inline code` and a [link](https://example.com).
中文段落：渲染、换行和**粗体**都应当正确显示，即使一行很长很长很长很长很长很长很长很长很长很长。

## Lists and tasks

1. First item
2. Second item with `code`
   - nested bullet
   - another one
- [x] done task
- [ ] open task

> [!NOTE]
> Alerts have a title and a tint. 提示内容。

> A plain quote, @octocat and #42.

| Left | Centre | Right |
|:-----|:------:|------:|
| a    | 中文   | 1.00  |
| longer cell text | b | 22.50 |

```cpp
int main() {
    return 42; // the answer
}
```

![a picture](pic.png) and ![missing](none.png)

$$
E = mc^2
$$

---

Footnote reference[^1].

[^1]: The footnote text.
)";

// A table of fourteen columns as a package's README has them, and one whose
// words fit where its cells unwrapped do not.
constexpr const char* kTables =
    R"(| Algorithm | `generateKey` | `exportKey` | `importKey` | `encrypt` | `decrypt` | `wrapKey` | `unwrapKey` | `deriveBits` | `deriveKey` | `sign` | `verify` | `digest` | `getPublicKey` |
|---|---|---|---|---|---|---|---|---|---|---|---|---|---|
| `'AES-CBC'` | ✔ | ✔ | ✔ | ✔ | ✔ | ✔ | ✔ | | | | | | |
| `'ECDH'` | ✔ | ✔ | ✔ | | | | | ✔ | ✔ | | | | ✔ |
| `'X448'` <span class="experimental-inline"></span>[^1] | ✔ | ✔ | ✔ | | | | | ✔ | ✔ | | | | ✔ |

| Name | What it does | Since |
|---|---|---|
| `subtle` | Gives the methods that generate, import, export and use keys for every algorithm the table lists | v15.0.0 |
| `getRandomValues` | Fills a typed array with random values | v15.0.0 |

[^1]: Experimental.
)";

// Every text of the view lies inside one cell of a table or outside all of
// them: none runs into the next cell.
void expectTextInCells(const ui::Window& w) {
    // Collects the rectangles of the direct children of each grid, which are the cells table()
    // adds, with an explicit stack in place of recursion.
    std::vector<ui::Rect> cells;
    std::vector<const ui::Node*> stack = {w.root()};
    while (!stack.empty()) {
        const ui::Node* n = stack.back();
        stack.pop_back();
        for (const ui::Node* c = n->first; c; c = c->next) {
            if (n->kind == ui::Kind::Grid) cells.push_back(c->rect);
            stack.push_back(c);
        }
    }
    // Without cells the loop below would skip every text.
    ASSERT_FALSE(cells.empty());
    const auto inside = [](const ui::Rect& box, float x0, float y0, float x1, float y1) {
        // Half a pixel of tolerance, for rounding in layout and shaping.
        constexpr float kSlack = 0.5f;
        return x0 >= box.x - kSlack && x1 <= box.right() + kSlack && y0 >= box.y - kSlack &&
               y1 <= box.bottom() + kSlack;
    };
    int checked = 0;
    for (const ui::DrawOp& item : w.displayList().ops()) {
        const auto* t = std::get_if<ui::DrawText>(&item);
        // Also protects the read of the first line below.
        if (!t || !t->layout || t->layout->lines().empty()) continue;
        const text::Layout& l = *t->layout;
        // The origin lies on the first line's baseline: an origin at 120 with a baseline at 14
        // puts the layout's top at 106, and the lines' own tops count from there.
        const float top = t->origin.y - l.lines()[0].baseline();
        // The cell the text's first glyph stands in; none for a text outside
        // the tables.
        const ui::Rect* cell = nullptr;
        // Passes a single point as a box without extent, so a text that starts in a cell and runs
        // out of it is still matched to that cell and fails below.
        for (const ui::Rect& c : cells)
            if (inside(c, t->origin.x, top, t->origin.x, top)) cell = &c;
        if (!cell) continue;
        for (const text::Line& line : l.lines()) {
            for (const text::Glyph& g : line.glyphs) {
                const float x0 = t->origin.x + g.x, x1 = x0 + g.advance;
                // Vertically the whole line's height is tested, not the glyph's own outline.
                EXPECT_TRUE(inside(*cell, x0, top + line.top, x1, top + line.top + line.height))
                    << "a glyph of \"" << l.text() << "\" at " << x0 << ".." << x1
                    << " outside its cell " << cell->x << ".." << cell->right();
                ++checked;
            }
        }
    }
    // Keeps the check from passing because hardly any glyph was found in a cell.
    EXPECT_GT(checked, 100);
}

void save(const gfx::Image& shot, const std::string& name) {
    const std::vector<std::uint8_t> png = gfx::encodePng(shot);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failure here ends save() alone; the calling test is marked failed but goes on to its next
    // theme.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

TEST(MarkdownScreenshot, RichDocumentDarkAndLight) {
    text::HarfBuzzTextSystem text;
    // Declared after the text system it refers to, and so destroyed before it.
    text::GlyphAtlas atlas{text};
    // A gradient image for "pic.png".
    gfx::Image pic{160, 90, {}};
    // Row by row, four bytes a pixel: red grows to the right and green downwards, so at x = 80 of
    // 160 red is 127. A flipped or mirrored picture is easy to see.
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            for (std::uint8_t v :
                 {std::uint8_t(x * 255 / pic.width), std::uint8_t(y * 255 / pic.height),
                  std::uint8_t(180), std::uint8_t(255)})
                pic.rgba.push_back(v);
    // The renderer asks for pixels by id, and 1 is the id the image callback below hands out.
    // `pic` is captured by reference and has to outlive the renderer.
    auto renderer = gfx::GlRenderer::create(
        atlas, [&](std::uint64_t id) -> const gfx::Image* { return id == 1 ? &pic : nullptr; });
    ASSERT_TRUE(renderer) << renderer.error().message;

    for (bool dark : {true, false}) {
        ManualClock clock;
        Options o;
        o.image = [](std::string_view src) {
            Image im;
            // The id and size are filled in for the failed image too, so it is the state alone
            // that sends addImage to the alt text.
            im.state = src == "pic.png" ? Image::State::ready : Image::State::failed;
            im.id = 1;
            im.size = {160, 90};
            return im;
        };
        ui::Window w(
            [&](ui::Context& c) {
                return ui::column().grow().padding(24, 32).child(view(c, "md", kDocument, o));
            },
            clock, text);
        w.setTheme(ui::defaultTheme(dark));
        w.frame({float(kWidth), float(kHeight)});
        // The first frame has no earlier layout, so the table uses its goal widths; this second
        // build can read the width it was given.
        w.rebuild();
        w.frame({float(kWidth), float(kHeight)});
        (*renderer)->draw(w.displayList(), kWidth, kHeight, w.theme().background);
        save(gfx::readFramebuffer(kWidth, kHeight),
             dark ? "markdown_dark.png" : "markdown_light.png");
    }
}

// Wide tables: each column as wide as its content asks within the view, the
// fourteen columns cut at the view's edge; no text leaves its cell.
TEST(MarkdownScreenshot, WideTablesDarkAndLight) {
    text::HarfBuzzTextSystem text;
    text::GlyphAtlas atlas{text};
    // The table document holds no images, so no id is ever resolved.
    auto renderer = gfx::GlRenderer::create(atlas, [](std::uint64_t) { return nullptr; });
    ASSERT_TRUE(renderer) << renderer.error().message;
    for (bool dark : {true, false}) {
        ManualClock clock;
        ui::Window w(
            [&](ui::Context& c) {
                return ui::column().grow().padding(24, 32).child(view(c, "md", kTables, {}));
            },
            clock, text);
        w.setTheme(ui::defaultTheme(dark));
        // Each paragraph is shaped at the width its last layout gave it.
        for (int i = 0; i < 3; ++i) {
            // The first round lays the tables out at their goal widths, the second fits the
            // columns to the measured room, and the third shapes the cells' text at those new
            // widths.
            w.rebuild();
            w.frame({float(kWidth), float(kHeight)});
        }
        // Needs the final layout, so it follows the last frame. A glyph outside its cell fails the
        // test but does not stop it, and the picture is still saved to show where.
        expectTextInCells(w);
        (*renderer)->draw(w.displayList(), kWidth, kHeight, w.theme().background);
        save(gfx::readFramebuffer(kWidth, kHeight),
             dark ? "markdown_tables_dark.png" : "markdown_tables_light.png");
    }
}

}  // namespace
}  // namespace tolva::platform::markdown
