/*
 * Puts the toolkit's widgets into one tree, with a small model beside it that supplies the values
 * they show. The constructor fills the menu bar once; build then lays out the rows from the
 * current fields, so a field changed between two builds shows in the second. Sizes and the line
 * colour come from the context's theme, which lets one form serve for different themes.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/menu_bar.h"
#include "platform/ui/widgets/scroll_view.h"
#include "platform/ui/widgets/select.h"
#include "platform/ui/widgets/text_input.h"
#include "platform/ui/widgets/toggle_switch.h"

// The widget sheet of the screenshot tests: a form holding every widget, drawn
// under a theme and judged by eye.
namespace tolva::platform::ui::widgets {

inline const std::vector<std::string> kFormLanguages = {"C++", "Go", "Markdown", "Python", "Rust"};

// The model of a form holding every widget.
struct WidgetForm {
    std::string name = "notes.txt";
    std::string empty;
    std::string combo = "Py";
    // Index into kFormLanguages, so it has to stay below that list's size; the initial 1 selects
    // "Go". The combo field above holds text instead, and "Py" is not itself an entry of the list.
    std::size_t language = 1;
    std::size_t align = 0;
    bool wrap = true, minimap = false, bold = true;
    std::string page = "general";
    MenuBar bar;
    MessageBoxes boxes;

    WidgetForm() {
        MenuModel m;
        for (const char* title : {"File", "Edit", "View", "Goto", "Project"}) {
            MenuBarItem it;
            it.label = title;
            // Each title gets a submenu of one entry, so no menu in the bar is empty.
            it.submenu.emplace_back().label = "Item";
            m.items.push_back(std::move(it));
        }
        bar.install(std::move(m));
    }

    // The select's callback captures this and writes language, so the form must stay at the same
    // address for as long as the built tree can call it. The buttons with empty callbacks are
    // there for their looks alone.
    El build(Context& c) {
        const Theme& t = c.theme();
        const Segment segments[] = {{.text = "Left"}, {.text = "Center"}, {.text = "Right"}};
        // The first string of each pair is the id that page is matched by, the second the label;
        // page starts as "general".
        const SideEntry pages[] = {
            {"general", "General"}, {"fonts", "Fonts"}, {"keys", "Shortcuts"}};
        // Thirty lines overflow the 160 high scroll view below: the 29 gaps of 2 take 58 of it,
        // which would leave about 3 px a line. So the sheet shows a scroll bar too.
        El lines = column().gap(2);
        for (int i = 0; i < 30; ++i)
            lines.child(text("Line " + std::to_string(i + 1)).color(t.mutedText));
        El form =
            column()
                .gap(t.spacing * 3)
                .padding(t.spacing * 4)
                .grow()
                .child(row()
                           .gap(t.spacing * 2)
                           .child(button(c, "save", "Save", [] {}, {.primary = true}))
                           .child(button(c, "cancel", "Cancel", [] {}))
                           .child(button(c, "off", "Disabled", [] {}, {.disabled = true}))
                           .child(button(c, "delete", "Delete", [] {}, {.destructive = true}))
                           .child(toggleButton(c, "bold", "Bold", bold))
                           .child(bareButton(c, "bare", text("Bare"), [] {})))
                .child(row()
                           .gap(t.spacing * 2)
                           .child(textInput(c, "name", name, {.label = "Name"}).el)
                           .child(textInput(c, "empty", empty,
                                            {.placeholder = "Search files", .invalid = true})
                                      .el))
                .child(row()
                           .gap(t.spacing * 2)
                           .child(select(c, "lang", kFormLanguages, kFormLanguages[language],
                                         [this](std::size_t i) { language = i; }))
                           .child(comboBox(c, "combo", combo, kFormLanguages).el))
                .child(row()
                           .gap(t.spacing * 4)
                           .child(toggleSwitch(c, "wrap", wrap, "Word wrap"))
                           .child(toggleSwitch(c, "minimap", minimap, "Minimap"))
                           .child(segmented(c, "align", segments, align)))
                .child(row()
                           .gap(t.spacing * 4)
                           .child(sideList(c, "pages", page, pages).width(160))
                           .child(scrollView(c, "lines", lines, {.maxHeight = 160}).width(240)));
        boxes.build(c, "message");
        return column().child(bar.build(c, "bar")).child(form);
    }
};

}  // namespace tolva::platform::ui::widgets
