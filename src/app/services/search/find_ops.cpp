/*
 * Forwards each find command to the window's search, which is looked up anew per call rather than
 * stored. Setting the query changes the window's find state alone; an editor takes that query over
 * at the next `findStep`.
 */
#include "app/services/search/find_ops.h"

#include "app/services/search/search.h"

namespace tolva::app::search {
namespace {

Search* searchIn(const std::weak_ptr<App>& window) {
    auto a = window.lock();
    return a ? searchOf(*a) : nullptr;
}

}  // namespace

void SearchFindOps::showFind(bool replace) {
    if (Search* s = searchIn(window_)) s->showFind(replace);
}

void SearchFindOps::showFindInFiles() {
    if (Search* s = searchIn(window_)) s->showFindInFiles("");
}

void SearchFindOps::stepResult(int delta) {
    if (Search* s = searchIn(window_)) s->stepResult(delta);
}

void SearchFindOps::findStep(editor::Command c) {
    if (Search* s = searchIn(window_)) s->findStep(c);
}

void SearchFindOps::setFindQuery(std::string_view query) {
    if (Search* s = searchIn(window_)) s->find.query = std::string(query);
}

}  // namespace tolva::app::search
