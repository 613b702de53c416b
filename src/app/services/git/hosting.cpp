/*
 * Holds the process's one set of hosting addresses, built at first use; references already handed
 * out see later replacements.
 */
#include "app/services/git/hosting.h"

#include <utility>

namespace tolva::app::git {

namespace {
Hosting& current() {
    static Hosting h;
    return h;
}
}  // namespace

const Hosting& hosting() {
    return current();
}

void setHosting(Hosting h) {
    current() = std::move(h);
}

}  // namespace tolva::app::git
