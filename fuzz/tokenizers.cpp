// Every tokenizer from any packed state: the tokens of a line are non-empty,
// in order, inside the line and cover it; the same line and state give the
// same tokens and state again. Lines are tokenized in order, carrying the state.

#include <string_view>
#include <vector>

#include "editor/syntax/languages.h"
#include "fuzz/harness.h"
#include "fuzz/input.h"

using namespace tolva::editor;

namespace {

std::vector<const Tokenizer*> tokenizers() {
    std::vector<const Tokenizer*> out;
    for (const Language* l : Languages())
        out.push_back(l->Tokenizer);
    // Template languages around inner ones.
    for (const char* path : {"x.rb.erb", "x.md.erb", "x.html.j2", "x.py.j2"})
        out.push_back(LanguageFor(path)->Tokenizer);
    return out;
}

}  // namespace

void fuzzOne(std::span<const uint8_t> data) {
    static const std::vector<const Tokenizer*> all = tokenizers();
    tolva::fuzz::Input in(data);
    const Tokenizer& t = *all[in.below(all.size())];
    uint64_t state = in.u64();
    std::string_view rest = in.rest();
    std::vector<Token> toks, again;
    while (true) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        toks.clear();
        const uint64_t out = t.Tokenize(line, state, toks);
        const auto n = static_cast<int64_t>(line.size());
        TOLVA_FUZZ_CHECK(n > 0 || toks.empty());
        int64_t last = 0;
        for (const Token& tok : toks) {
            TOLVA_FUZZ_CHECK(tok.End > last && tok.End <= n);
            TOLVA_FUZZ_CHECK(static_cast<int>(tok.Kind) < kTokenKindCount);
            last = tok.End;
        }
        TOLVA_FUZZ_CHECK(last == n);
        again.clear();
        TOLVA_FUZZ_CHECK(t.Tokenize(line, state, again) == out && again == toks);
        state = out;
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
}
