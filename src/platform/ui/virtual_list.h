#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/ui/element.h"

namespace tolva::platform::ui {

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

// The rows of a virtual list. Only the rows in view (and `overscan` pixels
// around it) are built.
struct ListRows {
    std::size_t count = 0;
    float rowHeight = 0;                // every row this high, or:
    FnRef<float(std::size_t)> height;   // each row's height
    FnRef<El(std::size_t)> build;       // the row's element
    FnRef<Key(std::size_t)> key;        // its identity (default: the list's key and index)
    FnRef<bool(std::size_t)> isHeader;  // section headers stay pinned at the top
    std::ptrdiff_t scrollTo = -1;       // this row is scrolled into view (nearest edge)
    float overscan = 64;
};

// A vertical scroll view keyed `key` holding the rows.
El virtualList(Key key, const ListRows& rows);

}  // namespace tolva::platform::ui
