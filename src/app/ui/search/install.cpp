/*
 * Gives a window its search: the search is created, its questions go to the view's message boxes,
 * and three window slots draw from it. The slots share one heap record, so the search and the
 * focus target live as long as a slot does, while the view is a plain pointer that must outlive
 * their calls. Two service hooks find the search through the App they receive.
 */
#include "app/ui/search/install.h"

#include "app/model/workspace/window_parts.h"
#include "app/services/closing/close.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/context_menus.h"
#include "app/ui/search/fif_bar.h"
#include "app/ui/search/find_bar_view.h"
#include "app/ui/search/results_view.h"

namespace tolva::app::search {
namespace {

namespace ui = platform::ui;

// What the slots share: the search, its view and the results editor's
// focus binding target, which must outlive each frame.
struct Installed {
    std::shared_ptr<Search> search;
    window::WindowView* view = nullptr;
    window::FocusTarget focus;
};

}  // namespace

std::shared_ptr<Search> installSearch(window::WindowSlots& slots, const std::shared_ptr<App>& a,
                                      window::WindowView& view) {
    auto in = std::make_shared<Installed>();
    in->search = std::make_shared<Search>(a);
    in->view = &view;
    in->focus.app = a;
    // Captures the bare view, not `in`: the record owns the search and the search owns this
    // function, so holding `in` here would be a cycle that never frees either.
    in->search->ask = [v = &view](ui::widgets::MessageBox box,
                                  std::move_only_function<void(int)> answer) {
        v->messageBoxes().ask(std::move(box), std::move(answer));
    };
    slots.findInFilesBar = [in](ui::Context& c) {
        return in->view->scheme ? findInFilesBar(c, *in->search, *in->view->scheme) : ui::El();
    };
    slots.resultsView = [in](ui::Context& c, Group& g, const std::shared_ptr<Doc>& d) {
        return resultsView(c, g, d, *in->search, *in->view, in->focus);
    };
    slots.findBar = [in](ui::Context& c, ui::El el, editor::FindBar& bar, Doc& d) {
        if (in->view->scheme) findBar(c, el, bar, d, *in->search, *in->view->scheme);
    };
    if (a) a->parts->search = in->search;
    return in->search;
}

void wireSearch(Services& services) {
    services.close.stopSearch = [](App& a, const std::shared_ptr<Doc>& d) {
        // Closing a document other than the results tab leaves the find running.
        if (Search* s = searchOf(a); s && s->fif.tab.lock() == d) s->fif.finding.stop();
    };
    services.contextMenu.showFindInFiles = [](App& a, const std::string& folder) {
        if (Search* s = searchOf(a)) s->showFindInFiles(folder);
    };
}

}  // namespace tolva::app::search
