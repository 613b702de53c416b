#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/buffer_testing.h"
#include "editor/editor.h"

// Texts with selections drawn into them, for the tests of editing operations:
// "|" is a caret, "«" an anchor and "»" a head, so "«ab»" selects forwards
// and "»ab«" backwards. Offsets are those of the text with its breaks folded.
namespace tolva::editor::testing {

struct DrawnText {
    std::string text;  // without the marks, breaks as written
    std::vector<Sel> sels;
};

inline DrawnText parseMarks(std::string_view s) {
    DrawnText out;
    int64_t folded = 0;  // offset in the text with CR LF folded to one byte
    int64_t anchor = -1, head = -1;
    int64_t id = 1;
    auto flush = [&] {
        if (anchor >= 0 && head >= 0) {
            out.sels.push_back({anchor, head, -1, id++});
            anchor = head = -1;
        }
    };
    for (size_t i = 0; i < s.size();) {
        if (s.substr(i).starts_with("|")) {
            out.sels.push_back({folded, folded, -1, id++});
            i += 1;
        } else if (s.substr(i).starts_with("«")) {
            anchor = folded;
            flush();
            i += std::string_view("«").size();
        } else if (s.substr(i).starts_with("»")) {
            head = folded;
            flush();
            i += std::string_view("»").size();
        } else {
            const bool crlf = s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
            out.text.push_back(s[i]);
            if (!crlf) folded++;
            i++;
        }
    }
    std::sort(out.sels.begin(), out.sels.end(),
              [](const Sel& a, const Sel& b) { return a.start() < b.start(); });
    return out;
}

// The editor's text with its selections drawn in.
inline std::string showMarks(const Editor& e) {
    std::string text = e.view.text.String();
    std::vector<std::pair<int64_t, std::string>> marks;
    for (const Sel& s : e.sels) {
        if (s.empty()) {
            marks.emplace_back(s.head, "|");
        } else {
            marks.emplace_back(s.anchor, "«");
            marks.emplace_back(s.head, "»");
        }
    }
    std::stable_sort(marks.begin(), marks.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [at, mark] : marks)
        text.insert(static_cast<size_t>(at), mark);
    return text;
}

// An editor on a new buffer holding the drawn text.
inline std::unique_ptr<Editor> drawnEditor(std::string_view s, const Language* language = nullptr) {
    DrawnText m = parseMarks(s);
    auto e = std::make_unique<Editor>();
    e->view.buf = NewBuffer(m.text);
    e->view.buf->SetLanguage(language);
    e->sync();
    if (!m.sels.empty()) e->sels = m.sels;
    return e;
}

// One run of an operation: the drawn text before, the drawn text after and
// whether the operation says it acted.
struct DrawnCase {
    std::string before;
    std::string after;
    bool acted = true;
};

// Runs `op` on a fresh editor for each case, after `setup` when given.
inline void expectDrawn(const std::vector<DrawnCase>& cases, const std::function<bool(Editor&)>& op,
                        const Language* language = nullptr,
                        const std::function<void(Editor&)>& setup = {}) {
    for (const DrawnCase& c : cases) {
        SCOPED_TRACE(c.before);
        auto e = drawnEditor(c.before, language);
        if (setup) setup(*e);
        EXPECT_EQ(op(*e), c.acted);
        EXPECT_EQ(showMarks(*e), c.after);
    }
}

}  // namespace tolva::editor::testing
