/*
 * Picks the base that a typed path is relative to, joins the two and has cleanPath tidy the
 * result.
 */
#include "platform/shell/path_prompt.h"

#include "platform/sys/files.h"

namespace tolva::platform::shell {

std::string promptedPath(std::string_view answer, std::string_view folder, std::string_view home) {
    if (answer.empty()) return {};
    std::string path;
    if (answer.starts_with('/')) {
        path = answer;
    } else if (answer == "~" || answer.starts_with("~/")) {
        // Drops the tilde but keeps the slash: "~/a" gives "/home/me" + "/a", and a bare "~" gives
        // the home alone.
        path = std::string(home) + std::string(answer.substr(1));
    } else {
        // "~user/x" also comes here, as an ordinary relative name.
        path = std::string(folder) + "/" + std::string(answer);
    }
    return sys::cleanPath(path);
}

}  // namespace tolva::platform::shell
