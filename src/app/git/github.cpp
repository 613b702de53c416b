#include "app/git/github.h"

namespace tolva::app::git {

// Remote URLs are not recognised yet: no repository has a page.
GithubRemote githubRepo(std::string_view) {
    return {};
}

}  // namespace tolva::app::git
