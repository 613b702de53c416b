#pragma once

#include <cmark-gfm.h>

#include <memory>
#include <string_view>

// The parser every Markdown text goes through: one option set and one
// extension set everywhere (never CMARK_OPT_UNSAFE).
namespace tolva::platform::markdown::detail {

struct NodeFree {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
using NodePtr = std::unique_ptr<cmark_node, NodeFree>;

// The document node of `text`, adjacent text nodes merged.
NodePtr parseCmark(std::string_view text);

// The extension name of an extension node ("table", "strikethrough" …), else empty.
std::string_view extensionType(cmark_node* n);

}  // namespace tolva::platform::markdown::detail
