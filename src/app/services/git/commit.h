#pragma once

#include <cstdint>
#include <string>

namespace tolva::app::git {

// One commit as the history, blame and commit views show it.
struct Commit {
    std::string hash;       // full hash
    std::string shortHash;  // abbreviated as git prints it
    std::string subject;    // first line of the message
    std::string author;
    std::string email;
    // Author time in seconds since 1970; shown in local time.
    int64_t when = 0;
};

}  // namespace tolva::app::git
