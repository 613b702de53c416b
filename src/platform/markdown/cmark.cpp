/*
 * Parses Markdown with cmark-gfm under one fixed set of options and extensions, and tells
 * extension nodes by name; the extensions are registered before the first parser looks them up.
 */
#include "platform/markdown/cmark.h"

#include <cmark-gfm-core-extensions.h>

#include <array>
#include <mutex>

namespace tolva::platform::markdown::detail {
namespace {

constexpr std::array kExtensions = {"table", "strikethrough", "autolink", "tagfilter", "tasklist"};

struct ParserFree {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};

}  // namespace

NodePtr parseCmark(std::string_view text) {
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    std::unique_ptr<cmark_parser, ParserFree> parser(
        cmark_parser_new(CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8));
    for (const char* name : kExtensions)
        if (cmark_syntax_extension* e = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), e);
    cmark_parser_feed(parser.get(), text.data(), text.size());
    NodePtr root(cmark_parser_finish(parser.get()));
    // Parsing can split text at characters that turn out not to be markup; merging gives later
    // passes whole runs.
    if (root) cmark_consolidate_text_nodes(root.get());
    return root;
}

std::string_view extensionType(cmark_node* n) {
    // Core nodes have type names too, so they are sorted out first.
    if (!cmark_node_get_syntax_extension(n)) return {};
    const char* t = cmark_node_get_type_string(n);
    return t ? std::string_view(t) : std::string_view();
}

}  // namespace tolva::platform::markdown::detail
