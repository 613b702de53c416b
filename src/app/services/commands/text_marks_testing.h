#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/state.h"

// Texts with their selections written in: "|" is a caret, "[" the anchor and
// "]" the head of a selection (a backward one has "]" first).
namespace tolva::app::marks {

struct Marked {
    std::string text;
    std::vector<editor::Selection> sels;
};

inline Marked parseMarks(std::string_view s) {
    Marked m;
    int64_t pending = -1;
    char pendingMark = 0;
    for (char c : s) {
        const auto at = static_cast<int64_t>(m.text.size());
        if (c == '|') {
            m.sels.push_back({at, at});
        } else if ((c == '[' || c == ']') && pending < 0) {
            pending = at;
            pendingMark = c;
        } else if (c == '[' || c == ']') {
            m.sels.push_back(pendingMark == '[' ? editor::Selection{pending, at}
                                                : editor::Selection{at, pending});
            pending = -1;
        } else {
            m.text += c;
        }
    }
    return m;
}

inline std::string renderMarks(std::string_view text, const std::vector<editor::Selection>& sels) {
    std::string out;
    for (size_t i = 0; i <= text.size(); ++i) {
        const auto at = static_cast<int64_t>(i);
        for (const editor::Selection& s : sels) {
            if (s.Empty() && s.Head == at) out += '|';
            if (!s.Empty() && s.Head == at && s.Head < s.Anchor) out += ']';
            if (!s.Empty() && s.Anchor == at) out += '[';
            if (!s.Empty() && s.Head == at && s.Head > s.Anchor) out += ']';
        }
        if (i < text.size()) out += text[i];
    }
    return out;
}

// A state over a new buffer of the marked text with its selections.
inline editor::State markedState(std::string_view marked) {
    Marked m = parseMarks(marked);
    editor::State st;
    st.Document = editor::NewBuffer(m.text);
    if (!m.sels.empty()) st.SetSelections(m.sels);
    return st;
}

inline std::string rendered(editor::State& st) {
    return renderMarks(st.Document->String(), st.Selections());
}

}  // namespace tolva::app::marks
