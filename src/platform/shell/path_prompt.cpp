#include "platform/shell/path_prompt.h"

#include <cstdlib>
#include <utility>

#include "platform/sys/files.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/text_input.h"

namespace tolva::platform::shell {

std::string promptedPath(std::string_view answer, std::string_view folder, std::string_view home) {
    if (answer.empty()) return {};
    std::string path;
    if (answer.starts_with('/')) {
        path = answer;
    } else if (answer == "~" || answer.starts_with("~/")) {
        path = std::string(home) + std::string(answer.substr(1));
    } else {
        path = std::string(folder) + "/" + std::string(answer);
    }
    return sys::cleanPath(path);
}

void PathPrompt::ask(std::string title, std::string suggested, std::string folder, Picked then) {
    if (open_) finish({});
    title_ = std::move(title);
    text_ = std::move(suggested);
    folder_ = std::move(folder);
    then_ = std::move(then);
    open_ = true;
}

void PathPrompt::finish(std::vector<std::string> paths) {
    open_ = false;
    // Taken first: the answer may ask again.
    Picked then = std::move(then_);
    then_ = nullptr;
    if (then) then(std::move(paths));
}

void PathPrompt::build(ui::Context& c, ui::Key key) {
    // A press outside closed the box since the last build: no answer.
    if (!open_) {
        if (then_) finish({});
        return;
    }
    const ui::Theme& t = c.theme();
    const ui::Key field = ui::Key::within(key, "path");
    ui::widgets::TextInputOptions o;
    o.label = c.arena().copy(title_);
    o.grow = true;
    o.escape = true;
    ui::widgets::TextInputResult input = ui::widgets::textInput(c, field, text_, o);
    if (input.escaped) {
        finish({});
        c.rebuild();
        return;
    }
    if (input.submitted && !text_.empty()) {
        const char* home = std::getenv("HOME");
        finish({promptedPath(text_, folder_, home != nullptr ? home : "")});
        c.rebuild();
        return;
    }
    ui::El content = ui::column()
                         .width(std::min(560.f, c.size().w - 8 * t.spacing))
                         .gap(t.spacing * 2)
                         .child(ui::text(c.arena().copy(title_)).weight(600))
                         .child(input.el.takeFocus())
                         .child(ui::text(c.arena().copy(folder_))
                                    .fontSize(std::max(t.fontSize - 1, 8.f))
                                    .color(t.mutedText));
    ui::widgets::DialogOptions dialog;
    dialog.label = c.arena().copy(title_);
    ui::widgets::modalDialog(c, key, open_, content, dialog);
}

}  // namespace tolva::platform::shell
