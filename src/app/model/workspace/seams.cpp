/*
 * Hands out one shared set of hooks, built on first call.
 */
#include "app/model/workspace/seams.h"

namespace tolva::app {

DocHooks& docHooks() {
    static DocHooks hooks;
    return hooks;
}

}  // namespace tolva::app
