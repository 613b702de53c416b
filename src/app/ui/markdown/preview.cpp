/*
 * Keeps a preview's text in step with its source. Each frame refresh compares versions and, once
 * typing has paused, hands the text to show, which either keeps it whole or parses it and lets
 * cutParts split it, on another thread when it is long. Both roads end in setParts, which swaps in
 * the rows and raises the revision. The source is held weakly, so a preview does not keep its
 * document alive.
 */
#include "app/ui/markdown/preview.h"

#include <cctype>
#include <map>

#include "app/messages.h"
#include "editor/syntax/languages.h"
#include "platform/msgfmt/registry.h"

namespace tolva::app::markdown {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Appends the link reference definitions of a gap between blocks: its pieces
// between empty lines that start with "[" and parse into no block at all.
void scanDefinitions(std::string_view gap, std::string& defs) {
    if (gap.find('[') == std::string_view::npos) return;
    std::size_t from = 0;
    while (from <= gap.size()) {
        std::size_t cut = gap.find("\n\n", from);
        std::string_view piece =
            trim(gap.substr(from, cut == std::string_view::npos ? cut : cut - from));
        if (piece.starts_with('[') && md::hasNoBlock(piece)) {
            defs.append(piece);
            defs += '\n';
        }
        if (cut == std::string_view::npos) break;
        from = cut + 2;
    }
}

// A block may start behind its line's indentation; cutting at the line start keeps that
// indentation with its block.
std::size_t lineStartOf(std::string_view text, std::size_t at) {
    std::size_t nl = text.substr(0, at).find_last_of("\n\r");
    return nl == std::string_view::npos ? 0 : nl + 1;
}

// Equal texts are told apart by their order: three parts reading "x" get n 0, 1 and 2. The map's
// keys view the parts' own strings, so these must not change while it is in use.
void keyParts(std::vector<MdPart>& parts) {
    std::map<std::string_view, int> seen;
    for (MdPart& p : parts) {
        p.key.n = seen[p.key.text]++;
        p.row = platform::ui::Key(p.key.text) / platform::ui::Key(p.key.n);
    }
}

}  // namespace

bool isMarkdown(const Doc& d) {
    if (d.kind != DocKind::text || d.comparison || d.commit || !d.state.Document) return false;
    const editor::Language* l = d.state.Document->Language();
    return l && l->Name == "Markdown";
}

std::vector<MdPart> cutParts(std::string_view text, const md::Document& doc) {
    std::vector<MdPart> parts;
    std::string defs;
    auto blocks = doc.blocks();
    std::size_t a = 0, end = 0;
    int head = 0;
    auto close = [&](std::size_t to) {
        MdPart p;
        p.key.text.assign(text.substr(a, to - a));
        p.head = head;
        parts.push_back(std::move(p));
    };
    // Index 0 is the document itself, and `next` steps over a block's contents, so nested headings
    // start no part.
    for (std::size_t i = blocks.empty() ? 0 : 1; i < blocks.size(); i = blocks[i].next) {
        const md::BlockSpan& b = blocks[i];
        // Footnote definitions come last in the parse, out of source order.
        if (b.start < end) continue;
        scanDefinitions(text.substr(end, b.start - end), defs);
        std::size_t d = lineStartOf(text, b.start);
        // In "intro\n\n# A\n\ntext\n" the heading's line starts at 7, which closes "intro\n\n"
        // with head 0. The next part begins there with head 2, and "text" stays in it, being only
        // 5 bytes further on. The test a < d prevents an empty first part.
        if (a < d && (b.heading || d - a >= kPartBytes)) {
            close(d);
            head = 0;
            a = d;
        }
        if (a == d && b.heading) head = static_cast<int>(i);
        end = b.end;
    }
    scanDefinitions(text.substr(std::min(end, text.size())), defs);
    close(text.size());
    keyParts(parts);
    // The empty line keeps the definitions apart from the part's first block.
    if (!defs.empty()) defs += '\n';
    for (MdPart& p : parts)
        p.text = defs + p.key.text;
    return parts;
}

MdPreview::MdPreview(const std::shared_ptr<Doc>& src) : src_(src) {
    if (src && src->state.Document) seen_ = src->state.Document->Version();
}

std::string MdPreview::title() const {
    auto src = src_.lock();
    const Messages m(platform::msgfmt::currentLocale());
    return m.TabPreview(src ? src->name(m) : m.Untitled());
}

bool MdPreview::shows(const Doc& d) const {
    return src_.lock().get() == &d;
}

void MdPreview::refresh(Clock::Duration now, const std::function<void(Clock::Duration)>& frameAt) {
    auto src = src_.lock();
    if (!src || !src->state.Document) return;
    std::uint64_t v = src->state.Document->Version();
    // `ver_` is the version last handed to show, `seen_` the last one noticed and `at_` when that
    // was. Each new version restarts the pause, so steady typing postpones the render.
    if (v == ver_) return;
    if (v != seen_) {
        seen_ = v;
        at_ = now;
    }
    if (now - at_ >= kPause)
        show(src->state.Document->String(), v);
    else if (frameAt)
        frameAt(at_ + kPause);
}

void MdPreview::show(std::string text, std::uint64_t ver) {
    // Set before any parsing, so that refresh does not start the same version again while a thread
    // is still working on it.
    ver_ = ver;
    if (!cut_ && text.size() <= kSinglePartBytes) {
        text_ = std::move(text);
        MdPart p;
        p.text = text_;
        std::vector<MdPart> one;
        one.push_back(std::move(p));
        keyParts(one);
        // No parse is passed and none is held yet: this branch runs only before cut mode, which is
        // never left.
        setParts(std::move(one), nullptr);
        return;
    }
    cut_ = true;
    text_ = std::move(text);
    if (text_.size() < kBackgroundBytes || !poster.hasWindow()) {
        // Makes a background parse still under way stale, so it cannot replace these newer parts.
        generation_.next();
        auto doc = std::make_unique<md::Document>(false);
        doc->setText(text_);
        std::vector<MdPart> parts = cutParts(text_, *doc);
        setParts(std::move(parts), std::move(doc));
        return;
    }
    // Too long for a frame: parsed and cut on a thread of its own; a later
    // show makes this one stale.
    std::uint64_t run = generation_.next();
    // The thread works on its own copy of the text. The continuation must test `alive` before the
    // generation, because the generation is a member and is gone once the preview is destroyed.
    std::weak_ptr<bool> alive = alive_;
    platform::shell::background(
        poster, [this, run, alive, text = text_]() -> platform::shell::Continuation {
            auto doc = std::make_unique<md::Document>(false);
            doc->setText(text);
            auto parts = std::make_shared<std::vector<MdPart>>(cutParts(text, *doc));
            return [this, run, alive, parts,
                    doc = std::shared_ptr<md::Document>(std::move(doc))]() mutable {
                if (alive.expired() || !generation_.isCurrent(run)) return;
                setParts(std::move(*parts), std::make_unique<md::Document>(std::move(*doc)));
            };
        });
}

// The parts' `head` values are indices into the parse, so both are replaced together.
void MdPreview::setParts(std::vector<MdPart> parts, std::unique_ptr<md::Document> doc) {
    parts_ = std::move(parts);
    if (doc) doc_ = std::move(doc);
    ++revision_;
}

MdPreview* previewOf(const Doc& d) {
    return d.kind == DocKind::preview ? dynamic_cast<MdPreview*>(d.preview.get()) : nullptr;
}

}  // namespace tolva::app::markdown
