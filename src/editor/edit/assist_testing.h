#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "editor/syntax/languages.h"

// Helpers for tests of the editing assists.
namespace tolva::editor::testing {

// An editor caught up with a new buffer holding `text`, in the language named
// (plain text for an empty name), with the selections given (one caret at 0
// when none).
inline Editor editorWith(std::string text, std::string_view language = {},
                         std::vector<Sel> sels = {}) {
    auto buf = NewBuffer(std::move(text));
    if (!language.empty()) buf->SetLanguage(LanguageNamed(language));
    Editor e;
    e.view.buf = std::move(buf);
    e.sync();
    if (!sels.empty()) {
        for (Sel& s : sels)
            s.id = e.nextID++;
        e.sels = std::move(sels);
    }
    return e;
}

inline Sel caret(int64_t at) {
    return {at, at, -1, 0};
}
inline Sel range(int64_t anchor, int64_t head) {
    return {anchor, head, -1, 0};
}

inline std::vector<int64_t> heads(const Editor& e) {
    std::vector<int64_t> out;
    for (const Sel& s : e.sels)
        out.push_back(s.head);
    return out;
}

}  // namespace tolva::editor::testing
