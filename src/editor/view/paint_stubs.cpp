#include "editor/view/paint.h"

// The gutter and the scroll bars are painted by their own files; until they
// land the frame leaves their room empty.
namespace tolva::editor {

void paintGutter(Editor&, platform::ui::Painter&, const PaintFrame&) {}
void paintScrollbars(Editor&, platform::ui::Painter&, const PaintFrame&) {}

}  // namespace tolva::editor
