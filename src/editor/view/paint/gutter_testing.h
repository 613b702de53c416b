#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edit/editing_testing.h"
#include "editor/editor.h"
#include "editor/view/measure/measure.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/display_list.h"

namespace tolva::editor::testing {

// An editor with the fake text system's font at scale 1 (20 px rows like the
// fixed layout), the default light theme and a box of `w` by `h` with a
// gutter of `frame.gutterW`, painted into a display list of its own.
struct PaintedEditor {
    platform::text::FakeTextSystem sys;
    std::unique_ptr<Editor> e;
    platform::ui::DisplayList list;

    explicit PaintedEditor(std::string_view marked, float w = 400, float h = 400,
                           float gutterW = 60)
        : e(drawnEditor(marked)) {
        setTextSystem(e->view, &sys);
        setStyle(e->view, {}, 4, 1.5F, 1);
        e->theme = resolve(nullptr, platform::ui::Theme{});
        e->frame.box = {0, 0, w, h};
        e->frame.viewH = h;
        e->frame.gutterW = gutterW;
        e->frame.textX = gutterW + 4;
        e->frame.hbarY = h - e->barStyle.trackWidth;
    }

    // A painter over a cleared list whose visible rectangle is the box.
    platform::ui::Painter painter() {
        list.clear();
        platform::ui::Painter p(list, 1, {});
        p.restart(1, {}, e->frame.box);
        return p;
    }

    std::vector<platform::ui::DrawRect> rects() const {
        std::vector<platform::ui::DrawRect> out;
        for (const auto& op : list.ops())
            if (auto* r = std::get_if<platform::ui::DrawRect>(&op)) out.push_back(*r);
        return out;
    }
};

}  // namespace tolva::editor::testing
