/*
 * Builds one window holding an editor, a box that can take the focus away from it, and a painter
 * laid over the editor. Tests change the plain fields, call frame or step to paint, then read the
 * effect states, the display list or the two flags that say whether a frame was asked for. Both
 * effects draw from one repeating random script, so results can be worked out by hand.
 */
#pragma once

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/effects/carets.h"
#include "app/ui/effects/rampage.h"
#include "editor/document/buffer.h"
#include "editor/view/widget.h"
#include "platform/ui/harness.h"

// An editor in a window with the effects painted over it as the window
// does, on the harness's manual clock and a scripted random sequence.
namespace tolva::app::effects::testing {

using namespace std::chrono_literals;

inline constexpr ui::Color kCaret = ui::Color::rgb(0x3366ff);
inline constexpr ui::Color kAccent = ui::Color::rgb(0xff3300);

// The painter, the view builder and the unit source capture this, so a copied window would still
// work on the old object.
struct FxWindow {
    explicit FxWindow(const std::string& text) {
        st.Document = std::make_shared<editor::Buffer>(text);
        frame();
        h.click(ui::Point{400, 300});
        frame();
    }

    // Rebuilds first because tests write to the fields directly. The clock stays where it is; step
    // is the one that moves it.
    void frame() {
        h.window().rebuild();
        h.frame();
    }
    void step(std::chrono::milliseconds d) {
        h.window().rebuild();
        h.step(d);
    }
    // Lets every spark, glide, particle and trail end.
    void settle() {
        // 2 seconds in all, against at most 0.84 for a rampage particle and 0.22 for a trail.
        for (int i = 0; i < 40; ++i)
            step(std::chrono::milliseconds(50));
    }
    void blur() {
        h.click(ui::Key("other"));
        frame();
    }
    void focus() {
        h.click(ui::Point{400, 300});
        frame();
    }
    void carets(const std::vector<int64_t>& heads) {
        std::vector<editor::Selection> sels;
        for (int64_t at : heads)
            sels.push_back({at, at});
        st.SetSelections(sels);
    }
    // The rectangles drawn in the caret colour at full alpha.
    std::vector<ui::Rect> caretFills() const {
        std::vector<ui::Rect> out;
        for (const ui::DrawOp& op : h.displayList().ops())
            if (const auto* r = std::get_if<ui::DrawRect>(&op); r && r->color == kCaret)
                out.push_back(r->rect);
        return out;
    }
    std::vector<ui::Rect> rects() {
        std::vector<ui::Rect> out;
        caretRects(st, box, out);
        return out;
    }

    editor::State st;
    CaretFx caret;
    RampageFx ramp;
    std::string style = "spark";
    std::string mode = "normal";
    std::vector<double> script{0.5};
    std::size_t drawn = 0;
    Unit unit = [this] { return script[drawn++ % script.size()]; };
    ui::Rect box;
    bool caretsWant = false;
    bool rampageWants = false;
    // Declared last, so the fields its builder uses are made before it and destroyed after it.
    ui::Harness h{[this](ui::Context& c) {
        ui::El ed = editor::View(c, st).grow().fillWidth().minHeight(0);
        ui::El over =
            ui::painter([this](ui::Painter& p, const ui::PaintArgs& args) {
                box = args.box;
                // Rampage paints first and so lies under the caret. In any other mode it returns
                // before taking a draw from the script.
                rampageWants = drawRampage(ramp, p, args, st, mode, {kCaret, kAccent}, unit);
                caretsWant = drawCarets(caret, p, args, st, style, kCaret, unit);
            })
                .absolute()
                .inset(0)
                .passThrough();
        return ui::column()
            .grow()
            .child(ui::box().key("other").height(20).fillWidth().focusable())
            .child(ui::box().grow().fillWidth().minHeight(0).child(ed).child(over));
    }};
};

inline bool finite(float v) {
    return std::isfinite(v);
}

}  // namespace tolva::app::effects::testing
