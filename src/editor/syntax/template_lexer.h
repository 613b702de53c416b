#pragma once

#include <string>
#include <vector>

#include "editor/syntax/token.h"

namespace tolva::editor {

struct TemplateTag {
    std::string open;
    std::string close;
    bool comment = false;  // the whole tag is a comment
};

// Host text with code in delimited tags ("<% %>", "{{ }}" and the like). Host
// segments go to `host`, tag contents to `code`, delimiters are meta tokens.
//
// State outside a tag: the host's state (below 2^62). Inside tag t: t+1 in bits
// 62-63, the host's state cut to 16 bits in bits 40-55, the code's state cut to
// 40 bits in bits 0-39.
class TemplateLexer final : public Tokenizer {
public:
    const Tokenizer* host = nullptr;  // none: plain text
    const Tokenizer* code = nullptr;  // none: plain text
    // Tried in order, at most 3; every opener begins with the first one's first
    // byte, and an opener that is a prefix of another comes after it.
    std::vector<TemplateTag> tags;
    std::string marks;   // bytes after an opener that belong to it
    std::string trims;   // bytes before a closer that belong to it
    std::string escape;  // stands for a literal opener; opens no tag

    uint64_t Tokenize(std::string_view line, uint64_t state,
                      std::vector<Token>& toks) const override;

    struct Opener {
        size_t at;  // the line length when there is none
        size_t tag;
    };
    Opener opener(std::string_view line, size_t from) const;
};

// Runs `t` on `line`[from, to) with `state`, appending its tokens shifted by
// `from`; no tokenizer covers the range as text. Returns the end state (the
// state itself for an empty range or no tokenizer).
uint64_t runSegment(const Tokenizer* t, std::string_view line, size_t from, size_t to,
                    uint64_t state, std::vector<Token>& toks);

}  // namespace tolva::editor
