/*
 * Turns a question or a failure from the git client into the message box a window shows, moving
 * the strings out of the argument it received by value.
 */
#include "app/ui/git_views/git_boxes.h"

#include "app/messages.h"

namespace tolva::app::git {

namespace widgets = platform::ui::widgets;

widgets::MessageBox confirmBox(Confirmation question) {
    // `defaultButton`, `cancelButton` and `destructive` are indexes into `buttons`, so reordering
    // the buttons means changing all three.
    return {
        .type = widgets::MessageType::Warning,
        .title = {},
        .message = std::move(question.message),
        .detail = std::move(question.detail),
        .buttons = {std::move(question.okLabel), ButtonCancel()},
        .defaultButton = 0,
        .cancelButton = 1,
        .destructive = {0},
    };
}

widgets::MessageBox failureBox(Failure failure) {
    return {
        .type = widgets::MessageType::Error,
        .title = std::move(failure.title),
        .message = std::move(failure.message),
        .detail = std::move(failure.detail),
        .buttons = {},
        .defaultButton = 0,
        .cancelButton = 0,
        .destructive = {},
    };
}

}  // namespace tolva::app::git
