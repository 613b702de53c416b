#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/ui/element.h"

namespace tolva::platform::ui {

class Context;

// A non-owning reference to a callable, valid while the call it is passed to runs.
template <class Sig>
class FnRef;

template <class R, class... A>
class FnRef<R(A...)> {
public:
    FnRef() = default;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, FnRef>) FnRef(F&& f)
        : obj_(const_cast<void*>(static_cast<const void*>(&f))), call_([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
          }) {}

    explicit operator bool() const { return call_ != nullptr; }
    R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

private:
    void* obj_ = nullptr;
    R (*call_)(void*, A...) = nullptr;
};

// Where a row scrolled to lies in the view.
enum class RowAlign : std::uint8_t { Nearest, Start, Center, End };

// The rows of a virtual list. Only the rows in view (and `overscan` pixels
// around it) are built. A row's height is, in order of preference: the
// list's `rowHeight`, `height(i)`, or its own content's, measured when it is
// first built (rows never built count as `estimate` high). Measured heights
// are kept by row key; while rows above the view change height, the first
// row in view stays where it is.
struct ListRows {
    std::size_t count = 0;
    float rowHeight = 0;               // every row this high, or:
    FnRef<float(std::size_t)> height;  // each row's height, or measured:
    float estimate = 24;               // the height of a row not yet measured
    // Changes when rows were inserted, removed or moved (not only added or
    // dropped at the end): heights are read again, measured ones by key.
    std::uint64_t revision = 0;
    FnRef<El(std::size_t)> build;       // the row's element
    FnRef<Key(std::size_t)> key;        // its identity (default: the list's key and index)
    FnRef<bool(std::size_t)> isHeader;  // section headers stay pinned at the top
    // The row's text as the first text element in it shows it. Given, the
    // rows' texts are selected with the pointer, from a press in one row to
    // the pointer in another (a double-click takes a word, and dragging on
    // whole words), and copied with Ctrl+C. A pointer held past the
    // view's edge scrolls it on, faster the farther out, and the selection
    // follows the rows coming into view.
    FnRef<std::string_view(std::size_t)> text;
    std::ptrdiff_t scrollTo = -1;  // this row is scrolled into view
    RowAlign align = RowAlign::Nearest;
    float overscan = 64;
};

// A vertical scroll view keyed `key` holding the rows. It scrolls in whole
// pixels however long the list, and takes PageUp, PageDown, Home and End
// from the element with the focus inside it (itself focusable).
El virtualList(Key key, const ListRows& rows);

// Where a virtual list is scrolled, as of its last build.
struct ListPosition {
    double offset = 0;  // of the view's top from the list's
    double total = 0;   // the height of every row
    float view = 0;     // the view's height
};
ListPosition listPosition(Context& c, Key list);
// Scrolls the list keyed `list` to `offset` (clamped) at its next build.
void scrollList(Context& c, Key list, double offset);

}  // namespace tolva::platform::ui
