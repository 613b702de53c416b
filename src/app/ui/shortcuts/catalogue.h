#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"

// The shortcuts page's catalogue: every command in one of 15 titled groups,
// each under the name the page shows. It decides which commands the page
// lists, in which order shared keys are looked for and how a command that
// owns a key is named. Built once at package initialisation, read-only on the
// UI thread afterwards; names are formatted on demand in the locale asked.
namespace tolva::app {

// A name in the locale of the messages given.
using LabelFn = std::function<std::string(const Messages&)>;

struct Shortcut {
    // A command id, bare or with its argument ("show_panel find").
    std::string id;
    LabelFn name;
};

struct ShortcutGroup {
    LabelFn title;
    std::vector<Shortcut> items;
};

// A command as the page names it: its entry's name and group title, or for
// an id outside the catalogue, the id itself twice.
struct ShortcutName {
    LabelFn name;
    LabelFn group;
};

// Builds the catalogue from the command families' tables (encodings, line
// endings, layouts, layout styles, cursor styles, file icon sets); a second
// call does nothing. Package initialisation.
void initShortcuts();
// The 15 groups in display order (empty before initShortcuts).
std::span<const ShortcutGroup> shortcutGroups();
// The first entry of `id` in catalogue order, else the id as its own name.
ShortcutName shortcutNamed(std::string_view id);

}  // namespace tolva::app
