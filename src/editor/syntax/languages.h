#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/syntax/token.h"
#include "platform/regex/regex.h"

namespace tolva::editor {

class Snapshot;
class Highlighter;

// A pair of brackets or quotes. `NotIn`: token kinds inside which typing the
// opener does not close the pair.
struct BracketPair {
    std::string Open;
    std::string Close;
    std::vector<TokenKind> NotIn;
};

using Pattern = const platform::regex::Regex*;  // absent: nullptr
using TokenizerRef = const Tokenizer*;
using HighlighterFactory =
    std::function<std::unique_ptr<Highlighter>(const Snapshot&, std::function<void()> wake)>;

// How the editor treats a document's text. Records are built once and never
// change; a document's language is a pointer to one (nullptr: plain text).
struct Language {
    std::string Name;                     // unique; stored in sessions and compared exactly
    std::vector<std::string> Extensions;  // lower case, with the dot
    std::vector<std::string> Filenames;   // exact base names
    std::vector<std::string> Interpreters;
    std::string LineComment;
    std::array<std::string, 2> BlockComment;
    std::vector<BracketPair> Brackets;
    std::vector<BracketPair> AutoClose;
    Pattern IncreaseIndent = nullptr;
    Pattern DecreaseIndent = nullptr;
    Pattern Imports = nullptr;
    std::string WordChars;
    int64_t TabSize = 0;
    bool HardTabs = false;
    TokenizerRef Tokenizer = nullptr;
    HighlighterFactory Highlighter;  // absent: the default incremental highlighter
};

// The built-in languages in table order. The order is stored in line states and
// holds for the whole run. Built on first use, from any thread.
const std::vector<const Language*>& Languages();

// The language of a file path, by base name then extension; template languages
// are combined with the language of the inner name. nullptr: plain text.
const Language* LanguageFor(std::string_view path);

// The language with this name, alias or extension (case and surrounding white
// space ignored); nullptr when none.
const Language* LanguageNamed(std::string_view name);

// The file-name pass, then the extension pass, over one base name.
const Language* languageForBase(std::string_view base);

// The language name an alias stands for (both lower case); other text as it is.
std::string_view languageAlias(std::string_view lowered);

}  // namespace tolva::editor
