/*
 * Sends random input to an editor in a headless window and holds its text against a plain string.
 * Steps that insert text read the selections first and make the same replacement in the string
 * through typeInto. Clicks, drags, wheel turns and passing time leave the string alone, so a text
 * change caused by one of them fails the comparison of that step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/view/widget_testing.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
using testing::EditorWindow;

// What typing `s` does to the text at the current selections.
void typeInto(std::string& model, const std::vector<Selection>& sels, std::string_view s) {
    // Goes from the last selection to the first, which needs them in ascending order: a
    // replacement moves only the offsets behind it. With carets at 0 and 1 in "ab", typing "xy"
    // gives "axyb" and then "xyaxyb"; from the front, the second insertion would land inside the
    // first.
    for (auto it = sels.rbegin(); it != sels.rend(); ++it) {
        const auto from = size_t(std::min(it->Anchor, it->Head));
        const auto to = size_t(std::max(it->Anchor, it->Head));
        model.replace(from, to - from, s);
    }
}

// Typing, clicks, drags, the wheel, compositions and frames in a window,
// against a string model of the buffer; the selections are checked after
// every step.
TEST(WidgetModel, InputInAWindowAgreesWithAStringModel) {
    const std::vector<std::string> words = {"a", "xy", "世", "😀", " ", "\t", "é"};
    for (const uint64_t seed : tolva::testing::seeds(1, 6)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        std::string model = "package main\n\nfunc main() {\n\tprintln(1)\n}\n";
        EditorWindow w(model, [](State& s) { s.NoAutoClose = true; });
        w.focus();
        const int64_t steps = tolva::testing::steps(120);
        for (int64_t step = 0; step < steps; ++step) {
            const ui::Rect r = w.rect();
            auto anywhere = [&] {
                return ui::Point{r.x + float(rng.below(int64_t(r.w))),
                                 r.y + float(rng.below(int64_t(r.h)))};
            };
            switch (rng.below(6)) {
                case 0: {
                    const std::string& s = rng.pick(std::span<const std::string>(words));
                    const auto sels = w.s.Selections();
                    w.h->type(s);
                    typeInto(model, sels, s);
                    break;
                }
                case 1:
                    w.h->click(anywhere());
                    break;
                case 2:
                    w.h->drag(anywhere(), anywhere(), int(rng.between(1, 4)));
                    break;
                case 3:
                    w.h->wheel(anywhere(), {0, float(rng.between(-200, 200))});
                    break;
                case 4: {
                    // Taken before the composition, whose marked text stands in the buffer and
                    // moves the carets. The commit replaces that text, so the model sees a single
                    // insertion at the old selections, with or without the Backspace.
                    const auto sels = w.s.Selections();
                    w.h->compose("ni", 2, 2);
                    if (rng.chance(0.3)) w.h->key(ui::keys::Backspace);
                    w.h->type("你");
                    typeInto(model, sels, "你");
                    break;
                }
                default:
                    w.h->step(std::chrono::milliseconds(rng.between(1, 700)));
                    break;
            }
            ASSERT_EQ(w.text(), model) << "step " << step;
            const Result<void> ok = w.e().checkSels();
            ASSERT_TRUE(ok) << "step " << step << ": " << ok.error().message;
            // The one step that composes also commits, so no composition may be left over.
            ASSERT_FALSE(w.e().markedActive) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace tolva::editor
