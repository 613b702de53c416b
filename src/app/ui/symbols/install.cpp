/*
 * Connects go to definition and the symbol lists to callback slots, so their callers reach the
 * scanner and the cache without naming them.
 */
#include "app/ui/symbols/install.h"

#include "app/services/slots/services.h"
#include "app/services/symbols/scanner.h"
#include "app/ui/panel/symbols.h"
#include "app/ui/symbols/definitions.h"

namespace tolva::app::symbols {

void installSymbols(window::WindowSlots& slots, const std::shared_ptr<App>& a) {
    // The weak pointer keeps the slot from holding the window alive; once it is gone the call does
    // nothing.
    slots.gotoDefinition = [weak = std::weak_ptr(a)](Doc& d, int64_t offset) {
        if (const auto w = weak.lock()) gotoDefinition(*w, d, offset);
    };
}

void wireSymbols(Services& services) {
    panel::SymbolSlots& s = services.symbols;
    s.cachedSymbols = [](Doc& d) { return cachedSymbols(d); };
    s.symbols = [](const editor::Language& lang, const rope::Text& text) {
        return symbols(&lang, text);
    };
}

}  // namespace tolva::app::symbols
