#pragma once

#include <memory>
#include <vector>

#include "editor/syntax/languages.h"

namespace tolva::editor::detail {

// The built-in languages and everything they point to.
struct LanguageTable {
    std::vector<std::unique_ptr<Tokenizer>> tokenizers;
    std::vector<std::unique_ptr<platform::regex::Regex>> patterns;
    std::vector<std::unique_ptr<Language>> rows;
    std::vector<const Language*> list;  // rows in table order
};

LanguageTable makeLanguages();

}  // namespace tolva::editor::detail
