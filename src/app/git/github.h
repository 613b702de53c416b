#pragma once

#include <string>
#include <string_view>

namespace tolva::app::git {

// A repository's page on the hosting service: its web address (empty when no
// remote is on the service) and the name of the remote it came from.
struct GithubRemote {
    std::string web;
    std::string remote;
};

// The repository of `folder` on the hosting service: "origin" when it is
// there, else the first remote that is. Runs git: never on the UI thread.
GithubRemote githubRepo(std::string_view folder);

}  // namespace tolva::app::git
