/*
 * Turns cmark's node tree into the tree of blocks that the view draws. An iterator reports
 * entering and leaving nodes, and visit() passes each event on: containers push and pop a stack,
 * leaves set the block that takes inline runs, and style nodes change the look copied into later
 * runs. Passes that need finished content run on leaving, markMath for a paragraph and markAlert
 * for a quote. Footnotes are numbered last, over the whole tree. A walker gives its tree away, so
 * each call of buildTree makes a new one.
 */
#include "platform/markdown/build_tree.h"

#include <cmark-gfm-core-extensions.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/markdown/cmark.h"
#include "platform/markdown/passes.h"

namespace tolva::platform::markdown::detail {
namespace {

// A string_view must not be made from null, so a missing literal becomes an empty one. The view
// points into the node.
std::string_view literalOf(cmark_node* n) {
    const char* s = cmark_node_get_literal(n);
    return s ? std::string_view(s) : std::string_view();
}

std::string_view urlOf(cmark_node* n) {
    const char* s = cmark_node_get_url(n);
    return s ? std::string_view(s) : std::string_view();
}

// A fence's language: its first word.
std::string languageOf(cmark_node* n) {
    const char* s = cmark_node_get_fence_info(n);
    std::string_view info = s ? s : "";
    // With no separator found, `end` is npos and the whole info is taken. "go {1}" and "go{1}"
    // both give "go"; an indented block has no info and gives an empty language.
    std::size_t end = info.find_first_of(" \t{");
    return std::string(info.substr(0, end));
}

class Walker {
public:
    Tree run(cmark_node* root) {
        cmark_iter* it = cmark_iter_new(root);
        for (cmark_event_type e; (e = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
            cmark_node* n = cmark_iter_get_node(it);
            // Leaf nodes such as text come up only as an enter event. The root is skipped because
            // tree_ itself stands for it.
            if (n != root) visit(n, e == CMARK_EVENT_ENTER);
        }
        cmark_iter_free(it);
        numberFootnotes();
        return std::move(tree_);
    }

private:
    std::vector<Block>& siblings() {
        return stack_.empty() ? tree_.blocks : stack_.back()->children;
    }

    Block& add(BlockKind kind) {
        Block& b = siblings().emplace_back();
        b.kind = kind;
        return b;
    }

    // The block inline content goes into: the open paragraph, heading or
    // cell, else a paragraph made for it.
    Block& leaf() {
        if (!leaf_) leaf_ = &add(BlockKind::paragraph);
        return *leaf_;
    }

    // The depth counts every open container, also those past the cap, so that exitContainer can
    // tell which ones were pushed. Past the cap no block is made, and what the container holds is
    // added to the deepest block kept.
    void enterContainer(cmark_node* n, BlockKind kind) {
        ++depth_;
        if (depth_ > kMaxNesting) return;
        leaf_ = nullptr;
        Block& b = add(kind);
        if (kind == BlockKind::list) {
            b.ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
            b.start = cmark_node_get_list_start(n);
            b.tight = cmark_node_get_list_tight(n) != 0;
        } else if (kind == BlockKind::item) {
            if (extensionType(n) == "tasklist")
                b.task = cmark_gfm_extensions_get_tasklist_item_checked(n) ? 1 : 0;
        } else if (kind == BlockKind::table) {
            uint16_t cols = cmark_gfm_extensions_get_table_columns(n);
            const uint8_t* align = cmark_gfm_extensions_get_table_alignments(n);
            for (uint16_t i = 0; i < cols; ++i)
                b.align.push_back(align ? static_cast<char>(align[i]) : 0);
        } else if (kind == BlockKind::row) {
            b.header = cmark_gfm_extensions_get_table_row_is_header(n) != 0;
        }
        // The pointer stays valid while the container is open: until it is popped, new blocks go
        // into its children or deeper, so the vector that holds it doesn't grow.
        stack_.push_back(&b);
    }

    void exitContainer() {
        // Tests the depth before lowering it, which is the value enterContainer compared after
        // raising it. The two must match, or a skipped container would pop a block it never
        // pushed.
        if (depth_-- > kMaxNesting) return;
        leaf_ = nullptr;
        Block* b = stack_.back();
        stack_.pop_back();
        if (b->kind == BlockKind::quote) markAlert(*b);
    }

    void enterLeaf(cmark_node* n, BlockKind kind) {
        leaf_ = &add(kind);
        if (kind == BlockKind::heading) leaf_->level = cmark_node_get_heading_level(n);
    }

    void exitLeaf() {
        if (leaf_ && leaf_->kind == BlockKind::paragraph) markMath(*leaf_);
        leaf_ = nullptr;
    }

    void addInline(Inline run) { leaf().inlines.push_back(std::move(run)); }

    void text(std::string_view s, bool code) {
        // Inside an image the text, code or not, joins the image's run and loses its own style.
        if (image_ > 0) {
            leaf().inlines[imageAt_].text.append(s);
            return;
        }
        if (code) {
            Inline run = look_;
            run.code = true;
            run.text.assign(s);
            return addInline(std::move(run));
        }
        addText(leaf().inlines, s, look_);
    }

    void visit(cmark_node* n, bool enter) {
        std::string_view ext = extensionType(n);
        // Extension nodes are told apart by name, since their cmark types are variables filled at
        // registration and can't be case labels. A task item keeps the plain item type, so it
        // passes these tests and lands in the switch.
        if (ext == "table") return enter ? enterContainer(n, BlockKind::table) : exitContainer();
        if (ext == "table_header" || ext == "table_row")
            return enter ? enterContainer(n, BlockKind::row) : exitContainer();
        if (ext == "table_cell") return enter ? enterLeaf(n, BlockKind::cell) : exitLeaf();
        if (ext == "strikethrough") {
            strike_ += enter ? 1 : -1;
            look_.strike = strike_ > 0;
            return;
        }
        switch (cmark_node_get_type(n)) {
            case CMARK_NODE_BLOCK_QUOTE:
                return enter ? enterContainer(n, BlockKind::quote) : exitContainer();
            case CMARK_NODE_LIST:
                return enter ? enterContainer(n, BlockKind::list) : exitContainer();
            case CMARK_NODE_ITEM:
                return enter ? enterContainer(n, BlockKind::item) : exitContainer();
            case CMARK_NODE_FOOTNOTE_DEFINITION:
                return enter ? enterContainer(n, BlockKind::footnote) : exitContainer();
            case CMARK_NODE_PARAGRAPH:
                return enter ? enterLeaf(n, BlockKind::paragraph) : exitLeaf();
            case CMARK_NODE_HEADING:
                return enter ? enterLeaf(n, BlockKind::heading) : exitLeaf();
            case CMARK_NODE_CODE_BLOCK: {
                leaf_ = nullptr;
                Block& b = add(BlockKind::code);
                b.info = languageOf(n);
                b.literal.assign(literalOf(n));
                return;
            }
            case CMARK_NODE_HTML_BLOCK: {
                leaf_ = nullptr;
                add(BlockKind::html).literal.assign(literalOf(n));
                return;
            }
            case CMARK_NODE_THEMATIC_BREAK:
                leaf_ = nullptr;
                add(BlockKind::rule);
                return;
            case CMARK_NODE_TEXT:
                return text(literalOf(n), false);
            case CMARK_NODE_CODE:
                return text(literalOf(n), true);
            case CMARK_NODE_HTML_INLINE: {
                // Shown as the source it is, never as markup.
                Inline run = look_;
                run.text.assign(literalOf(n));
                return image_ > 0 ? text(run.text, false) : addInline(std::move(run));
            }
            case CMARK_NODE_SOFTBREAK:
            case CMARK_NODE_LINEBREAK: {
                if (image_ > 0) return text(" ", false);
                Inline run = look_;
                run.kind = cmark_node_get_type(n) == CMARK_NODE_SOFTBREAK ? InlineKind::softBreak
                                                                          : InlineKind::lineBreak;
                return addInline(std::move(run));
            }
            case CMARK_NODE_EMPH:
                // Counted, not just set, because emphasis nests: in "*a _b_ c*" the count runs 1,
                // 2, 1, 0, so "c" stays italic after the inner one closes.
                emph_ += enter ? 1 : -1;
                look_.italic = emph_ > 0;
                return;
            case CMARK_NODE_STRONG:
                strong_ += enter ? 1 : -1;
                look_.bold = strong_ > 0;
                return;
            case CMARK_NODE_LINK:
                if (enter) {
                    // Each link gets an entry of its own, even for an address seen before. Runs
                    // hold its index, so the first link is 0.
                    tree_.links.emplace_back(urlOf(n));
                    look_.link = static_cast<int>(tree_.links.size()) - 1;
                } else {
                    look_.link = -1;
                }
                return;
            case CMARK_NODE_IMAGE:
                // Only the outermost image makes a run. For "![a ![b](x) c](y)" the count goes 1,
                // 2, 1, 0 and one run results, with source "y" and text "a b c".
                if (enter && image_++ == 0) {
                    Inline run = look_;
                    run.kind = InlineKind::image;
                    run.src.assign(urlOf(n));
                    Block& b = leaf();
                    imageAt_ = b.inlines.size();
                    b.inlines.push_back(std::move(run));
                } else if (!enter) {
                    --image_;
                }
                return;
            case CMARK_NODE_FOOTNOTE_REFERENCE: {
                // cmark's iterator reports this node on exit too, so without the test each
                // reference would be added twice.
                if (!enter) return;
                Inline run = look_;
                run.kind = InlineKind::footnoteRef;
                run.text.assign(literalOf(n));
                return addInline(std::move(run));
            }
            default:
                return;
        }
    }

    // Footnotes are shown by number: cmark puts the definitions at the end in
    // the order of their first references, so the n-th label referenced is
    // the n-th definition.
    void numberFootnotes() {
        int defs = 0;
        for (Block& b : tree_.blocks)
            if (b.kind == BlockKind::footnote) b.info = std::to_string(++defs);
        if (defs == 0) return;
        std::map<std::string, int, std::less<>> numbers;
        renumber(tree_.blocks, numbers, 0);
    }

    // Bounded by the nesting cap.
    static void renumber(std::vector<Block>& blocks,
                         std::map<std::string, int, std::less<>>& numbers, int depth) {
        for (Block& b : blocks) {
            for (Inline& i : b.inlines) {
                if (i.kind != InlineKind::footnoteRef) continue;
                // The size is read before the insert, so a new label gets the next number and a
                // known one keeps its own: references b, a, b become 1, 2, 1.
                auto it = numbers.try_emplace(i.text, int(numbers.size()) + 1).first;
                i.text = std::to_string(it->second);
            }
            if (depth < kMaxNesting) renumber(b.children, numbers, depth + 1);
        }
    }

    Tree tree_;
    std::vector<Block*> stack_;
    int depth_ = 0;
    // Null between leaves. It must be cleared or replaced when another sibling is added, since
    // growth of that vector would leave it dangling.
    Block* leaf_ = nullptr;
    Inline look_;
    int emph_ = 0, strong_ = 0, strike_ = 0;
    int image_ = 0;
    std::size_t imageAt_ = 0;
};

}  // namespace

Tree buildTree(cmark_node* root) {
    return Walker().run(root);
}

}  // namespace tolva::platform::markdown::detail
