#pragma once

#include <string>
#include <string_view>

#include "platform/shell/file_dialogs.h"
#include "platform/ui/window.h"

// The file dialogs' stand-in inside the window, for a desktop without zenity:
// a modal box with one path field. UI thread.
namespace tolva::platform::shell {

class PathPrompt {
public:
    // Asks for one path under `title`, the field holding `suggested`; an
    // answer not starting with "/" (or "~/", the home folder) is taken
    // relative to `folder`. Enter with a path answers it, Escape or a press
    // outside answers none. A request made while one shows cancels that one.
    void ask(std::string title, std::string suggested, std::string folder, Picked then);
    bool showing() const { return open_; }
    // Builds the box while a request shows; call it in every frame.
    void build(ui::Context& c, ui::Key key);

private:
    void finish(std::vector<std::string> paths);

    std::string title_;
    std::string text_;
    std::string folder_;
    Picked then_;
    bool open_ = false;
};

// `answer` made absolute against `folder` ("~/" against `home`), "." and
// ".." elements resolved; empty for an empty answer.
std::string promptedPath(std::string_view answer, std::string_view folder, std::string_view home);

}  // namespace tolva::platform::shell
