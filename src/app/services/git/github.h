#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolva::app::git {

// A repository's page on the hosting service: its web address (empty when no
// remote is on the service) and the name of the remote it came from.
struct GithubRemote {
    std::string web;
    std::string remote;
};

// The web address of the repository a remote URL names on the hosting
// service ("<scheme>://<web host>/<owner>/<name>", owner and name escaped as
// path segments), or none for a URL elsewhere or of another shape. Takes
// URLs with a scheme and the scp-like "user@host:owner/name"; hosts compare
// without regard to case; a ".git" ending is dropped.
std::optional<std::string> githubWeb(std::string_view remoteUrl);

// The repository of `folder` on the hosting service: "origin" when it is
// there, else the first remote that is. Runs git: never on the UI thread.
GithubRemote githubRepo(std::string_view folder);

}  // namespace tolva::app::git
