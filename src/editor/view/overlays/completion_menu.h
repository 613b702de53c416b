#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edit/completion.h"
#include "editor/syntax/theme.h"
#include "editor/syntax/token.h"
#include "platform/text/style.h"
#include "platform/ui/element.h"

namespace tolva::platform::ui {
class Context;
}

// The completion menu under the word being completed: its part model, the
// built-in builder and the overlay it lives in.
namespace tolva::editor {

class Editor;

// The glyph of a completion kind's rows and the token kind whose colour
// paints it.
std::string_view completionIcon(CompletionKind kind);
TokenKind completionToken(CompletionKind kind);

// The matching items in display order, read in place from the editor's list.
class CompletionMatches {
public:
    CompletionMatches(const std::vector<Completion>& items, const std::vector<size_t>& order)
        : items_(items), order_(order) {}

    size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    const Completion& operator[](size_t i) const { return items_[order_[i]]; }

    class Iterator {
    public:
        Iterator(const CompletionMatches& m, size_t i) : m_(&m), i_(i) {}
        const Completion& operator*() const { return (*m_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const CompletionMatches* m_;
        size_t i_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    const std::vector<Completion>& items_;
    const std::vector<size_t>& order_;
};

// What the completion menu shows, made for each build of it; a builder
// chooses an item or asks to close, and the menu acts after the builder.
class CompletionMenu {
public:
    // `menu` is the key of the menu's element, which the rows are keyed in.
    CompletionMenu(platform::ui::Context& context, Editor& editor, platform::ui::Key menu = {})
        : c(context), ed(editor), menu_(menu) {}

    platform::ui::Context& c;
    Editor& ed;
    // The match the builder chose; -1 none.
    int64_t chosen = -1;
    bool closing = false;

    // Cheap enough to call every build: nothing is copied.
    CompletionMatches Items() const;
    int64_t Selected() const;
    const std::string& Prefix() const;
    // The built-in row of match `i`: a list item, selected when it is the
    // selected match and then scrolled into view once; a click chooses it.
    platform::ui::El Item(int64_t i);
    // Chooses match `i`; ignored outside the matches.
    void Choose(int64_t i);
    void Close();
    const platform::text::TextStyle& Font() const;
    float LineHeight() const;
    const editor::Theme& Theme() const;

private:
    platform::ui::Key menu_;
};

// The most rows the built-in menu builds; the matches past them are still
// reached with the arrow keys.
inline constexpr size_t kMaxCompletionRows = 200;

// The built-in menu: a row per match (icon, label, detail), the selected
// match's documentation below.
void DefaultCompletions(platform::ui::Context& c, platform::ui::El el, CompletionMenu& menu);

// The menu overlay below `anchor` (the box at the word's start), filled by
// the host's builder or the built-in one; a choice is accepted and a close
// closes the menu, after the builder. Call while the editor is completing.
void buildCompletions(Editor& e, platform::ui::Context& c, platform::ui::El anchor);

}  // namespace tolva::editor
