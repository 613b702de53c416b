/*
 * Binds the staging and commit actions to one panel; each callback keeps its own copy of `p`.
 */
#include "app/ui/git_views/changes_slots.h"

#include <utility>

#include "platform/ui/widgets/menu.h"

namespace tolva::app::git {

namespace ui = platform::ui;
namespace widgets = platform::ui::widgets;

void fillChangesSlots(ChangesEnv& env, const GitPanel& p, MessageEditor messageEditor) {
    env.stageChosen = [p] { stageChosen(p); };
    env.stageBox = [p](ui::Context& c, const StageScope& scope) { return stageBox(c, p, scope); };
    env.changeMenu = [p](widgets::Menu& menu) { changeMenu(menu, p); };
    // `env` is held by reference, so every frame reads its current chrome; it must stay at the
    // same address.
    env.commitBox = [&env, p, messageEditor = std::move(messageEditor)](ui::Context& c) {
        return commitBox(c, p, env.chrome, messageEditor);
    };
}

}  // namespace tolva::app::git
