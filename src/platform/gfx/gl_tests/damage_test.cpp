/*
 * Checks that redrawing only the damaged part of a frame gives, pixel for pixel, the picture that
 * drawing it whole gives. Each comparison draws a first display list, keeps a copy of it, builds a
 * changed list, derives the damage from the two, draws just that and compares with a whole
 * drawing. The order matters: a partial drawing relies on the pixels of the list drawn before it,
 * so damage must be taken against exactly that list.
 */
#include "platform/ui/damage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/gl_readback.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/gl_tests/gl_fixture.h"
#include "platform/ui/harness.h"
#include "platform/ui/widgets/scroll_view.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::gfx {
namespace {
using namespace gltest;

using DamageTest = GlFixture;

// A panel with a rounded box, a clipped translucent box and a caret at
// `caretX`.
void scene(ui::DisplayList& l, float caretX) {
    // Starting from empty lets a test build its next frame in the same list; text added after the
    // scene must then be added again.
    l.clear();
    l.add(ui::DrawRect{{0, 0, 64, 64}, {}, Color::rgb(0x202020)});
    l.add(ui::DrawRect{{4, 4, 56, 20}, ui::Radii{6, 6, 6, 6}, Color::rgb(0x3050A0)});
    l.add(ui::PushClip{{6, 30, 50, 20}, {}, false});
    // Being translucent, this box shows whether the damaged area was cleared first: blended over
    // its own old pixels it would come out denser.
    l.add(ui::DrawRect{{6, 30, 50, 20}, {}, Color::rgb(0x404040, 200)});
    l.add(ui::PopClip{});
    l.add(ui::DrawRect{{caretX, 32, 2, 14}, {}, kWhite});
}

TEST_F(DamageTest, APartialRedrawShowsWhatAWholeOneWould) {
    scene(list_, 20);
    text(8, 44, "abc", kGreen);
    // A copy, since the next call of scene() empties list_.
    ui::DisplayList before = list_;
    renderer_->drawDamaged(list_, width_, height_, kBackground, {0, 0, 64, 64});

    scene(list_, 26);
    text(8, 44, "abd", kGreen);
    auto damage = ui::damageBetween(before, list_);
    ASSERT_TRUE(damage);
    // Half of the 64 × 64 frame is 2048 pixels. Without this bound, damage covering everything
    // would pass the comparison below and prove nothing.
    EXPECT_LT(damage->w * damage->h, 64.f * 64 / 2) << *damage;
    renderer_->drawDamaged(list_, width_, height_, kBackground, *damage);
    glFinish();
    std::vector<Color> partial = pixels(0, 0, width_, height_);

    draw();
    std::vector<Color> whole = pixels(0, 0, width_, height_);
    ASSERT_EQ(partial.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(partial[i], whole[i]) << "pixel " << i % 64 << "," << i / 64;
}

TEST_F(DamageTest, OutsideTheDamageTheKeptImageStays) {
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kRed});
    renderer_->drawDamaged(list_, width_, height_, kBackground, {0, 0, 64, 64});
    list_.clear();
    list_.add(ui::DrawRect{{0, 0, 64, 64}, {}, kBlue});
    // The damage is deliberately smaller than the change: the new list is blue everywhere, but
    // only x and y from 10 up to 18 may be redrawn. So (12, 12) turns blue, while (9, 12), one
    // pixel left of the edge, stays red.
    renderer_->drawDamaged(list_, width_, height_, kBackground, {10, 10, 8, 8});
    glFinish();
    EXPECT_EQ(pixel(12, 12), kBlue);
    EXPECT_EQ(pixel(30, 30), kRed);
    EXPECT_EQ(pixel(9, 12), kRed);

    // Another size has no kept image: everything is drawn.
    resize(48, 48);
    renderer_->drawDamaged(list_, width_, height_, kBackground, {10, 10, 8, 8});
    glFinish();
    EXPECT_EQ(pixel(30, 30), kBlue);
}

// How a partial frame reaches the pixels: through the image the renderer
// keeps (copied whole to the framebuffer), or straight into a framebuffer
// that holds the frame before (a window presenting from its back buffer).
enum class Partial { keptImage, framebufferKept };

class PartialFrameTest : public GlFixture, public ::testing::WithParamInterface<Partial> {};

// A form as the toolkit draws it: a text input over a scrolled column of
// rows, and a line that counts the input's characters.
ui::El form(ui::Context& c, std::string& value) {
    // 40 rows of 18 make 720, far more than the list's maximum height of 120, so there is
    // something to scroll.
    ui::El rows = ui::column();
    for (int i = 0; i < 40; ++i)
        rows.child(ui::text("row " + std::to_string(i)).height(18));
    // The count stands below the list, so typing changes two places apart from each other: "hello
    // world" plus "x" turns 11 into 12.
    return ui::column()
        .child(ui::widgets::textInput(c, "field", value).el)
        .child(ui::widgets::scrollView(c, "list", rows, {.maxHeight = 120}))
        .child(ui::text(std::to_string(value.size()) + " characters"));
}

// An action only changes the harness; the test's loop then makes the frame and draws it. The name
// tells which step failed.
struct Step {
    const char* name;
    std::function<void(ui::Harness&)> act;
};

