#pragma once

#include <memory>
#include <string_view>

#include "app/ui/panel/goto_files.h"
#include "app/ui/panel/panel.h"
#include "app/ui/panel/symbols.h"

// Go to file, line and symbol: one picker whose query picks the mode. A
// query with "@" lists symbols, one starting with ":" goes to a line of the
// current document, anything else ranks the window's recently used
// documents and project files, "name:line:col" opening the file there.
namespace tolva::app::panel {

// Opens the picker with `query` ("", ":" or "@" from the commands); the
// project is indexed anew first, and the new index lists by itself.
void showGoto(App& a, std::string_view query);

// The picker's rows for `query`; `asker` is the panel listing.
Rows gotoList(App& a, std::string_view query, const std::shared_ptr<SymbolFile>& sf,
              GotoCache& cache, const std::shared_ptr<Panel>& asker);

inline constexpr int kGotoRows = 100;

}  // namespace tolva::app::panel
