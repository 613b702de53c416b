#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "app/model/workspace/document.h"

namespace tolva::app::symbols {

// What a part keeps per document outside the document itself: one `T` per
// open document, made on first use and dropped once the document has gone.
// A document not held by a shared_ptr gets a fresh `T` on every call. UI
// thread.
template <class T>
class DocTable {
public:
    T& of(Doc& d) {
        std::erase_if(rows_, [](const Row& r) { return r.doc.expired(); });
        for (Row& r : rows_)
            if (r.at == &d) return *r.value;
        rows_.push_back({d.weak_from_this(), &d, std::make_unique<T>()});
        return *rows_.back().value;
    }

    // The value of `d` when it has one.
    T* find(const Doc& d) {
        for (Row& r : rows_)
            if (r.at == &d && !r.doc.expired()) return r.value.get();
        return nullptr;
    }

private:
    struct Row {
        std::weak_ptr<Doc> doc;
        const Doc* at = nullptr;
        std::unique_ptr<T> value;
    };
    std::vector<Row> rows_;
};

}  // namespace tolva::app::symbols
