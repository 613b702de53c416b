/*
 * Turns pickers and questions described elsewhere into quick panels. Git rows are converted anew
 * on each listing, while a path question becomes a prompt whose submit and cancel share one
 * callback. Both functions only set the panel up and return; answers arrive later.
 */
#include "app/ui/panel/prompts.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "app/ui/panel/panel.h"
#include "platform/shell/path_prompt.h"

namespace tolva::app::panel {
namespace {

// Moves the strings and the callback out of its own copy. The preview stays unset.
Item itemOf(git::Item from) {
    Item i;
    i.label = std::move(from.label);
    i.alias = std::move(from.alias);
    i.detail = std::move(from.detail);
    i.hint = std::move(from.hint);
    i.pick = std::move(from.pick);
    return i;
}

}  // namespace

void openGitPanel(App& a, git::Panel from) {
    Panel p;
    p.query = std::move(from.query);
    p.placeholder = std::move(from.placeholder);
    p.prompt = std::move(from.prompt);
    // Assigned only when given, so that otherwise the panel keeps its default.
    if (from.submit) p.submit = std::move(from.submit);
    if (from.list) {
        p.list = [list = std::move(from.list)](std::string_view query) -> Rows {
            auto rows = list(query);
            // Passed on as no value, so that the panel can tell "cannot list" from an empty list.
            if (!rows) return std::nullopt;
            std::vector<Item> out;
            out.reserve(rows->size());
            for (git::Item& i : *rows)
                out.push_back(itemOf(std::move(i)));
            return out;
        };
    }
    p.stale = true;
    openPanel(a, std::move(p));
}

void askPath(App& a, std::string title, std::string suggested, std::string folder,
             platform::shell::Picked then) {
    // Shared by the two ends: exactly one of them answers.
    auto answer = std::make_shared<platform::shell::Picked>(std::move(then));
    auto p = openPrompt(a, std::move(title), std::move(suggested),
                        [answer, folder = std::move(folder)](std::string_view text) {
                            const char* home = std::getenv("HOME");
                            std::vector<std::string> paths;
                            // With folder "/work/project", "notes.txt" becomes
                            // "/work/project/notes.txt"; empty text leaves the list empty. An
                            // unset HOME is passed as "", since a string cannot be built from
                            // null.
                            if (!text.empty())
                                paths.push_back(platform::shell::promptedPath(
                                    text, folder, home != nullptr ? home : ""));
                            (*answer)(std::move(paths));
                        });
    p->cancel = [answer] { (*answer)(std::vector<std::string>{}); };
}

}  // namespace tolva::app::panel
