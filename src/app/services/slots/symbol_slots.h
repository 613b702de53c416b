#pragma once

#include <functional>
#include <vector>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/symbols/symbol.h"
#include "editor/document/buffer.h"
#include "platform/shell/background.h"

// The slots of the go-to panel's symbol part (ui/panel/symbols.h), held in
// the services record.
namespace tolva::app::panel {

using Symbol = symbols::Symbol;

// Where the symbols come from (the symbol index fills them); unset ones
// give no symbols.
struct SymbolSlots {
    // The symbols of an open document, cached by it.
    std::function<std::vector<Symbol>(Doc&)> cachedSymbols;
    // The symbols of a text in a language; any thread.
    std::function<std::vector<Symbol>(const editor::Language&, const rope::Text&)> symbols;
    // Runs a symbol read off the UI thread; unset: `background` on the
    // window's poster.
    std::function<void(App&, platform::shell::Step)> run;
};

}  // namespace tolva::app::panel
