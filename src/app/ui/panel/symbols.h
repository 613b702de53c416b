#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/slots/symbol_slots.h"
#include "app/services/symbols/symbol.h"
#include "app/ui/panel/goto_files.h"
#include "app/ui/panel/panel.h"
#include "editor/document/buffer.h"
#include "platform/shell/background.h"

// The "@" part of a go-to query: the symbols of the current document or of
// the file the part before "@" resolves to, read on a task when that file is
// not open. UI thread but `readSymbols`.
namespace tolva::app::panel {

using Symbol = symbols::Symbol;

// The symbol source of one open go-to panel.
struct SymbolFile {
    // The open document whose symbols are listed.
    std::weak_ptr<Doc> d;
    // The file whose symbols are read from disk, its buffer and symbols.
    std::string path;
    std::shared_ptr<editor::Buffer> buf;
    std::vector<Symbol> syms;
    // Raised whenever the source changes; a result of another value is dropped.
    uint64_t gen = 0;
    bool loading = false;
    // The file query last resolved, against which `rev` of the panel's
    // entries, and what it found.
    std::string resolvedName;
    int resolvedRev = -1;
    std::weak_ptr<Doc> resolvedD;
    std::string resolvedPath;
    bool resolvedHit = false;
};

// The rows of file part `file` and symbol part `sym`; none when it cannot
// list (no file, not a text document, still loading or refused). `asker` is
// the panel listing; it is marked loading while the read runs and stale when
// it ends, if still open.
Rows symbolList(App& a, std::string_view file, std::string_view sym,
                const std::shared_ptr<SymbolFile>& sf, GotoCache& cache,
                const std::shared_ptr<Panel>& asker);

// The buffer of a text file in a known language, with that language; none
// when it cannot be examined, is larger than 16 MiB, has no language, is not
// a regular file, is an image or binary, or cannot be read. Any thread.
std::shared_ptr<editor::Buffer> readSymbols(const std::string& path);
inline constexpr int64_t kMaxSymbolFile = int64_t(16) << 20;

// One caret at `p`, then the `n` bytes after it selected, caret at the end.
void selectSymbol(Doc& d, editor::Pos p, int64_t n);

}  // namespace tolva::app::panel
