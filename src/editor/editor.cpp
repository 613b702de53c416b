#include "editor/editor.h"

#include <algorithm>

#include "editor/languages.h"

namespace tolva::editor {

void editor::setSels(std::vector<sel> next, uint8_t revealLevel) {
    if (next != sels) {
        suggestion.clear();
        selUndo.push_back(sels);
        if (selUndo.size() > kMaxSelUndo) selUndo.erase(selUndo.begin());
        selRedo.clear();
    }
    mergeSels(next);
    if (next.empty()) next.push_back(sel{0, 0, -1, nextID++});
    sels = std::move(next);
    if (revealLevel != 0) reveal = std::max(reveal, revealLevel);
    blinkAgain = true;
    autoclosed.clear();
    wholeWord = false;
    addStack.clear();
    larged.clear();
}

std::string editor::wordChars() const {
    if (!view.buf) return {};
    const Language* language = view.buf->Language();
    return language ? language->WordChars : std::string();
}

std::string editor::selectedText() const {
    std::string out;
    bool first = true;
    for (const sel& s : sels) {
        if (s.empty()) continue;
        if (!first) out += '\n';
        out += view.text.Slice(s.start(), s.end());
        first = false;
    }
    return out;
}

}  // namespace tolva::editor
