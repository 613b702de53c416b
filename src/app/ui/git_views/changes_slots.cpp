#include "app/ui/git_views/changes_slots.h"

#include <utility>

#include "platform/ui/widgets/menu.h"

namespace tolva::app::git {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

namespace {

const ui::Key kChangeMenu("changeMenu");

}  // namespace

void fillChangesSlots(ChangesEnv& env, ui::Context& c, const GitPanel& p,
                      MessageEditor messageEditor) {
    env.stageChosen = [p] { stageChosen(p); };
    env.stageBox = [p](ui::Context& c, const StageScope& scope) { return stageBox(c, p, scope); };
    env.changeMenu = [&c, p](const ChangeKey&, ui::Point at) {
        widgets::openMenu(c, kChangeMenu, at, [p](widgets::Menu& menu) { changeMenu(menu, p); });
    };
    env.commitBox = [&env, p, messageEditor = std::move(messageEditor)](ui::Context& c) {
        widgets::popupMenu(c, kChangeMenu);
        return commitBox(c, p, env.chrome, messageEditor);
    };
}

}  // namespace tolva::app::git
