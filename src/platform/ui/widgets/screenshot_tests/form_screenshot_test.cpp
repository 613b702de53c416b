#include <epoxy/gl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/build_paths_testing.h"
#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/offscreen_gl.h"
#include "platform/gfx/image.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/harfbuzz_text_system.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets/screenshot_tests/widget_form.h"

namespace tolva::platform::ui::widgets {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 620;

// One hidden window and context for the run; frames go to an offscreen
// framebuffer.
class GlContext : public ::testing::Environment {
public:
    void SetUp() override {
        auto gl = gfx::gltest::openHiddenGl("widgets", kWidth, kHeight);
        ASSERT_TRUE(gl) << gl.error().message;
        ASSERT_TRUE(target_.bind(kWidth, kHeight));
        glViewport(0, 0, kWidth, kHeight);
    }
    // The context stays until the process ends, so the driver's caches stay
    // under the leak checker's suppressions.
private:
    gfx::gltest::OffscreenTarget target_;
};
const auto* const kContext = ::testing::AddGlobalTestEnvironment(new GlContext);

struct Shot {
    gfx::Image image;
    ui::Color at(int x, int y) const {
        const std::uint8_t* p = &image.rgba[std::size_t((y * image.width + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels within `tolerance` of a colour in every channel.
    int count(ui::Color c, int tolerance = 2) const {
        int n = 0;
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            if (std::abs(image.rgba[i] - c.r) <= tolerance &&
                std::abs(image.rgba[i + 1] - c.g) <= tolerance &&
                std::abs(image.rgba[i + 2] - c.b) <= tolerance)
                ++n;
        return n;
    }
};

class FormScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = gfx::GlRenderer::create(
            atlas_, [](std::uint64_t) -> const gfx::Image* { return nullptr; });
        ASSERT_TRUE(r.has_value()) << r.error().message;
        renderer_ = std::move(*r);
    }

    Shot draw(Window& w, const std::string& name) {
        w.frame({float(kWidth), float(kHeight)});
        renderer_->draw(w.displayList(), kWidth, kHeight, w.theme().background);
        Shot s{gfx::readFramebuffer(kWidth, kHeight)};
        std::vector<std::uint8_t> png = gfx::encodePng(s.image);
        std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/" + name + ".png";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        return s;
    }

    text::HarfBuzzTextSystem text_;
    text::GlyphAtlas atlas_{text_};
    std::unique_ptr<gfx::GlRenderer> renderer_;
};

// The form at the scales desktops ask for: the same device pixels hold a
// smaller interface, drawn sharp (the glyphs at their scaled sizes).
TEST_F(FormScreenshot, TheFormAtDesktopScales) {
    for (float scale : {1.25f, 2.f}) {
        SCOPED_TRACE(scale);
        WidgetForm form;
        ManualClock clock;
        Window w([&form](Context& c) { return form.build(c); }, clock, text_);
        const Theme theme = defaultTheme(false);
        w.setTheme(theme);
        const Size size{float(kWidth) / scale, float(kHeight) / scale};
        w.frame(size, scale);
        w.frame(size, scale);
        renderer_->draw(w.displayList(), kWidth, kHeight, theme.background);
        Shot s{gfx::readFramebuffer(kWidth, kHeight)};
        const std::string path = std::string(TOLVA_ARTIFACT_DIR) + "/widgets-form-scale-" +
                                 std::to_string(int(scale * 100)) + ".png";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::vector<std::uint8_t> png = gfx::encodePng(s.image);
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        // The primary button lies where its laid-out box, scaled, says.
        const Rect save = w.find("save")->rect;
        const Color inSave = s.at(int((save.x + 3) * scale), int((save.y + save.h / 2) * scale));
        EXPECT_EQ(inSave.b, theme.accent.b);
        EXPECT_GT(s.count(theme.text, 12), 200);
    }
}

TEST_F(FormScreenshot, EveryWidgetInDarkAndLight) {
    std::vector<Shot> shots;
    for (bool dark : {true, false}) {
        WidgetForm form;
        ManualClock clock;
        Window w([&form](Context& c) { return form.build(c); }, clock, text_);
        Theme theme = defaultTheme(dark);
        w.setTheme(theme);
        w.frame({float(kWidth), float(kHeight)});
        // Focus the first input, as a user would, so the caret and ring show.
        Node* name = w.find("name");
        ASSERT_NE(name, nullptr);
        Point p{name->rect.x + 20, name->rect.y + name->rect.h / 2};
        w.dispatch(PointerDown{p});
        w.dispatch(PointerUp{p});
        std::string tag = dark ? "dark" : "light";
        Shot s = draw(w, "widgets-form-" + tag);

        // The window's ground, the accent of the primary button and of the
        // switched-on switch, the danger colour of the destructive button.
        EXPECT_EQ(s.at(kWidth - 4, kHeight - 4),
                  (Color{theme.background.r, theme.background.g, theme.background.b, 255}));
        Rect save = w.find("save")->rect;
        Color inSave = s.at(int(save.x + 3), int(save.y + save.h / 2));
        EXPECT_EQ(inSave.r, theme.accent.r);
        EXPECT_EQ(inSave.b, theme.accent.b);
        EXPECT_GT(s.count(theme.accent), 500);
        EXPECT_GT(s.count(theme.danger), 200);
        EXPECT_GT(s.count(theme.surface), 2000);
        // Text is drawn: pixels close to the text colour exist.
        EXPECT_GT(s.count(theme.text, 12), 200);
        shots.push_back(s);

        // A message box over the form darkens what lies beneath.
        MessageBox box;
        box.type = MessageType::Warning;
        box.message = "Revert notes.txt to the version on disk?";
        box.detail = "Unsaved changes are lost.";
        box.buttons = {"Revert", "Cancel"};
        box.cancelButton = 1;
        box.destructive = {0};
        form.boxes.ask(std::move(box), [](int) {});
        w.rebuild();
        Shot d = draw(w, "widgets-message-" + tag);
        Color corner = d.at(kWidth - 4, kHeight - 4);
        EXPECT_LT(corner.r + corner.g + corner.b,
                  theme.background.r + theme.background.g + theme.background.b);
        EXPECT_GT(d.count(theme.warning), 50);
    }
    // The two themes differ in most pixels.
    int same = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            if (shots[0].at(x, y) == shots[1].at(x, y)) ++same;
    EXPECT_LT(same, (kWidth / 4) * (kHeight / 4) / 10);
}

// Git's whole answer to a rejected push as the detail: the box stops at the
// window's height, the detail wraps and scrolls, and the button stays below
// it on the box's ground, in both themes and in Chinese.
TEST_F(FormScreenshot, AMessageBoxWithALongDetail) {
    struct Case {
        const char* tag;
        bool dark;
        const char* title;
        const char* message;
        const char* hint;
    } cases[] = {
        {"dark", true, "Push failed", "The remote rejected the push.",
         "hint: Updates were rejected because the tip of your current branch is behind its "
         "remote counterpart. Integrate the remote changes (e.g. 'git pull ...') before pushing "
         "again."},
        {"light", false, "Push failed", "The remote rejected the push.",
         "hint: Updates were rejected because the tip of your current branch is behind its "
         "remote counterpart. Integrate the remote changes (e.g. 'git pull ...') before pushing "
         "again."},
        {"zh", false, "推送失败", "远程仓库拒绝了这次推送。",
         "提示：更新被拒绝，因为您当前分支的最新提交落后于其对应的远程分支。请先整合远程变更"
         "（如 'git pull ...'）然后再推送。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        WidgetForm form;
        ManualClock clock;
        Window w([&form](Context& ctx) { return form.build(ctx); }, clock, text_);
        const Theme theme = defaultTheme(c.dark);
        w.setTheme(theme);
        w.frame({float(kWidth), float(kHeight)});
        MessageBox box;
        box.type = MessageType::Error;
        box.title = c.title;
        box.message = c.message;
        std::string detail = "To https://example.com/team/project.git\n";
        for (int i = 0; i < 30; ++i)
            detail +=
                fmt::format(" ! [rejected]        topic-{} -> topic-{} (non-fast-forward)\n", i, i);
        detail += "error: failed to push some refs to 'https://example.com/team/project.git'\n";
        detail += c.hint;
        box.detail = std::move(detail);
        form.boxes.ask(std::move(box), [](int) {});
        w.rebuild();
        Shot d = draw(w, std::string("widgets-message-long-") + c.tag);

        const AccessTree& tree = w.accessibility();
        const std::vector<const AccessNode*> dialogs = tree.findByRole(Role::Dialog);
        ASSERT_EQ(dialogs.size(), 1u);
        const Rect shown = dialogs[0]->bounds;
        EXPECT_GE(shown.y, 0);
        EXPECT_LE(shown.y + shown.h, float(kHeight));
        const AccessNode* ok = tree.findByLabel("OK");
        ASSERT_NE(ok, nullptr);
        const Rect button = ok->bounds;
        EXPECT_LE(button.y + button.h, shown.y + shown.h);
        // The primary button is drawn, not covered by text.
        const Color inOk = d.at(int(button.x + 3), int(button.y + button.h / 2));
        EXPECT_EQ(inOk.b, theme.accent.b);
    }
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
