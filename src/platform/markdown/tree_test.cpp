/*
 * Checks the parsed Markdown tree by flattening it into one line of text and comparing that with
 * an expected string. parse() sets the text on a Document and hands its blocks to dump(), which
 * recurses through child blocks and calls dumpInlines() for their inline runs. The case table is
 * written in that notation, so a change to either dump function changes what the expected strings
 * must say. Link targets and very deep nesting are checked on the tree itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/markdown/document.h"

namespace tolva::platform::markdown {
namespace {

// Breaks, images and footnote references are written at once and skip the prefix code through the
// continue. Text is quoted so that blanks at its ends show.
std::string dumpInlines(const std::vector<Inline>& ins) {
    std::string out;
    for (const Inline& i : ins) {
        if (!out.empty()) out += ' ';
        switch (i.kind) {
            case InlineKind::softBreak:
                out += "/";
                continue;
            case InlineKind::lineBreak:
                out += "//";
                continue;
            case InlineKind::image:
                out += "img(" + i.src + "|" + i.text + ")";
                continue;
            case InlineKind::footnoteRef:
                out += "fn" + i.text;
                continue;
            case InlineKind::text:
                break;
        }
        // Each prefix goes in front of those already there, so the one tested last ends up
        // outermost: bold italic text in link 0 reads L0ib'x'.
        std::string t = "'" + i.text + "'";
        if (i.bold) t = "b" + t;
        if (i.italic) t = "i" + t;
        if (i.strike) t = "s" + t;
        // Math is tested before code, so a run with both set shows as math alone.
        if (i.mark == Mark::math)
            t = "math" + t;
        else if (i.code)
            t = "c" + t;
        if (i.mark == Mark::mention) t = "at" + t;
        if (i.mark == Mark::issue) t = "ref" + t;
        // Zero is a valid index into the tree's links; a negative value means no link.
        if (i.link >= 0) t = "L" + std::to_string(i.link) + t;
        out += t;
    }
    return out;
}

std::string dump(const std::vector<Block>& blocks) {
    static const char* names[] = {"p",    "h",    "quote", "alert", "list", "item", "code",
                                  "math", "html", "hr",    "table", "row",  "cell", "footnote"};
    std::string out;
    for (const Block& b : blocks) {
        if (!out.empty()) out += ' ';
        // Indexed by the enum's value, so the names must keep the order of BlockKind.
        out += names[int(b.kind)];
        if (b.kind == BlockKind::heading) out += std::to_string(b.level);
        if (b.kind == BlockKind::alert) out += std::to_string(int(b.alert));
        if (b.kind == BlockKind::list && b.ordered) out += "#" + std::to_string(b.start);
        // Negative means no task item, 0 an open one and anything above a done one.
        if (b.task >= 0) out += b.task ? "[x]" : "[ ]";
        if (b.header) out += "*";
        // The alignments print as their own characters, as in "tablelr" for a left and a right
        // column. Going through c_str() ends the text at the first zero element.
        if (!b.align.empty()) out += std::string(b.align.begin(), b.align.end()).c_str();
        if (!b.info.empty()) out += ":" + b.info;
        if (!b.literal.empty()) out += "<" + b.literal + ">";
        if (!b.inlines.empty()) out += "[" + dumpInlines(b.inlines) + "]";
        if (!b.children.empty()) out += "(" + dump(b.children) + ")";
    }
    return out;
}

// The Document lives only for this call, so the links are copied out and the blocks turned into
// text before it goes.
std::string parse(std::string_view text, std::vector<std::string>* links = nullptr) {
    Document doc;
    doc.setText(text);
    if (links) *links = doc.tree().links;
    return dump(doc.tree().blocks);
}

TEST(MarkdownTree, EachExtensionAndPass) {
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // In the footnote case [^b] is referenced first and so gets number 1, though [^a] is defined
    // first; its second reference shows fn1 again. In the front matter case the first --- is a
    // rule and the second underlines "a: 1" into a level 2 heading.
    const Case cases[] = {
        {"emphasis and code", "a *b* **c** `d`", "p['a ' i'b' ' ' b'c' ' ' c'd']"},
        {"table", "| a | b |\n|:--|--:|\n| 1 | 2 |",
         "tablelr(row*(cell['a'] cell['b']) row(cell['1'] cell['2']))"},
        {"task list", "- [ ] a\n- [x] b", "list(item[ ](p['a']) item[x](p['b']))"},
        {"ordered start", "3. a\n4. b", "list#3(item(p['a']) item(p['b']))"},
        {"strikethrough", "~~gone~~ kept", "p[s'gone' ' kept']"},
        {"www autolink", "see www.example.com now", "p['see ' L0'www.example.com' ' now']"},
        {"URL autolink", "at https://example.com/x.", "p['at ' L0'https://example.com/x' '.']"},
        {"e-mail autolink", "mail a@b.org", "p['mail ' L0'a@b.org']"},
        {"footnotes by first reference", "x[^b] y[^a] z[^b]\n\n[^a]: A\n\n[^b]: B",
         "p['x' fn1 ' y' fn2 ' z' fn1] footnote:1(p['B']) footnote:2(p['A'])"},
        {"block math", "$$\nx^2\n$$", "math<x^2>"},
        {"inline math", "so $$a+b$$ holds", "p['so ' math'a+b' ' holds']"},
        {"single dollars stay text", "costs $5 and $6", "p['costs $5 and $6']"},
        {"note", "> [!NOTE]\n> hi", "alert0(p['hi'])"},
        {"tip", "> [!TIP]\n> hi", "alert1(p['hi'])"},
        {"important", "> [!IMPORTANT]\n> hi", "alert2(p['hi'])"},
        {"warning", "> [!warning]\n> hi", "alert3(p['hi'])"},
        {"caution", "> [!CAUTION]\n> hi", "alert4(p['hi'])"},
        {"not an alert", "> [!NOTE] hi", "quote(p['[!NOTE] hi'])"},
        {"mention", "hi @octo-cat!", "p['hi ' at'@octo-cat' '!']"},
        {"issue reference", "fixes #123, not a#1", "p['fixes ' ref'#123' ', not a#1']"},
        {"no references in code or links", "`@a #1` [@b #2](u)", "p[c'@a #1' ' ' L0'@b #2']"},
        {"image", "![alt *x*](pic.png)", "p[img(pic.png|alt x)]"},
        {"fenced language", "```c++ {.x}\nint a;\n```", "code:c++<int a;\n>"},
        {"raw HTML is text", "<b>x</b> <script>y</script>",
         "p['<b>' 'x' '</b>' ' ' '<script>' 'y' '</script>']"},
        {"HTML block is text", "<script>\nalert(1)\n</script>",
         "html<<script>\nalert(1)\n</script>\n>"},
        {"front matter is not special", "---\na: 1\n---", "hr h2['a: 1']"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.in), c.out) << c.name;
}

TEST(MarkdownTree, LinkTargetsAreKeptAsWritten) {
    std::vector<std::string> links;
    parse("[a](#top) [b](javascript:alert(1)) <mailto:x@y.z> www.example.com", &links);
    // The targets stand in the order their links occur. The tree keeps a javascript: target
    // unfiltered, and only the bare www address gains a scheme.
    EXPECT_EQ(links, (std::vector<std::string>{"#top", "javascript:alert(1)", "mailto:x@y.z",
                                               "http://www.example.com"}));
}

// Nesting of any depth costs no stack and is drawn flat below the cap.
TEST(MarkdownTree, DeepNestingIsCapped) {
    for (const char* marker : {"> ", "- ", "1. "}) {
        SCOPED_TRACE(marker);
        std::string text;
        const int depth = 100000;
        for (int i = 0; i < depth; ++i)
            text += marker;
        text += "deep";
        Document doc;
        doc.setText(text);
        int levels = 0;
        const std::vector<Block>* at = &doc.tree().blocks;
        // Follows the first child down in a loop rather than by recursion, counting one level per
        // step. It stops at the first block without children, which should hold the text "deep".
        while (!at->empty() && !at->front().children.empty()) {
            at = &at->front().children;
            ++levels;
        }
        EXPECT_LE(levels, kMaxNesting);
        // front() on an empty vector is undefined, so the test has to stop here if no block was
        // found.
        ASSERT_FALSE(at->empty());
        EXPECT_EQ(at->front().kind, BlockKind::paragraph);
    }
}

}  // namespace
}  // namespace tolva::platform::markdown
