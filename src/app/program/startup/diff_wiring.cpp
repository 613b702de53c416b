#include "app/program/startup/diff_wiring.h"

#include "editor/diffview/diff_view.h"
#include "editor/view/widget.h"

namespace tolva::app {

namespace ui = platform::ui;

void wireDiffEditor() {
    // The editor's element keeps its own key, which its focus and scoped
    // children follow; the comparison keys the box around it.
    editor::setDiffEditorElement([](ui::Context& c, editor::Editor& e) {
        return ui::box().grow().fillWidth().minHeight(0).child(
            editor::build(e, c, e.view.buf, e.options).grow().fillWidth().minHeight(0));
    });
    editor::setDiffEditorBars(
        [](ui::Context& c, editor::Editor& e, ui::El parent) { editor::buildBars(e, c, parent); });
}

}  // namespace tolva::app
