#include "app/model/workspace/notices.h"

#include <memory>
#include <string>

#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/window.h"

namespace tolva::app::window {
namespace {

void show(App& a, std::string_view text, bool err) {
    Notice& notice = a.notice;
    const int n = ++notice.number;
    notice.text = std::string(text);
    notice.err = err;
    if (!a.win || !a.win->after || text.empty()) return;
    // The timer holds the window weakly: a window closed meanwhile is left
    // alone, and a newer notice (another number) is not cleared.
    std::weak_ptr<App> weak = a.weak_from_this();
    a.win->after(kNoticeLife, [weak, n] {
        const auto w = weak.lock();
        if (!w || w->notice.number != n) return;
        w->notice.text.clear();
        w->notice.err = false;
        if (w->win) w->win->rebuild();
    });
}

}  // namespace

void notify(App& a, std::string_view text) {
    show(a, text, false);
}

void notifyError(App& a, std::string_view text) {
    show(a, text, true);
}

}  // namespace tolva::app::window
