#pragma once

#include <string>

// Where the code-hosting service lives. The defaults are the public service;
// tests point every address at a local server.
namespace tolva::app::git {

struct Hosting {
    // "https", or "http" for a local test server; every address built on
    // the hosts below uses it.
    std::string scheme = "https";
    // The web host remote URLs are matched against (without regard to case)
    // and web addresses are built on.
    std::string webHost = "github.com";
    // The host serving author pictures.
    std::string avatarHost = "avatars.githubusercontent.com";
    // The domain of the service's no-reply addresses; its bot addresses get
    // no picture.
    std::string noReplyDomain = "users.noreply.github.com";
};

// The hosting service in force; UI thread and background tasks read it, so
// tests replace it only while no task runs.
const Hosting& hosting();
void setHosting(Hosting h);

}  // namespace tolva::app::git
