/*
 * Steps through a copy of `mru` taken at the first step, so later changes to `mru` cannot shift
 * the positions mid-cycle; commit and cancel clear the cycle state before their final `show`.
 */
#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"

namespace tolva::app {

void App::clearCycle() {
    cycle.reset();
    cycleAt = 0;
    cycleFrom = nullptr;
    cycleReveal = false;
}

void App::cycleTabs(int step) {
    if (!cycle) {
        if (mru.size() < 2) return;
        if (slots().panelOpen(*this)) slots().cancelPanel(*this);
        cycle = mru;
        cycleAt = 0;
        cycleFrom = current();
    }
    int n = int(cycle->size());
    if (n == 0) return;
    // The second modulo wraps backward steps: at 0 with step -1 and n 3, -1 % 3 is -1, then (3 -
    // 1) % 3 is 2.
    cycleAt = (n + (cycleAt + step) % n) % n;
    cycleReveal = true;
    show((*cycle)[size_t(cycleAt)]);
}

void App::commitCycle() {
    if (!cycle) return;
    std::shared_ptr<Doc> d;
    if (cycleAt >= 0 && cycleAt < int(cycle->size())) d = (*cycle)[size_t(cycleAt)];
    clearCycle();
    if (d) show(d);
}

void App::cancelCycle() {
    if (!cycle) return;
    auto from = cycleFrom;
    clearCycle();
    if (from) show(from);
}

}  // namespace tolva::app
