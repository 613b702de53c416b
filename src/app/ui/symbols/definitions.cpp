/*
 * Finds where the word at a text offset is defined and moves the caret there. gotoDefinition cuts
 * the word out of its line and looks it up in cached symbols; a single hit goes straight to
 * showDefinition, while several become panel rows that call it when picked. The symbol cache hangs
 * on each Doc and is compared with the buffer on every use, so edits need not invalidate it.
 */
#include "app/ui/symbols/definitions.h"

#include <string>

#include "app/messages.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/notices.h"
#include "app/services/fuzzy/item_scorers.h"
#include "app/services/fuzzy/rank.h"
#include "app/services/symbols/scanner.h"
#include "app/services/symbols/words.h"
#include "app/ui/panel/panel.h"
#include "platform/unicode/trim.h"

namespace tolva::app::symbols {
namespace {

constexpr int kListed = 100;

bool isTextTab(const Doc& d) {
    return d.kind == DocKind::text;
}

panel::Item definitionRow(App& a, const Definition& def) {
    // The buffer is not tested here: definitions come from cachedSymbols, which has none for a
    // document without a buffer.
    editor::Buffer& b = *def.d->state.Document;
    const editor::Pos pos = b.Pos(def.at);
    panel::Item row;
    row.label = std::string(platform::unicode::trimSpace(b.Line(pos.Line)));
    row.detail = def.d->name(Messages()) + ":" + std::to_string(pos.Line + 1);
    // Weak references keep a waiting row from holding the window or the document alive; if either
    // is gone, picking it does nothing.
    row.pick = [weakApp = a.weak_from_this(), weakDoc = std::weak_ptr(def.d), at = def.at] {
        const auto w = weakApp.lock();
        auto d = weakDoc.lock();
        if (w && d) showDefinition(*w, {std::move(d), at});
    };
    return row;
}

void offer(App& a, const std::vector<Definition>& defs) {
    std::vector<panel::Item> rows;
    rows.reserve(defs.size());
    for (const Definition& def : defs)
        rows.push_back(definitionRow(a, def));
    panel::Panel p;
    p.list = [rows = std::move(rows)](std::string_view query) -> panel::Rows {
        return fuzzy::rankTop(rows, kListed, fuzzy::byLabel(query));
    };
    p.stale = true;
    panel::openPanel(a, std::move(p));
}

}  // namespace

const std::vector<Symbol>& cachedSymbols(Doc& d) {
    if (!d.symbols) d.symbols = std::make_shared<SymbolCache>();
    SymbolCache& e = *d.symbols;
    // Resetting the entry clears made as well, so a buffer set later is scanned whatever its
    // version.
    if (!d.state.Document) {
        e = {};
        return e.syms;
    }
    editor::Buffer& b = *d.state.Document;
    auto [text, version] = b.textAndVersion();
    const editor::Language* lang = b.Language();
    // The made flag tells the zero entry from a real scan of version 0 without a language.
    if (!e.made || e.version != version || e.lang != lang)
        e = {true, version, lang, symbols(lang, text)};
    return e.syms;
}

std::vector<Definition> definitionsIn(Doc& d, std::string_view name) {
    std::vector<Definition> defs;
    for (const Symbol& s : cachedSymbols(d))
        if (s.level == 0 && s.name == name) defs.push_back({d.shared_from_this(), s.at});
    return defs;
}

void gotoDefinition(App& a, Doc& d, int64_t offset) {
    if (!d.state.Document) return;
    editor::Buffer& b = *d.state.Document;
    const editor::Language* lang = b.Language();
    const editor::Pos p = b.Pos(offset);
    const std::string line = b.Line(p.Line);
    // Without a language there are no extra word characters.
    const std::string word(wordAt(line, p.Col, lang ? std::string_view(lang->WordChars) : ""));
    if (word.empty()) return;
    std::vector<Definition> defs = definitionsIn(d, word);
    if (defs.empty()) {
        for (const auto& g : a.groups)
            for (const auto& other : g->docs)
                if (other.get() != &d && isTextTab(*other) && other->state.Document)
                    for (Definition& def : definitionsIn(*other, word))
                        defs.push_back(std::move(def));
    }
    if (defs.empty()) return window::notify(a, StatusNoDefinition(word));
    if (defs.size() == 1) return showDefinition(a, defs.front());
    offer(a, defs);
}

void showDefinition(App& a, const Definition& def) {
    // A panel row may be picked after its document has lost its buffer.
    if (!def.d || !def.d->state.Document) return;
    a.show(def.d);
    def.d->state.GoTo(def.d->state.Document->Pos(def.at));
}

}  // namespace tolva::app::symbols
