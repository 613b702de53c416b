/*
 * Closes documents, asking first about modified ones, and takes the tabs that show them along.
 * closeDoc removes a clean document at once; otherwise it finishes in the message box's callback,
 * and for Save in a second callback after saving. These callbacks hold weak pointers and look up
 * the document and its window again, since either may have gone or changed meanwhile. remove is
 * the common end: takeOut detaches the document, closeViewsOf follows its views, and the watches
 * are synced last.
 */
#include "app/services/closing/close.h"

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/services/saving/save.h"
#include "app/services/slots/services.h"

namespace tolva::app {
namespace {

namespace widgets = platform::ui::widgets;

// Steps 1 to 4 of removing: out of the window, the search, the closed list,
// the memory. False when the window did not hold `d`.
bool takeOut(App& a, const std::shared_ptr<Doc>& d) {
    // Taking comes first and gates the rest, so removing a document the window no longer holds
    // records no path and releases nothing.
    if (!a.take(d)) return false;
    const CloseSlots& slots = a.services().close;
    if (d->kind == DocKind::results && slots.stopSearch) slots.stopSearch(a, d);
    if (!d->path.empty()) a.closed.push_back(d->path);
    if (slots.release) slots.release(a, d);
    return true;
}

bool showsDoc(const Doc& view, const Doc& d) {
    return (view.comparison && view.comparison->shows(d)) ||
           (view.preview && view.preview->shows(d));
}

void closeViewsOf(Tolva& t, const std::shared_ptr<Doc>& d) {
    // A list of documents gone instead of nested calls: a chain of views of
    // views costs no stack.
    std::vector<std::shared_ptr<Doc>> gone{d};
    // gone grows inside this loop, so it is walked by index; push_back could invalidate iterators.
    // A view joins only after takeOut removed it, so views showing one another do not loop
    // forever.
    for (size_t i = 0; i < gone.size(); ++i) {
        auto wins = t.wins;
        for (auto& w : wins) {
            for (auto& e : w->allDocs()) {
                if (showsDoc(*e, *gone[i]) && takeOut(*w, e)) gone.push_back(e);
            }
        }
    }
}

widgets::MessageBox saveChangesBox(const Doc& d) {
    widgets::MessageBox box;
    box.type = widgets::MessageType::Question;
    box.message = DialogSaveChanges(d.name(Messages()));
    // The order must match CloseChoice, whose values serve below as indexes into this list.
    box.buttons = {ButtonSave(), ButtonDontSave(), ButtonCancel()};
    box.defaultButton = int(CloseChoice::save);
    box.cancelButton = int(CloseChoice::cancel);
    box.destructive = {int(CloseChoice::dontSave)};
    return box;
}

}  // namespace

void closeDoc(App& a, const std::shared_ptr<Doc>& d) {
    closeDoc(a, d, [](bool) {});
}

void closeDoc(App& a, const std::shared_ptr<Doc>& d, std::function<void(bool goOn)> then) {
    if (!d->dirty()) {
        remove(a, d);
        return then(true);
    }
    // Without a box to ask in, or with its question already open, `d` stays
    // and closing others goes on.
    const auto& ask = a.services().save.messageBox;
    if (d->prompting || !ask) return then(true);
    // Set before asking, so that even an answer given during the call clears it afterwards.
    d->prompting = true;
    std::weak_ptr<Doc> weak = d;
    ask(a, saveChangesBox(*d), [window = a.weak_from_this(), weak, then](Result<int> button) {
        auto d = weak.lock();
        if (!d) return then(true);
        d->prompting = false;
        auto w = window.lock();
        if (!w) return then(false);
        // The tab left this window while the box was open, so the answer is dropped and closing
        // others goes on.
        if (!w->groupOf(d.get())) return then(true);
        if (!button || *button == int(CloseChoice::cancel)) return then(false);
        if (*button == int(CloseChoice::dontSave)) {
            remove(*w, d);
            return then(true);
        }
        if (*button != int(CloseChoice::save)) return then(false);
        saveThen(*w, d, d->encoding(), [app = w->tolva, weak, then](bool written) {
            auto d = weak.lock();
            auto l = app.lock();
            if (!written || !d || !l) return then(false);
            // The tab may have moved during the save, so its present holder is searched for
            // instead of using the window that asked.
            for (const auto& holder : l->wins) {
                if (holder->groupOf(d.get())) {
                    remove(*holder, d);
                    break;
                }
            }
            then(true);
        });
    });
}

void closeCurrent(App& a) {
    if (auto d = a.current()) return closeDoc(a, d);
    for (const auto& g : a.groups) {
        if (!g->docs.empty()) return;
    }
    if (a.win) a.win->close();
}

void remove(App& a, const std::shared_ptr<Doc>& d) {
    if (!takeOut(a, d)) return;
    auto t = a.tolva.lock();
    if (!t) return;
    closeViewsOf(*t, d);
    t->slots.syncDocWatches(*t);
}

void closeViews(App& a, const std::shared_ptr<Doc>& d) {
    if (auto t = a.tolva.lock()) closeViewsOf(*t, d);
}

}  // namespace tolva::app
