/*
 * Gives the editor's user-visible messages as methods, one per message, so that callers never
 * spell a key and the compiler checks the arguments. An object holds nothing but a locale name;
 * the catalog behind it is shared, which makes objects cheap to create and to replace when the
 * locale changes. Strings are formatted at each call, so one obtained earlier keeps its old
 * language.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/msgfmt/catalog.h"

namespace tolva::editor {

// The code editor's own catalog (its English and Chinese files, built into the
// program), made on first use under the namespace "zepho": an application
// replaces an editor message by registering a catalog that holds the key
// prefixed with "zepho.". A catalog that cannot be made stops the program.
const platform::msgfmt::Catalog& textCatalog();

// The editor's messages in one locale ("" is English).
class Texts {
public:
    // Any name is accepted and none is checked here: "zh-CN" finds the Chinese texts and "fr"
    // falls back to English. Being explicit, it keeps a plain string from turning into a Texts by
    // accident.
    explicit Texts(std::string locale = {}) : locale_(std::move(locale)) {}
    // Compared with the window's locale at each build to see whether the object must be replaced.
    // The reference follows the member, so it changes when the object is assigned to.
    const std::string& locale() const { return locale_; }

    std::string CodeEditor() const;
    std::string OldText() const;
    std::string NewText() const;
    // Line numbers are shown exactly as passed; a caller counting from zero adds the one itself.
    std::string Line(std::int64_t n) const;
    std::string OldLine(std::int64_t n) const;
    std::string GoToDefinition() const;
    std::string Cut() const;
    std::string Copy() const;
    std::string Paste() const;
    std::string SelectAll() const;
    std::string ToggleComment() const;
    std::string Selection() const;
    std::string Transform() const;
    std::string Folding() const;
    std::string SelectNextOccurrence() const;
    std::string SelectAllOccurrences() const;
    std::string ExpandSelection() const;
    std::string SplitIntoLines() const;
    std::string UpperCase() const;
    std::string LowerCase() const;
    std::string TitleCase() const;
    std::string SnakeCase() const;
    std::string KebabCase() const;
    std::string CamelCase() const;
    std::string PascalCase() const;
    std::string SortLines() const;
    std::string ReverseLines() const;
    std::string UniqueLines() const;
    std::string JoinLines() const;
    std::string TrimTrailingWhitespace() const;
    std::string Fold() const;
    std::string Unfold() const;
    std::string FoldAll() const;
    std::string UnfoldAll() const;
    std::string Find() const;
    std::string Replace() const;
    std::string ReplaceAll() const;
    std::string MatchCase() const;
    std::string MatchWholeWord() const;
    std::string UseRegularExpression() const;
    std::string FindInSelection() const;
    std::string PreviousMatch() const;
    std::string NextMatch() const;
    std::string Close() const;
    std::string Invalid() const;
    std::string NoResults() const;
    // Current position first, then the total, here and in the next method.
    std::string Matches(std::int64_t current, std::int64_t total) const;
    std::string MatchesMore(std::int64_t current, std::int64_t total) const;
    std::string GoToLine() const;
    std::string LineRange(std::int64_t lines) const;
    std::string CurrentLine(std::int64_t line, std::int64_t lines, std::int64_t column) const;
    std::string Completions() const;
    std::string Divider() const;
    std::string UnmodifiedLines(std::int64_t n) const;
    std::string UnmodifiedLineNumbers(std::int64_t from, std::int64_t to) const;
    // Old range first, then the new one; all four share a type, so only their order tells them
    // apart.
    std::string UnmodifiedLineNumbersOldNew(std::int64_t oldFrom, std::int64_t oldTo,
                                            std::int64_t newFrom, std::int64_t newTo) const;
    std::string ExpandUp() const;
    std::string ExpandDown() const;
    std::string ExpandAll() const;
    // The argument is text already formatted in this locale, not a key.
    std::string Expand(std::string_view what) const;
    std::string NoNewlineAtEnd() const;
    std::string Revert() const;
    std::string Keep() const;
    std::string HunkAction(std::string_view action) const;

private:
    // Messages without placeholders leave the arguments empty. The names in the arguments must
    // match the placeholders of the message.
    std::string format(std::string_view key, platform::msgfmt::Args args = {}) const;

    std::string locale_;
};

}  // namespace tolva::editor
