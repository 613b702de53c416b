/*
 * Turns each editor message into a lookup of its key in one catalog shared by the whole program.
 * The catalog is built from the embedded English and Chinese files on the first lookup, and a
 * failure there ends the process. Each message method hands its key and named arguments to the
 * private format method, which adds the locale of the object. Wording, plural forms and number
 * grouping come from the message files, so a key or argument name changed here must change in both
 * of them.
 */
#include "editor/view/texts.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace tolva::editor {
namespace detail {

// Embedded from locales/ by the build.
std::string_view englishTexts();
std::string_view chineseTexts();

}  // namespace detail

namespace {

using platform::msgfmt::Arg;
using platform::msgfmt::Catalog;
using platform::msgfmt::File;

// Never returns, which lets makeCatalog use the loaded catalog right after its check without
// another branch.
[[noreturn]] void stop(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

Catalog makeCatalog() {
    // English goes in first, as the locale the catalog is loaded with; Chinese is added to the
    // result afterwards.
    const std::array english = {File{"en.json", detail::englishTexts()}};
    auto catalog = Catalog::load(english, "en", "zepho");
    if (!catalog) stop(catalog.error().message);
    // Success of the add carries nothing needed later, so the result lives only inside this check.
    if (auto added = catalog->add(File{"zh-Hans.json", detail::chineseTexts()}); !added) {
        stop(added.error().message);
    }
    // Moves the catalog out of the load result, which is about to go out of scope.
    return std::move(*catalog);
}

}  // namespace

const Catalog& textCatalog() {
    // A function-local static is initialised once even when several threads arrive together, and
    // the reference handed out stays valid until static destruction at exit.
    static const Catalog catalog = makeCatalog();
    return catalog;
}

// The one way from a message method to the catalog. The argument arrays are temporaries of the
// caller's return statement; they live until the finished string has been returned.
std::string Texts::format(std::string_view key, platform::msgfmt::Args args) const {
    return textCatalog().format(locale_, key, args);
}

std::string Texts::CodeEditor() const {
    return format("codeEditor");
}
std::string Texts::OldText() const {
    return format("oldText");
}
std::string Texts::NewText() const {
    return format("newText");
}
std::string Texts::Line(std::int64_t n) const {
    return format("line", std::array{Arg{"n", n}});
}
std::string Texts::OldLine(std::int64_t n) const {
    return format("oldLine", std::array{Arg{"n", n}});
}
std::string Texts::GoToDefinition() const {
    return format("goToDefinition");
}
std::string Texts::Cut() const {
    return format("cut");
}
std::string Texts::Copy() const {
    return format("copy");
}
std::string Texts::Paste() const {
    return format("paste");
}
std::string Texts::SelectAll() const {
    return format("selectAll");
}
std::string Texts::ToggleComment() const {
    return format("toggleComment");
}
std::string Texts::Selection() const {
    return format("selection");
}
std::string Texts::Transform() const {
    return format("transform");
}
std::string Texts::Folding() const {
    return format("folding");
}
std::string Texts::SelectNextOccurrence() const {
    return format("selectNextOccurrence");
}
std::string Texts::SelectAllOccurrences() const {
    return format("selectAllOccurrences");
}
std::string Texts::ExpandSelection() const {
    return format("expandSelection");
}
std::string Texts::SplitIntoLines() const {
    return format("splitIntoLines");
}
std::string Texts::UpperCase() const {
    return format("upperCase");
}
std::string Texts::LowerCase() const {
    return format("lowerCase");
}
std::string Texts::TitleCase() const {
    return format("titleCase");
}
std::string Texts::SnakeCase() const {
    return format("snakeCase");
}
std::string Texts::KebabCase() const {
    return format("kebabCase");
}
std::string Texts::CamelCase() const {
    return format("camelCase");
}
std::string Texts::PascalCase() const {
    return format("pascalCase");
}
std::string Texts::SortLines() const {
    return format("sortLines");
}
std::string Texts::ReverseLines() const {
    return format("reverseLines");
}
std::string Texts::UniqueLines() const {
    return format("uniqueLines");
}
std::string Texts::JoinLines() const {
    return format("joinLines");
}
std::string Texts::TrimTrailingWhitespace() const {
    return format("trimTrailingWhitespace");
}
std::string Texts::Fold() const {
    return format("fold");
}
std::string Texts::Unfold() const {
    return format("unfold");
}
std::string Texts::FoldAll() const {
    return format("foldAll");
}
std::string Texts::UnfoldAll() const {
    return format("unfoldAll");
}
std::string Texts::Find() const {
    return format("find");
}
std::string Texts::Replace() const {
    return format("replace");
}
std::string Texts::ReplaceAll() const {
    return format("replaceAll");
}
std::string Texts::MatchCase() const {
    return format("matchCase");
}
std::string Texts::MatchWholeWord() const {
    return format("matchWholeWord");
}
std::string Texts::UseRegularExpression() const {
    return format("useRegularExpression");
}
std::string Texts::FindInSelection() const {
    return format("findInSelection");
}
std::string Texts::PreviousMatch() const {
    return format("previousMatch");
}
std::string Texts::NextMatch() const {
    return format("nextMatch");
}
std::string Texts::Close() const {
    return format("close");
}
std::string Texts::Invalid() const {
    return format("invalid");
}
std::string Texts::NoResults() const {
    return format("noResults");
}
// The position comes first and the count second: 1 and 99999 give "1 of 99,999". Both have the
// same type, so the compiler does not notice a swap.
std::string Texts::Matches(std::int64_t current, std::int64_t total) const {
    return format("matches", std::array{Arg{"current", current}, Arg{"total", total}});
}
// For a total that is only a lower bound: 12 and 100000 give "12 of 100,000+".
std::string Texts::MatchesMore(std::int64_t current, std::int64_t total) const {
    return format("matchesMore", std::array{Arg{"current", current}, Arg{"total", total}});
}
std::string Texts::GoToLine() const {
    return format("goToLine");
}
std::string Texts::LineRange(std::int64_t lines) const {
    return format("lineRange", std::array{Arg{"lines", lines}});
}
std::string Texts::CurrentLine(std::int64_t line, std::int64_t lines, std::int64_t column) const {
    return format("currentLine",
                  std::array{Arg{"line", line}, Arg{"lines", lines}, Arg{"column", column}});
}
std::string Texts::Completions() const {
    return format("completions");
}
std::string Texts::Divider() const {
    return format("divider");
}
// The message picks the plural form from n: 1 gives "1 unmodified line" and 1500 gives "1,500
// unmodified lines". Chinese uses one form for both.
std::string Texts::UnmodifiedLines(std::int64_t n) const {
    return format("unmodifiedLines", std::array{Arg{"n", n}});
}
std::string Texts::UnmodifiedLineNumbers(std::int64_t from, std::int64_t to) const {
    return format("unmodifiedLineNumbers", std::array{Arg{"from", from}, Arg{"to", to}});
}
std::string Texts::UnmodifiedLineNumbersOldNew(std::int64_t oldFrom, std::int64_t oldTo,
                                               std::int64_t newFrom, std::int64_t newTo) const {
    return format("unmodifiedLineNumbersOldNew",
                  std::array{Arg{"oldFrom", oldFrom}, Arg{"oldTo", oldTo}, Arg{"newFrom", newFrom},
                             Arg{"newTo", newTo}});
}
std::string Texts::ExpandUp() const {
    return format("expandUp");
}
std::string Texts::ExpandDown() const {
    return format("expandDown");
}
std::string Texts::ExpandAll() const {
    return format("expandAll");
}
// Wraps a text that is already formatted, such as the result of UnmodifiedLines, and inserts it as
// it is; it should come from the same locale. The view is needed only during the call, so a
// temporary string will do.
std::string Texts::Expand(std::string_view what) const {
    return format("expand", std::array{Arg{"what", what}});
}
std::string Texts::NoNewlineAtEnd() const {
    return format("noNewlineAtEnd");
}
std::string Texts::Revert() const {
    return format("revert");
}
std::string Texts::Keep() const {
    return format("keep");
}
// The action is itself a formatted message: the result of Revert gives "Revert change" in English.
std::string Texts::HunkAction(std::string_view action) const {
    return format("hunkAction", std::array{Arg{"action", action}});
}

}  // namespace tolva::editor
