#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "app/ui/effects/fx_state.h"

// What the effects of one window remember of each document it paints. UI
// thread.
namespace tolva::app {

struct App;
struct Doc;

namespace effects {

// The caret effect's and the typing effect's memory of one document.
struct DocFx {
    CaretFx caret;
    RampageFx rampage;
};

// The memory of every document a window paints, keyed by the document. An
// entry goes with its document: a document that has died or left the window
// is dropped when another's entry is made, so opening and closing tabs does
// not grow it, and a new document at a dead one's address starts afresh.
class WindowFx {
public:
    // The memory of `d`, a document `a` shows; made zero on first use.
    DocFx& of(const App& a, const Doc& d);
    // How many documents are remembered (tests read it).
    std::size_t size() const { return docs_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Doc> doc;
        DocFx fx;
    };
    // Drops the entries of documents that died or that `a` no longer holds.
    void prune(const App& a);

    std::map<const Doc*, Entry> docs_;
};

}  // namespace effects
}  // namespace tolva::app