TEST_P(PartialFrameTest, EachStepDrawnWhereItChangedEqualsItsWholeFrame) {
    using namespace std::chrono_literals;
    constexpr int kWidth = 240, kHeight = 200;
    std::string value = "hello world";
    ui::Harness h([&](ui::Context& c) { return form(c, value); }, {kWidth, kHeight});
    // Done before the first frame is drawn, so the focus change is not part of the first step's
    // damage.
    h.click("field");
    // The steps build on each other and their order counts: "yz" replaces what the step before it
    // selected.
    const Step steps[] = {
        {"a character typed", [](ui::Harness& h) { h.type("x"); }},
        {"the caret moved", [](ui::Harness& h) { h.key(ui::keys::Left); }},
        {"a selection grown", [](ui::Harness& h) { h.key(ui::keys::Left, ui::mods::Shift); }},
        {"the selection replaced", [](ui::Harness& h) { h.type("yz"); }},
        {"the caret blinking", [](ui::Harness& h) { h.step(600ms); }},
        {"the list scrolled",
         [](ui::Harness& h) {
             h.wheel(ui::centerOf(h.rect("list")), {0, 45});
         }},
        {"scrolled back a little",
         [](ui::Harness& h) {
             h.wheel(ui::centerOf(h.rect("list")), {0, -7});
         }},
        {"everything selected", [](ui::Harness& h) { h.editAction("selectAll"); }},
    };

    // Two renderers, each with an atlas of its own (an atlas is uploaded by
    // one renderer), into two targets.
    text::GlyphAtlas partialAtlas(h.textSystem()), wholeAtlas(h.textSystem());
    // No image source is needed, as the form draws text and widgets but no images.
    auto partial = GlRenderer::create(partialAtlas, nullptr);
    auto whole = GlRenderer::create(wholeAtlas, nullptr);
    ASSERT_TRUE(partial && whole);
    OffscreenTarget partialTarget, wholeTarget;
    const Color bg = h.window().theme().background;
    const ui::Rect all{0, 0, kWidth, kHeight};
    ASSERT_TRUE(partialTarget.bind(kWidth, kHeight) && wholeTarget.bind(kWidth, kHeight));
    // Binding again without sizing keeps what the target holds.
    auto drawPartial = [&](const ui::DisplayList& list,
                           const std::optional<std::vector<ui::Rect>>& damage) {
        glBindFramebuffer(GL_FRAMEBUFFER, partialTarget.framebuffer);
        // The kept image takes a single rectangle, hence the bounds of all the damage; the other
        // way takes the rectangles as they are. Without damage both draw the whole frame.
        if (GetParam() == Partial::keptImage) {
            (**partial).drawDamaged(list, kWidth, kHeight, bg,
                                    damage ? ui::boundsOf(*damage) : all);
        } else if (damage) {
            (**partial).redraw(list, kWidth, kHeight, bg, *damage);
        } else {
            (**partial).draw(list, kWidth, kHeight, bg);
        }
        glFinish();
        return readFramebuffer(kWidth, kHeight);
    };

    h.frame();
    ui::DisplayList shown = h.displayList();
    // Gives the first step a complete earlier frame to build on.
    drawPartial(shown, std::nullopt);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(h);
        h.frame();
        const ui::DisplayList& next = h.displayList();
        // No value would mean that a whole frame is needed, an empty list that nothing changed;
        // either would leave the partial path untested, so both fail.
        auto damage = ui::damageRectsBetween(shown, next);
        ASSERT_TRUE(damage) << "a partial frame follows it";
        ASSERT_FALSE(damage->empty()) << "it changes the picture";
        ui::Rect bounds = ui::boundsOf(*damage);
        // The limit is 0.7 of 48000, or 33600 pixels. A list scrolled at full width takes at most
        // 240 × 120 = 28800 and still fits.
        EXPECT_LT(bounds.w * bounds.h, float(kWidth * kHeight) * 0.7f) << bounds;
        Image drawn = drawPartial(next, damage);

        glBindFramebuffer(GL_FRAMEBUFFER, wholeTarget.framebuffer);
        (**whole).draw(next, kWidth, kHeight, bg);
        glFinish();
        Image expected = readFramebuffer(kWidth, kHeight);
        ASSERT_EQ(drawn.rgba.size(), expected.rgba.size());
        // Four bytes make a pixel: i = 1000 is pixel 250, reported as column 10 of row 1.
        for (std::size_t i = 0; i < expected.rgba.size(); i += 4) {
            std::size_t p = i / 4;
            ASSERT_TRUE(std::equal(&drawn.rgba[i], &drawn.rgba[i] + 4, &expected.rgba[i]))
                << "pixel " << p % kWidth << "," << p / kWidth;
        }
        // The partial target now holds this frame, so the next damage is measured from it. It is
        // copied because `next` only refers to the harness's list.
        shown = next;
    }
    partialTarget.release();
    wholeTarget.release();
}

INSTANTIATE_TEST_SUITE_P(Forms, PartialFrameTest,
                         ::testing::Values(Partial::keptImage, Partial::framebufferKept),
                         [](const auto& info) {
                             // These become the ends of the test names, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return info.param == Partial::keptImage ? "KeptImage"
                                                                     : "FramebufferKept";
                         });

}  // namespace
}  // namespace tolva::platform::gfx
