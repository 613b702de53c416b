/*
 * Classifies a diff line by its prefix and appends at most two tokens, each holding the offset
 * where it ends. The order of the checks matters: "+++" and "---" are taken as Meta before the
 * switch could call them Inserted or Deleted.
 */
#include "editor/syntax/diff_lexer.h"

namespace tolva::editor {

uint64_t tokenizeDiff(std::string_view line, uint64_t, std::vector<Token>& toks) {
    if (line.empty()) return 0;
    auto n = static_cast<int64_t>(line.size());
    auto whole = [&](TokenKind kind) { toks.push_back({n, kind}); };
    if (line.starts_with("+++") || line.starts_with("---")) {
        whole(TokenKind::Meta);
        return 0;
    }
    for (std::string_view header : {"diff ", "index ", "new file", "deleted file", "similarity",
                                    "rename ", "old mode", "new mode"}) {
        if (line.starts_with(header)) {
            whole(TokenKind::Meta);
            return 0;
        }
    }
    if (line.starts_with("@@")) {
        // The search starts at 2 to skip the opening "@@". In "@@ -1,2 +1,3 @@ func main() {" it
        // finds k = 13, so the Keyword token ends at 15 and Function covers the rest.
        size_t k = line.find("@@", 2);
        if (k == std::string_view::npos) {
            whole(TokenKind::Keyword);
            return 0;
        }
        auto header = static_cast<int64_t>(k + 2);
        toks.push_back({header, TokenKind::Keyword});
        if (header < n) toks.push_back({n, TokenKind::Function});
        return 0;
    }
    switch (line[0]) {
        case '+':
        case '>':
            whole(TokenKind::Inserted);
            break;
        case '-':
        case '<':
            whole(TokenKind::Deleted);
            break;
        case '\\':
            whole(TokenKind::Comment);
            break;
        default:
            whole(TokenKind::Text);
            break;
    }
    return 0;
}

}  // namespace tolva::editor
