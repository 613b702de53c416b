/*
 * Collects the names declared in a parenthesised Go group in one pass over its tokens, and finds
 * where the group ends.
 */
#include "app/services/symbols/go_groups.h"

#include "app/services/symbols/go_scanner.h"

namespace tolva::app::symbols {

GoGroup goGroupSymbols(std::string_view source, int64_t base, bool isConst) {
    GoGroup g;
    GoScanner scan(source);
    scan.next();  // the "(" itself
    int parens = 0;
    int brackets = 0;
    bool specStart = true;
    bool constComma = false;
    for (;;) {
        const GoToken t = scan.next();
        if (t.kind == GoKind::end) {
            g.end = base + t.start;
            return g;
        }
        // Names count only outside nested brackets, so fields and arguments are passed over.
        const bool top = parens == 0 && brackets == 0;
        bool starts = false;
        if (t.kind == GoKind::ident && top && specStart) {
            if (t.text != "_") g.syms.push_back({std::string(t.text), base + t.start, 0});
            specStart = false;
            // Holds for just the next token, so a comma counts only right after a name: `A, B = 1,
            // 2` in a const group gives A and B, and the comma after 1 starts nothing.
            constComma = isConst;
            continue;
        }
        if (t.kind == GoKind::semicolon) {
            starts = top;
        } else if (t.kind == GoKind::op) {
            const std::string_view op = t.text;
            if (op == "(") {
                ++parens;
            } else if (op == "[" || op == "{") {
                ++brackets;
            } else if (op == "]" || op == "}") {
                // Stops at zero, so a stray closer cannot hide later names.
                brackets = brackets > 0 ? brackets - 1 : 0;
            } else if (op == ")") {
                if (parens == 0) {
                    g.end = base + t.end;
                    return g;
                }
                --parens;
            } else if (op == ",") {
                starts = top && constComma;
            }
        }
        specStart = starts;
        constComma = false;
    }
}

}  // namespace tolva::app::symbols
