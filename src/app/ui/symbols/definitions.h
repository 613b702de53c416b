#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/symbols/symbol.h"

// Go to definition over the symbol scanner: each document's symbols cached
// per buffer version and language, the definitions of a name, the jump or
// the quick panel of several. UI thread.
namespace tolva::app::symbols {

// A definition: the document and the byte offset of its name.
struct Definition {
    std::shared_ptr<Doc> d;
    int64_t at = 0;
};

// A document's symbols and what they were scanned from (`Doc::symbols`);
// the zero entry is empty and stale.
struct SymbolCache {
    bool made = false;
    uint64_t version = 0;
    const editor::Language* lang = nullptr;
    std::vector<Symbol> syms;
};

// The symbols of `d`, scanned again when its buffer's version or language
// changed since the last call.
const std::vector<Symbol>& cachedSymbols(Doc& d);

// The definitions (level 0) named exactly `name` in `d`, in order.
std::vector<Definition> definitionsIn(Doc& d, std::string_view name);

// The definition of the word at byte `offset` of `d`: within `d`, else in
// the window's other text tabs, group by group and tab by tab. One is shown,
// several are offered in the quick panel, none is told in a notice; no word
// does nothing.
void gotoDefinition(App& a, Doc& d, int64_t offset);

// Shows the definition's document with its caret at the name.
void showDefinition(App& a, const Definition& def);

}  // namespace tolva::app::symbols
