#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/settings_dialog/env.h"

// The four pages of the settings dialog built here, each adding its blocks
// to the page column, and what they are built from. UI thread.
namespace tolva::app {

// General: language, fallback encoding, the settings file.
void generalPage(const DialogEnv& e, ui::Context& c, ui::El column);
// Appearance: colour mode, layout style, file icons, the two theme sections.
void appearancePage(const DialogEnv& e, ui::Context& c, ui::El column);
// Fonts: the interface, content and terminal sections and the preview.
void fontsPage(const DialogEnv& e, ui::Context& c, ui::El column);
// Editor: display, indentation, on save, git, diff layout.
void editorPage(const DialogEnv& e, ui::Context& c, ui::El column);

// --- general_page.cpp ---

// A language the interface can speak: its tag and its name in itself.
struct InterfaceLanguage {
    std::string tag;
    std::string autonym;
};
// The catalog's languages in its order, each named in itself by the
// platform's locale data (the tag when it has no name for it).
std::span<const InterfaceLanguage> interfaceLanguages();
// The index of the language option `language` shows: 0 (Follow System) for
// "system" or a tag that normalises to none of `languages`, else 1 + its
// position.
std::size_t languageOption(std::string_view language, std::span<const InterfaceLanguage> languages);
// The fallback encoding's shown text: the title of the encoding named so
// ignoring case, else of Western (Windows 1252).
std::string fallbackShown(const Messages& m, std::string_view name);

// --- appearance_page.cpp ---

// "system", "light", "dark".
std::span<const std::string_view> appearanceModes();
// The miniature of a scheme in its card: three lines of token-coloured bars.
ui::El themePicture(const theme::Scheme& s);

// --- fonts_page.cpp ---

// The family list of the Fonts page, built from one listing of `text` on
// the first call of the run and kept on `t`: monospaced first, or all.
const std::vector<std::string>& fontNames(Tolva& t, platform::text::TextSystem& text,
                                          bool monoFirst);
// The shortest decimal text that reads back as the same float ("13", "13.5").
std::string sizeText(float size);

// --- editor_page.cpp ---

// The lists the White Space options store, in option order: None, In
// Selection, Trailing, All.
std::span<const std::vector<std::string>> whiteSpaceChoices();
// The option a stored list shows: the first choice of the same display mode.
std::size_t whiteSpaceOption(std::span<const std::string> drawWhiteSpace);

}  // namespace tolva::app
