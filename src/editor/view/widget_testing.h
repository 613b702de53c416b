/*
 * Runs one editor in a headless 800 by 600 window, with shortcuts for finding its element and
 * sending it input. For each build the harness calls back into the struct, which runs the host
 * function and then View, so options set by the host hold in that same build.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "editor/state.h"
#include "editor/view/element_key.h"
#include "editor/view/widget.h"
#include "platform/ui/harness.h"

namespace tolva::editor::testing {

// One editor filling a headless window; `host` may change the state's
// options before every build.
struct EditorWindow {
    explicit EditorWindow(std::string text = {}, std::function<void(State&)> host = {})
        : host(std::move(host)) {
        if (!text.empty()) s.Document = NewBuffer(text);
        // The callback keeps `this`, so the struct must stay where it was constructed.
        h = std::make_unique<platform::ui::Harness>(
            [this](platform::ui::Context& c) {
                // The member is meant; the parameter of the same name has been moved from.
                if (this->host) this->host(s);
                return platform::ui::column().child(View(c, s).grow());
            },
            platform::ui::Size{800, 600});
    }

    Editor& e() { return *s.editor; }
    std::string text() { return s.Document->Snapshot().Text().String(); }
    platform::ui::Key key(platform::ui::Key name) { return scopedKey(e(), name); }
    // The editor's element.
    platform::ui::Rect rect() { return h->rect(elementKey(e())); }
    // A window point over the text at the offset's caret.
    platform::ui::Point at(int64_t offset) {
        // The offset must have a caret place, so not one on a hidden line.
        const auto [box, ok] = s.Rect(offset);
        const platform::ui::Rect r = rect();
        return {r.x + box.x + 1, r.y + box.y + box.h / 2};
    }
    void focus() { h->click(at(0)); }
    const platform::ui::AccessNode* node() {
        auto found = h->accessibility().findByRole(platform::ui::Role::Document);
        return found.empty() ? nullptr : found[0];
    }

    // Members are destroyed in reverse order, so the harness goes before the state and the host
    // function that its callback uses.
    State s;
    std::function<void(State&)> host;
    std::unique_ptr<platform::ui::Harness> h;
};

}  // namespace tolva::editor::testing
