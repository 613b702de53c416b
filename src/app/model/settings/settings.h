#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/model/keys/key_change.h"
#include "editor/state.h"
#include "platform/sys/read_file.h"
#include "platform/text/style.h"

// The user's preferences, one field per key of `settings.json`, with their
// defaults and the small readings the rest of the program takes of them. The
// application holds one record (`Tolva::set`) that every window shares; the
// file is read and written by codec.h and lifecycle.h. UI thread.
namespace tolva::app {

// The widest ruler column an editor shows.
inline constexpr int64_t kMaxRuler = 10000;

// The record; fields in the order the file lists its keys. Float fields are
// 32-bit, as the file keeps them.
struct Settings {
    std::string Language = "system";
    std::string Appearance = "system";
    std::string LightTheme = "GitHub Light";
    std::string DarkTheme = "GitHub Dark";
    std::string UIFont;
    float UIFontSize = 13;
    std::string ContentFont;
    float FontSize = 13;
    // When the file leaves it out: `content_font` and `font_size`.
    std::string TerminalFont;
    float TerminalFontSize = 13;
    bool WordWrap = true;
    // A new window opens with the files side bar.
    bool SideBar = true;
    float SideBarWidth = 220;
    // Percent of the height above the terminal dock, 20..85; not written when 0.
    float TerminalSplit = 68;
    int64_t TabSize = 4;
    // Columns as stored, any size; `display` shows those from 1 to 10,000.
    std::vector<int64_t> Rulers;
    std::vector<std::string> DrawWhiteSpace = {"selection"};
    bool LineNumbers = true;
    bool HighlightLine = false;
    bool DrawIndentGuides = true;
    bool ScrollPastEnd = true;
    std::string LayoutStyle = "compact";
    std::string FileIcons = "file-icons";
    bool ShowScrollBars = false;
    std::string CursorStyle = "bar";
    std::string TypingMode = "normal";
    float LinePaddingTop = 0;
    float LinePaddingBottom = 0;
    std::vector<std::string> FontOptions;
    // Absent leaves the choice to the document.
    std::optional<bool> TranslateTabsToSpaces;
    bool TrimTrailingWhiteSpaceOnSave = false;
    bool EnsureNewlineAtEOFOnSave = false;
    bool AutoComplete = true;
    bool DetectIndentation = true;
    std::string FallbackEncoding = "Western (Windows 1252)";
    bool DiffUnified = false;
    bool GitTreeView = false;
    std::string GitDiffTarget = "index";
    bool InlineBlame = true;
    // Absent applies the built-in lists; present, even empty, replaces them.
    std::optional<std::vector<std::string>> FolderExcludePatterns;
    std::optional<std::vector<std::string>> FileExcludePatterns;
    std::vector<KeyChange> Keys;
    // The legacy single scheme; `migrate` turns it into a theme and clears it.
    std::string ColorScheme;

    bool operator==(const Settings&) const = default;

    // The repairs after every read: font sizes of 0 or below become 13, a
    // terminal split outside 20..85 becomes 68, and a legacy `ColorScheme`
    // sets the appearance and theme of its built-in scheme ("system" for an
    // unknown name) and is cleared.
    void migrate();

    // "" for "system", else the canonical form of the tag ("" when `Language`
    // is not one).
    std::string locale() const;
    // Copies the display settings into an editor's options: wrap guides (the
    // rulers from 1 to 10,000, so no column overflows the editor's `int`),
    // white space, line numbers, active line, indent guides, scrolling past
    // the end and the caret shape (that of the style named `CursorStyle`,
    // else the bar).
    void display(editor::State& st) const;
    // The editor font: `ContentFont` at `fontSize` with the features of
    // `FontOptions` ("no_liga" gives "liga=0"…) in list order.
    platform::text::TextStyle font() const;
    // The line height as a multiple of the font size.
    float lineHeight() const;
    // The typing effect is on.
    bool rampage() const;
    // The change gutter's base: "HEAD" for "head", else "" (the index).
    std::string diffRev() const;
};

// The settings file as last read or written: its stamp, and the bytes the
// settings then held as written (none until a file was read or written), so
// a save that would write the same bytes writes nothing.
struct SettingsDisk {
    platform::sys::FileStamp stamp;
    std::optional<std::string> bytes;
};

// The font sizes in use: the setting, or 13 where it is 0 or below or there
// is no record. Free functions, as the record's fields bear their names.
float fontSize(const Settings* s);
float uiFontSize(const Settings* s);
float terminalFontSize(const Settings* s);

// The editor's white-space mode of a `DrawWhiteSpace` list: each entry sets
// the bits of its name, or clears them when it is "none" or ends in "_none";
// then leading or enclosed marks all, trailing or isolated the trailing
// space, selection inside selections, and nothing else none.
editor::Whitespace mode(std::span<const std::string> drawWhiteSpace);

}  // namespace tolva::app
