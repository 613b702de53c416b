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
#include "platform/ui/palette.h"

// A rich document drawn by the GL renderer in a dark and a light theme:
// pictures in the build folder for the developer to judge.
namespace tolva::platform::markdown {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 1100;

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
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MarkdownGl);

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

void save(const gfx::Image& shot, const std::string& name) {
    const std::vector<std::uint8_t> png = gfx::encodePng(shot);
    const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

TEST(MarkdownScreenshot, RichDocumentDarkAndLight) {
    text::HarfBuzzTextSystem text;
    text::GlyphAtlas atlas{text};
    // A gradient image for "pic.png".
    gfx::Image pic{160, 90, {}};
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            for (std::uint8_t v :
                 {std::uint8_t(x * 255 / pic.width), std::uint8_t(y * 255 / pic.height),
                  std::uint8_t(180), std::uint8_t(255)})
                pic.rgba.push_back(v);
    auto renderer = gfx::GlRenderer::create(
        atlas, [&](std::uint64_t id) -> const gfx::Image* { return id == 1 ? &pic : nullptr; });
    ASSERT_TRUE(renderer) << renderer.error().message;

    for (bool dark : {true, false}) {
        ManualClock clock;
        Options o;
        o.image = [](std::string_view src) {
            Image im;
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
        w.rebuild();
        w.frame({float(kWidth), float(kHeight)});
        (*renderer)->draw(w.displayList(), kWidth, kHeight, w.theme().background);
        save(gfx::readFramebuffer(kWidth, kHeight),
             dark ? "markdown_dark.png" : "markdown_light.png");
    }
}

}  // namespace
}  // namespace tolva::platform::markdown
