#pragma once

#include <vector>

#include "app/model/theme/scheme.h"
#include "app/model/workspace/window.h"
#include "editor/syntax/languages.h"

// The fixed-list pickers: the command palette, the colour-scheme picker
// (previewing each scheme on the whole interface) and the syntax picker of
// the current document; the shared list of syntaxes. UI thread.
namespace tolva::app::panel {

// Every captioned command the window enables, in table order, in the
// interface language and matched in English too, with its key; then one
// "Set Syntax: …" row per syntax.
void showCommandPalette(App& a);
// The schemes in display order, opening on the window's own; moving
// previews without saving, Escape puts the scheme keys back, Enter saves.
void showSchemes(App& a);
// The syntaxes, opening on the current document's; nothing without one.
void showSyntaxes(App& a);

// None (plain text), then every built-in language in registry order.
std::vector<const editor::Language*> syntaxes();
// Sets the current document's language (none: plain text).
void setSyntax(App& a, const editor::Language* language);
// Makes `s` the window's scheme and saves the settings.
void setScheme(App& a, const theme::Scheme& s);
// The window's scheme of the latest frame, else the settings' for a light
// interface.
const theme::Scheme& currentScheme(const App& a);

}  // namespace tolva::app::panel
